#!/usr/bin/env bash
# Start-up as a whole process: pw32 (headless, the sample title, to its first
# page and out) and an empty program linked only to SDL2, run in turn RUNS
# times (default 21) under /usr/bin/time. Prints each one's median processor
# time (user + system) and peak resident size, the median of the pairs'
# ratios, and the shared objects pw32 is linked to. Only the ratio holds on a
# shared machine. BUILD is a release tree with -DPW_BENCH=ON (default
# build/release).
set -euo pipefail
cd "$(dirname "$0")/.."
build=${BUILD:-build/release}
runs=${1:-21}
cmake --build "$build" --target pw32 sample_title bench_startup_peer >/dev/null
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
printf 'quit\n' >"$scratch/quit.replay"
export PW_CONFIG_DIR="$scratch/config" PW_DATA_DIR="$scratch/data"
one() {  # one run: "cpu_seconds peak_kib"
    /usr/bin/time -f '%U %S %M' -o "$scratch/time" "$@" >/dev/null 2>&1 || true
    awk '{ printf "%.3f %d\n", $1 + $2, $3 }' "$scratch/time"
}
pw32=("$build/pw32" --headless --data "$build/sample" --replay "$scratch/quit.replay" --shots "$scratch/shots")
peer=("$build/bench/bench_startup_peer")
one "${pw32[@]}" >/dev/null  # warm-up
one "${peer[@]}" >/dev/null
: >"$scratch/pairs"
for _ in $(seq "$runs"); do
    echo "$(one "${pw32[@]}") $(one "${peer[@]}")" >>"$scratch/pairs"
done
median() { sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
echo "pw32 cpu s (median of $runs): $(awk '{ print $1 }' "$scratch/pairs" | median), peak MiB: $(awk '{ print $2 / 1024 }' "$scratch/pairs" | median)"
echo "peer cpu s (median of $runs): $(awk '{ print $3 }' "$scratch/pairs" | median), peak MiB: $(awk '{ print $4 / 1024 }' "$scratch/pairs" | median)"
echo "pw32 / peer cpu, median of the pairs: $(awk '$3 > 0 { print $1 / $3 }' "$scratch/pairs" | median)"
echo "shared objects pw32 is linked to: $(ldd "$build/pw32" | wc -l) (the peer: $(ldd "${peer[0]}" | wc -l))"
