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
  xvfb xdotool libx11-dev libxfixes-dev
  desktop-file-utils appstream man-db dpkg-dev file
)
fail() {
  echo "setup: $*" >&2
  exit 1
}
command -v dpkg-query >/dev/null 2>&1 ||
  fail "dpkg-query was not found: this set-up needs a Debian machine; install these packages by hand: ${pkgs[*]}"
# not_installed OUT QUERY PKG...: the PKGs that dpkg-query's QUERY lines do
# not show as installed, into the array named OUT.
not_installed() {
  local -n out=$1
  local query=$2 p status
  shift 2
  local -A have=()
  while read -r p status; do
    [[ "$status" == "install ok installed" ]] && have[$p]=1
  done <<< "$query"
  for p in "$@"; do
    [ -n "${have[$p]:-}" ] || out+=("$p")
  done
}
# One query for all of them: the installed ones are left out of the list.
# dpkg-query answers 1 when any of them is not installed, which is what this
# asks, so its exit code is not a failure here.
installed=$(dpkg-query -W -f='${Package} ${Status}\n' "${pkgs[@]}" 2>/dev/null || true)
missing=()
not_installed missing "$installed" "${pkgs[@]}"
[ ${#missing[@]} -eq 0 ] && exit 0
echo "setup: installing ${missing[*]}"
SUDO=()
if [ "$(id -u)" -ne 0 ]; then
  command -v sudo >/dev/null 2>&1 ||
    fail "cannot install ${missing[*]}: not root and sudo was not found; install them as root"
  SUDO=(sudo)
fi
command -v apt-get >/dev/null 2>&1 || fail "cannot install ${missing[*]}: apt-get was not found"
export DEBIAN_FRONTEND=noninteractive
log=$(mktemp)
trap 'rm -f "$log"' EXIT
if ! "${SUDO[@]}" apt-get update -qq >"$log" 2>&1; then
  cat "$log" >&2
  fail "cannot install ${missing[*]}: apt-get update failed (above)"
fi
if ! "${SUDO[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}" >"$log" 2>&1; then
  cat "$log" >&2
  fail "cannot install ${missing[*]}: apt-get install failed (above)"
fi
# apt-get can answer 0 without having installed everything asked of it.
installed=$(dpkg-query -W -f='${Package} ${Status}\n' "${missing[@]}" 2>/dev/null || true)
still=()
not_installed still "$installed" "${missing[@]}"
[ ${#still[@]} -eq 0 ] || fail "apt-get ran, but these are still not installed: ${still[*]}"
echo "setup: installed ${missing[*]}"
