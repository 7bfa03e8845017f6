#!/usr/bin/env bash
# Sets up, builds (release) and runs the title on the sample data.
# Headless when there is no display: the walkthrough of the whole atlas,
# with its screenshots, print jobs and clipboard in build/shots.
set -euo pipefail
cd "$(dirname "$0")"
bash ./setup.sh
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build/release --target pw32 sample_title
sample=build/release/sample
if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ] && [ "${PW32_HEADLESS:-0}" = 0 ]; then
  exec build/release/pw32 --data "$sample" "$@"
else
  # A fresh user of its own each time, so the walkthrough finds the title
  # as a new user does and leaves the user's own tables alone.
  rm -rf build/shots
  mkdir -p build/shots/user-data build/shots/user-settings
  PW_DATA_DIR=build/shots/user-data PW_CONFIG_DIR=build/shots/user-settings \
    exec build/release/pw32 --headless --data "$sample" --replay tools/sample/walkthrough.replay --shots build/shots "$@"
fi
