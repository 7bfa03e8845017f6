#!/usr/bin/env bash
# Sets up, builds (release) and runs the title on the sample data.
# Headless (with a short replay and screenshots) when there is no display.
set -euo pipefail
cd "$(dirname "$0")"
bash ./setup.sh
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build/release --target pw32 sample_title
sample=build/release/sample
if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ] && [ "${PW32_HEADLESS:-0}" = 0 ]; then
  exec build/release/pw32 --data "$sample" "$@"
else
  mkdir -p build/shots
  exec build/release/pw32 --headless --data "$sample" --replay tools/sample/demo.replay --shots build/shots "$@"
fi
