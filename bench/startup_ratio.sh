#!/usr/bin/env bash
# Start-up as a whole process: pw32 (headless, the sample title, to its first
# page and out) and an empty program linked only to SDL2, run in turn RUNS
# times (default 21) after one warm-up each. Prints each one's median
# processor time (user + system, the kernel's accounting of the child), the
# median of the pairs' ratios, each one's peak resident size (GNU time) and
# the shared objects each is linked to. Only the ratio holds on a shared
# machine. BUILD is a release tree configured with -DPW_BENCH=ON (default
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
pw32=("$build/pw32" --headless --data "$build/sample" --replay "$scratch/quit.replay" --shots "$scratch/shots")
peer=("$build/bench/bench_startup_peer")
python3 - "$runs" "${#pw32[@]}" "${pw32[@]}" "${peer[@]}" <<'PY'
import os, statistics, sys
runs, n = int(sys.argv[1]), int(sys.argv[2])
pw32, peer = sys.argv[3:3 + n], sys.argv[3 + n:]
def cpu(argv):
    with open(os.devnull, "wb") as null:
        actions = [(os.POSIX_SPAWN_DUP2, null.fileno(), 1), (os.POSIX_SPAWN_DUP2, null.fileno(), 2)]
        pid = os.posix_spawn(argv[0], argv, os.environ, file_actions=actions)
        _, _, usage = os.wait4(pid, 0)
    return usage.ru_utime + usage.ru_stime
cpu(pw32), cpu(peer)
pairs = [(cpu(pw32), cpu(peer)) for _ in range(runs)]
print("pw32 cpu s, median of %d: %.4f" % (runs, statistics.median(a for a, _ in pairs)))
print("peer cpu s, median of %d: %.4f" % (runs, statistics.median(b for _, b in pairs)))
print("pw32 / peer cpu, median of the pairs: %.2f" % statistics.median(a / b for a, b in pairs if b > 0))
PY
for who in pw32 peer; do
    declare -n argv=$who
    /usr/bin/time -f '%M' -o "$scratch/peak" "${argv[@]}" >/dev/null 2>&1 || true
    echo "$who peak MiB: $(awk '{ printf "%.1f", $1 / 1024 }' "$scratch/peak"), shared objects linked: $(ldd "${argv[0]}" | wc -l)"
done
