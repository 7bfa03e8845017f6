#!/usr/bin/env bash
# Runs clang-tidy (checks in .clang-tidy) over the project's own sources,
# using a build's compile database (default build/asan, which test.sh
# builds first). Generated sources under the build directory and system
# headers are left out. Files run in parallel; a finding fails the run.
# With --no-tests the test programs' sources are left out (test.sh: they
# run under both sanitizers and with both compilers, and clang-tidy reads
# gtest and gmock in each of them, as long again as all the rest).
# Usage: tidy.sh [BUILD_DIR] [JOBS] [--no-tests]
set -euo pipefail
cd "$(dirname "$0")"
build=${1:-build/asan}
jobs=${2:-$(nproc)}
skip_tests=0
[ "${3:-}" = "--no-tests" ] && skip_tests=1
root=$(pwd -P)
dirs='app|bench|core|dbase|fuzz|graphics|installer_support|media|platform|script|stage|tests|title|tools'
tidy=$(command -v clang-tidy || command -v clang-tidy-14 || true)
if [ -z "$tidy" ]; then
  echo "tidy.sh: clang-tidy was not found (bash setup.sh installs it)" >&2
  exit 1
fi
if [ ! -f "$build/compile_commands.json" ]; then
  echo "tidy.sh: $build/compile_commands.json was not found: configure and build $build first (bash test.sh does)" >&2
  exit 1
fi

# Each source once (some are compiled into two targets). The test programs'
# precompiled header is left out of the commands clang-tidy reads: the
# checks would walk all of gtest and gmock in every test file, and cost more
# than parsing the headers each file includes.
mkdir -p "$build/tidy"
python3 - "$build/compile_commands.json" "$root" "$dirs" "$build/tidy/compile_commands.json" > "$build/tidy_files.txt" <<'PY'
import json, os, re, sys
db, root, dirs, out = sys.argv[1:5]
own = re.compile('^' + re.escape(root) + '/(' + dirs + ')/')
entries = json.load(open(db))
pch = re.compile(r' -Winvalid-pch| -Xclang -include-pch -Xclang \S+| -Xclang -include -Xclang \S+cmake_pch\.hxx| -include \S+cmake_pch\.hxx')
for e in entries:
    if 'command' in e:
        e['command'] = pch.sub('', e['command'])
json.dump(entries, open(out, 'w'))
files = {os.path.normpath(os.path.join(e['directory'], e['file'])) for e in entries}
# The program's own code first, then the tests, fuzz targets, benchmarks and
# tools, so that findings in the product come first.
late = re.compile('^' + re.escape(root) + '/(bench|fuzz|tests|tools)/')
print('\n'.join(sorted((f for f in files if own.match(f)), key=lambda f: (bool(late.match(f)), f))))
PY
if [ "$skip_tests" -eq 1 ]; then
  grep -v "^$root/tests/" "$build/tidy_files.txt" > "$build/tidy_files.tmp" || true
  mv "$build/tidy_files.tmp" "$build/tidy_files.txt"
fi

# One file per clang-tidy; its output is printed in one piece. The
# "N warnings generated" counts (findings in system headers, filtered out)
# are dropped.
export TIDY="$tidy" TIDY_BUILD="$build/tidy" TIDY_HEADERS="^$root/($dirs)/"
status=0
xargs -a "$build/tidy_files.txt" -P "$jobs" -n 1 sh -c '
  out=$("$TIDY" -p "$TIDY_BUILD" --quiet --header-filter="$TIDY_HEADERS" "$1" 2>&1); rc=$?
  out=$(printf "%s\n" "$out" | grep -Ev "^[0-9]+ warnings? (and [0-9]+ errors? )?generated\.$")
  [ -n "$out" ] && printf "%s\n" "$out"
  exit $rc' sh || status=$?
if [ "$status" -ne 0 ]; then
  echo "clang-tidy: findings above (checks in .clang-tidy)" >&2
  exit 1
fi
echo "clang-tidy: $(wc -l < "$build/tidy_files.txt") files clean"
