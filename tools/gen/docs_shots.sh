#!/usr/bin/env bash
# Makes the README's screenshots (docs/shot-*.png) from the walkthrough of
# the sample (tools/sample/walkthrough.replay, as `bash run.sh` plays it
# headless and the walkthrough test checks it): the sample's start page, the
# bedroom and a place, each at half size in the title's 256 colours.
# Usage: tools/gen/docs_shots.sh [BUILD_DIR]   (default build/release)
set -euo pipefail
cd "$(dirname "$0")/../.."
build=${1:-build/release}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/data" "$work/config" "$work/shots"
env -u DISPLAY -u WAYLAND_DISPLAY PW_DATA_DIR="$work/data" PW_CONFIG_DIR="$work/config" \
  "$build/pw32" --headless --data "$build/sample" --replay tools/sample/walkthrough.replay \
  --shots "$work/shots" >"$work/run.log" 2>&1 || { cat "$work/run.log" >&2; exit 1; }
for pair in start:walk-start bedroom:walk-bedroom place:walk-place; do
  name=${pair%%:*}
  shot=${pair#*:}
  # Half size, without the caption's 20 rows, as few colours as it takes.
  convert "$work/shots/$shot.png" -crop 640x460+0+20 +repage -filter box -resize 50% \
    -colors 256 -strip PNG8:"docs/shot-$name.png"
  echo "docs/shot-$name.png: $(stat -c %s "docs/shot-$name.png") bytes"
done
