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
# A display that answers gets a window; one named with nothing behind it
# (a stale DISPLAY over ssh) gets the headless walkthrough, with pw32's word why.
if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ] && [ "${PW32_HEADLESS:-0}" = 0 ] &&
  build/release/pw32 --check-display; then
  exec build/release/pw32 --data "$sample" "$@"
else
  # A fresh user of its own each time, so the walkthrough finds the title
  # as a new user does and leaves the user's own tables alone.
  shots="$PWD/build/shots"
  rm -rf "$shots"
  mkdir -p "$shots/user-data" "$shots/user-settings"
  PW_DATA_DIR="$shots/user-data" PW_CONFIG_DIR="$shots/user-settings" \
    build/release/pw32 --headless --data "$sample" --replay tools/sample/walkthrough.replay --shots "$shots" "$@"
  echo "run.sh: the walkthrough's screenshots, print jobs and clipboard are in $shots"
fi
