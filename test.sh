#!/usr/bin/env bash
# Sets up, builds the tests with AddressSanitizer and UndefinedBehaviorSanitizer,
# runs clang-tidy over the sources (tidy.sh) and runs the tests.
set -euo pipefail
cd "$(dirname "$0")"
bash ./setup.sh
jobs=$(nproc)
cmake -S . -B build/asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DPW_SANITIZE=ON -DPW_BENCH=ON >/dev/null
cmake --build build/asan -j "$jobs"
# clang-tidy before the tests, so ctest's summary stays the last line.
bash ./tidy.sh build/asan "$jobs"
cd build/asan
ASAN_OPTIONS=detect_leaks=1:abort_on_error=0 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  ctest --output-on-failure --timeout 300 -j "$jobs"
