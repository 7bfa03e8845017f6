#!/usr/bin/env bash
# pw32 installed as a user gets it: `cmake --install` into a staging folder
# (DESTDIR), then the installed files checked with the system's own tools,
# the installed pw32 run with no --data, a setup program built against
# the installed libtrvnet through pkg-config, the installed README's links,
# and the uninstall.
# Usage: install_test.sh BUILD_DIR SOURCE_DIR CC [C_FLAGS...]
set -euo pipefail
build=$(cd "$1" && pwd -P)
source=$(cd "$2" && pwd -P)
cc=$3
shift 3
cflags=("$@")

failures=0
fail() {
  echo "FAILED: $*" >&2
  failures=$((failures + 1))
}

work=$(mktemp -d "$build/test-tmp/install.XXXXXX" 2>/dev/null || mktemp -d)
trap 'rm -rf "$work"' EXIT
stage=$work/stage
prefix=/usr
root=$stage$prefix
DESTDIR=$stage cmake --install "$build" --prefix "$prefix" >"$work/install.log" 2>&1 ||
  { cat "$work/install.log" >&2; echo "FAILED: cmake --install" >&2; exit 1; }

# ---- what goes where ----
libdir=$(dirname "$(find "$root" -name 'libtrvnet.so.1' -print -quit)")
[ -n "$libdir" ] && [ "$libdir" != . ] || { echo "FAILED: no libtrvnet.so.1 installed" >&2; exit 1; }
app=org.pw32.atlas
for file in bin/pw32 share/pw32/sample/pw32.ini share/pw32/sample/pw32.png \
  share/applications/$app.desktop share/metainfo/$app.metainfo.xml \
  share/icons/hicolor/48x48/apps/$app.png share/icons/hicolor/256x256/apps/$app.png \
  share/man/man1/pw32.1.gz share/doc/pw32/README.md share/doc/pw32/docs/install.md include/trvnet.h; do
  [ -e "$root/$file" ] || fail "$file is not installed"
done
for file in libtrvnet.so libtrvnet.so.1 pkgconfig/trvnet.pc; do
  [ -e "$libdir/$file" ] || fail "$file is not installed in $libdir"
done
for size in 48 256; do
  got=$(identify -format '%w %h %m' "$root/share/icons/hicolor/${size}x${size}/apps/$app.png" 2>&1)
  [ "$got" = "$size $size PNG" ] || fail "the $size pixel icon is $got"
done

# ---- no installed file names the source or the build folder ----
# A program built with the sanitizers (the test build) keeps, for their
# reports, each source file's name as the compiler was given it, which the
# prefix maps do not reach; those names alone are let pass in such a file.
sanitized() { nm -D "$1" 2>/dev/null | grep -E ' [A-Za-z] __(asan|ubsan)_' >/dev/null; }
for folder in "$source" "$build"; do
  while IFS= read -r named; do
    if sanitized "$named"; then
      other=$(strings -a "$named" | grep -F "$folder" |
        sed -E "s#at $folder/[^ :]+:[0-9]+:[0-9]+\)#at)#g" |
        grep -vE "^$folder/[^ ]+\.(c|cc|cpp|h)$" | grep -F "$folder" || true)
      [ -z "$other" ] && continue
      named="$named: $other"
    fi
    fail "installed files name $folder: $named"
  done < <(grep -rlF "$folder" "$stage" || true)
done

# ---- the desktop's and the manual's own checks ----
desktop-file-validate "$root/share/applications/$app.desktop" || fail "desktop-file-validate"
appstreamcli validate --no-net "$root/share/metainfo/$app.metainfo.xml" >"$work/appstream.log" 2>&1 ||
  { cat "$work/appstream.log" >&2; fail "appstreamcli validate"; }
if ! MANWIDTH=80 LC_ALL=C.UTF-8 man --warnings -l "$root/share/man/man1/pw32.1.gz" >"$work/man.txt" 2>"$work/man.err" ||
  [ -s "$work/man.err" ]; then
  cat "$work/man.err" >&2
  fail "man --warnings"
fi
# The page says what pw32 --help says: each option it lists.
"$root/bin/pw32" --help >"$work/help.txt"
while read -r option; do
  grep -qF -- "$option" "$work/man.txt" || fail "the manual page does not name $option"
done < <(grep -oE '^  --[a-z-]+' "$work/help.txt" | sed 's/^ *//')

