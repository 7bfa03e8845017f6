#!/usr/bin/env bash
# Sets up, builds the tests with AddressSanitizer and UndefinedBehaviorSanitizer
# (clang), and again with GCC, runs clang-tidy over the sources (tidy.sh) and
# runs the tests of both builds.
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
# failed test does. It reads the program's, the tools', the fuzz targets'
# and the benchmarks' sources; the tests' own (which run under both
# sanitizers and with both compilers) are left to `bash tidy.sh`, to fit
# the run's time on two cores.
nice -n 10 bash ./tidy.sh build/asan "$jobs" --no-tests > build/asan/tidy.log 2>&1 &
tidy_pid=$!
# The tests built with GCC too (build/gcc: without the sanitizers, its
# warnings errors as well): what C++ leaves open, such as the order in
# which a call's arguments or an operator's operands are evaluated, each
# compiler settles its own way, and each warns of what the other does not.
# It is a release build (-O3), as run.sh's is: some of GCC's warnings come
# only from code it inlines at -O3, such as std::string's, and a build at
# -O0 would not see them.
# It builds beside the tests and clang-tidy, at their lower priority, and its
# tests run after the clang build's. To fit the run's time it leaves the
# whole-program tests (tests/program, the crawls) and the benchmarks to the
# clang build.
mkdir -p build/gcc
rm -f build/gcc/ctest.log
(CC=gcc CXX=g++ cmake -S . -B build/gcc -G Ninja -DCMAKE_BUILD_TYPE=Release -DPW_WERROR=ON -DPW_BENCH=OFF -DPW_PROGRAM_TESTS=OFF >/dev/null &&
  nice -n 10 cmake --build build/gcc -j "$jobs") > build/gcc/build.log 2>&1 &
gcc_pid=$!
# A test's timeout catches a hang, never slowness: 20 minutes, at least four
# times the longest test's time (a crawl, the window walkthrough) on one core
# of a busy machine. A test that waits for something to happen waits for
# that, with a bound of its own as generous.
timeout=1200
set +e
(cd build/asan &&
  ASAN_OPTIONS=detect_leaks=1:abort_on_error=0 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
    ctest --output-on-failure --timeout "$timeout" -j "$jobs") 2>&1 | tee build/asan/ctest.log
tests=${PIPESTATUS[0]}
gcc_tests=0
wait "$gcc_pid" || gcc_tests=$?
if [ "$gcc_tests" -eq 0 ]; then
  echo "The tests built with GCC (build/gcc):"
  (cd build/gcc && ctest --output-on-failure --timeout "$timeout" -j "$jobs") 2>&1 |
    tee build/gcc/ctest.log
  gcc_tests=${PIPESTATUS[0]}
else
  grep -E '^FAILED:|error:' build/gcc/build.log || tail -n 20 build/gcc/build.log
  echo "The GCC build failed (build/gcc/build.log)."
fi
set -e
tidy=0
wait "$tidy_pid" || tidy=$?
cat build/asan/tidy.log
# Each program's cases run in a few shards (cmake/PwTestShards.cmake): the
# failed cases by name, with a case that ended its program (a sanitizer's
# report, a crash, the timeout), then ctest's summary again. The build whose
# tests failed comes last (the clang build's when both did or neither), so
# that its summary is the last line.
report() {
  [ -f "$1" ] || return 0
  echo "$2:"
  awk '/^\[ RUN      \] / { running = $4; next }
       /^\[       OK \] |^\[  SKIPPED \] / { running = ""; next }
       /^\[  FAILED  \] / { running = ""; if (!/ \([0-9]+ ms\)$|listed below:$/) print; next }
       /^ *[0-9]+\/[0-9]+ Test +#|^ *Start +[0-9]+:|^The following tests/ {
         if (running != "") print "[  FAILED  ] " running " (ended its program)"; running = "" }
       END { if (running != "") print "[  FAILED  ] " running " (ended its program)" }' \
    "$1" | sort -u
  grep -E "tests passed|tests failed" "$1" | tail -n 1 || true
}
if [ "$gcc_tests" -ne 0 ] && [ "$tests" -eq 0 ] && [ -f build/gcc/ctest.log ]; then
  report build/asan/ctest.log "The tests built with clang"
  report build/gcc/ctest.log "The tests built with GCC"
else
  report build/gcc/ctest.log "The tests built with GCC"
  [ -f build/gcc/ctest.log ] || echo "The GCC build failed (build/gcc/build.log); its tests did not run."
  report build/asan/ctest.log "The tests built with clang"
fi
[ "$tests" -eq 0 ] && [ "$gcc_tests" -eq 0 ] && [ "$tidy" -eq 0 ]
