#!/usr/bin/env bash
# Installs the Debian packages needed to build, test and run. Quiet and quick
# when everything is already present.
set -euo pipefail
# clang builds the tests; its sanitizer runtimes (libclang-rt-14-dev) are
# only recommended by it, and recommends are not installed.
pkgs=(
  g++ clang libclang-rt-14-dev clang-tidy cmake ninja-build mold pkg-config python3
  googletest libgtest-dev libgmock-dev libbenchmark-dev
  zlib1g-dev libpng-dev libsdl2-dev libfreetype-dev libfontconfig-dev
  fonts-liberation fonts-dejavu-core
  libavcodec-dev libavformat-dev libavutil-dev libswscale-dev libswresample-dev
  imagemagick sox ffmpeg shapelib libshp-dev python3-dbfread python3-dbf giflib-tools libgif-dev
  xdg-utils
  libmount-dev libblkid-dev libacl1-dev acl xorriso
  libcairo2-dev libcups2-dev cups-daemon cups-client cups-filters poppler-utils xclip
  xvfb xdotool
)
# One query for all of them: the installed ones are left out of the list.
installed=$(dpkg-query -W -f='${Package} ${Status}\n' "${pkgs[@]}" 2>/dev/null | awk '/install ok installed$/ {print $1}')
missing=()
for p in "${pkgs[@]}"; do
  grep -qx -- "$p" <<< "$installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0
echo "setup: installing ${missing[*]}"
SUDO=""
[ "$(id -u)" -ne 0 ] && SUDO="sudo"
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