# ---- the installed pw32 with no --data runs the installed sample ----
# Started in a folder with no title, as from a desktop's menu, for a new
# user; its first page is the build tree's.
printf 'wait 1500\nshot first.png\nquit\n' >"$work/first.replay"
run_first_page() { # NAME PW32 [ARGS...]
  local name=$1 pw32=$2
  shift 2
  mkdir -p "$work/$name/cwd" "$work/$name/shots"
  (cd "$work/$name/cwd" &&
    env -u DISPLAY -u WAYLAND_DISPLAY PW_DATA_DIR="$work/$name/data" PW_CONFIG_DIR="$work/$name/config" \
      "$pw32" --headless --seed 7 --replay "$work/first.replay" --shots "$work/$name/shots" "$@") \
    >"$work/$name/out.log" 2>&1
}
run_first_page installed "$root/bin/pw32" || { cat "$work/installed/out.log" >&2; fail "the installed pw32 did not run"; }
run_first_page built "$build/pw32" --data "$build/sample" || { cat "$work/built/out.log" >&2; fail "the built pw32 did not run"; }
if [ -f "$work/installed/shots/first.png" ] && [ -f "$work/built/shots/first.png" ]; then
  differ=$(compare -metric AE "$work/installed/shots/first.png" "$work/built/shots/first.png" null: 2>&1 || true)
  [ "$differ" = 0 ] || fail "the installed pw32's first page differs from the build tree's in $differ pixels"
else
  fail "no first page was shot"
fi

# ---- a setup program built against the installed libtrvnet ----
[ "$(readelf -d "$libdir/libtrvnet.so.1" | sed -n 's/.*(SONAME).*\[\(.*\)\]/\1/p')" = libtrvnet.so.1 ] ||
  fail "libtrvnet's SONAME is not libtrvnet.so.1"
exported=$(nm -D --defined-only "$libdir/libtrvnet.so.1" | awk '$2 ~ /^[TDBRVW]$/ { print $3 }' | sed 's/@.*//' | sort | tr '\n' ' ')
[ "$exported" = "AskCD GetUniName SetInfo SetRegInfo " ] || fail "libtrvnet exports $exported"
cat >"$work/setup.c" <<'EOF'
#include <stdio.h>
#include <string.h>
#include <trvnet.h>

int main(int argc, char** argv) {
    char path[TRVNET_UNINAME_SIZE];
    snprintf(path, sizeof path, "%s", argc > 1 ? argv[1] : "/");
    const int32_t rc = GetUniName(NULL, NULL, path);
    printf("%d %s\n", (int)rc, path);
    return 0;
}
EOF
export PKG_CONFIG_PATH=$libdir/pkgconfig PKG_CONFIG_SYSROOT_DIR=$stage
# shellcheck disable=SC2046
if "$cc" "${cflags[@]}" "$work/setup.c" $(pkg-config --cflags --libs trvnet) -o "$work/setup" 2>"$work/cc.log"; then
  got=$(LD_LIBRARY_PATH=$libdir "$work/setup" "$work" 2>&1) || true
  [ "$got" = "2250 $work" ] || fail "GetUniName on a local path answered: $got"
else
  cat "$work/cc.log" >&2
  fail "the setup program does not build against trvnet.pc"
fi

# ---- the installed README and its pages lead to installed files ----
docdir=$root/share/doc/pw32
while IFS=: read -r page target; do
  file=${target%%#*}
  [ -z "$file" ] && continue
  case $file in *://*) continue ;; esac
  [ -e "$(dirname "$page")/$file" ] || fail "${page#"$docdir"/} links to $file, which is not installed"
done < <(grep -oE '\]\([^)[:space:]]+\)' -r "$docdir" --include='*.md' | sed -E 's/\]\(([^)]*)\)$/\1/')

# ---- the uninstall: none of the files, none of the folders it made ----
cmake -P "$build/uninstall.cmake" >"$work/uninstall.log" 2>&1 || { cat "$work/uninstall.log" >&2; fail "the uninstall"; }
if [ -e "$stage" ]; then
  fail "the uninstall left $(find "$stage" | wc -l) files and folders in the staging folder: $(find "$stage" | sed -n 1,5p | tr '\n' ' ')"
fi
grep -qF "$stage" "$build/install_folders.txt" 2>/dev/null && fail "install_folders.txt still names the staging folder"

[ "$failures" -eq 0 ] && echo "install: all checked" && exit 0
exit 1
