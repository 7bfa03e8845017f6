#!/usr/bin/env bash
# Sets up, builds the tests with AddressSanitizer and UndefinedBehaviorSanitizer,
# runs clang-tidy over the sources (tidy.sh) and runs the tests.
set -euo pipefail
cd "$(dirname "$0")"
bash ./setup.sh
jobs=$(nproc)
# A compiler warning in the project's own code fails the build (PW_WERROR).
cmake -S . -B build/asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DPW_SANITIZE=ON -DPW_WERROR=ON -DPW_BENCH=ON >/dev/null
cmake --build build/asan -j "$jobs"
# clang-tidy runs beside the tests, at a lower priority: many tests wait on
# clocks, child programs and windows, and clang-tidy takes the cores they
# leave. Its report follows the tests' and a finding fails the run as a
# failed test does.
nice -n 10 bash ./tidy.sh build/asan "$jobs" > build/asan/tidy.log 2>&1 &
tidy_pid=$!
set +e
(cd build/asan &&
  ASAN_OPTIONS=detect_leaks=1:abort_on_error=0 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
    ctest --output-on-failure --timeout 300 -j "$jobs") 2>&1 | tee build/asan/ctest.log
tests=${PIPESTATUS[0]}
set -e
tidy=0
wait "$tidy_pid" || tidy=$?
cat build/asan/tidy.log
# Each program's cases run in a few shards (cmake/PwTestShards.cmake): the
# failed cases by name, with a case that ended its program (a sanitizer's
# report, a crash, the timeout), then ctest's summary again, so that it
# stays the last line.
awk '/^\[ RUN      \] / { running = $4; next }
     /^\[       OK \] |^\[  SKIPPED \] / { running = ""; next }
     /^\[  FAILED  \] / { running = ""; if (!/ \([0-9]+ ms\)$|listed below:$/) print; next }
     /^ *[0-9]+\/[0-9]+ Test +#|^ *Start +[0-9]+:|^The following tests/ {
       if (running != "") print "[  FAILED  ] " running " (ended its program)"; running = "" }
     END { if (running != "") print "[  FAILED  ] " running " (ended its program)" }' \
  build/asan/ctest.log | sort -u
grep -E "tests passed|tests failed" build/asan/ctest.log | tail -n 1 || true
[ "$tests" -eq 0 ] && [ "$tidy" -eq 0 ]
