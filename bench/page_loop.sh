#!/usr/bin/env bash
# Builds pw32, the sample title and the page change loop with LeakSanitizer
# alone (release, build/leak) and runs the loop: 10,000 page changes, the
# resident size after 1,000 and after 10,000, non-zero on a leak or growth.
set -euo pipefail
cd "$(dirname "$0")/.."
bash ./setup.sh
cmake -S . -B build/leak -G Ninja -DCMAKE_BUILD_TYPE=Release -DPW_LEAK_CHECK=ON -DPW_TESTS=OFF >/dev/null
cmake --build build/leak --target bench_page_loop
exec build/leak/bench/bench_page_loop "$@"
