#!/usr/bin/env bash
# setup.sh on machines unlike the developers': stand-ins for dpkg-query,
# apt-get and sudo on a PATH of their own, so the script sees a machine
# with some, none or all of its packages, a failing apt-get, or no sudo.
# Usage: setup_script_test.sh SOURCE_DIR
set -uo pipefail
src=$(cd "${1:-$(dirname "$0")/..}" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
passed=0
failed=0

# The packages setup.sh asks for, read from the script itself.
mapfile -t all < <(sed -n '/^pkgs=(/,/^)/p' "$src/setup.sh" | sed '1d;$d' | tr ' ' '\n' | grep -v '^$')
[ ${#all[@]} -gt 10 ] || { echo "setup_script_test: cannot read setup.sh's package list" >&2; exit 1; }

# One machine: a bin folder holding the stand-ins and the few real tools the
# script uses, nothing else, so that a missing sudo is really missing.
# $1: "root" or a uid; $2: "sudo" to give it sudo; $3: what apt-get does
# (ok, fail, update-fail, noop: answers 0 but installs nothing).
make_machine() {
  local m=$1 uid=$2 sudo=$3 apt=$4
  rm -rf "$m"
  mkdir -p "$m/bin"
  for t in awk grep mktemp rm cat sed bash; do ln -s "$(command -v $t)" "$m/bin/$t"; done
  : > "$m/installed"
  : > "$m/apt.log"
  cat > "$m/bin/dpkg-query" <<EOF
#!/bin/bash
# As the real one: a line for each known package, "no packages found" on
# stderr for the others, and exit code 1 when any was not found.
rc=0
declare -A have=()
while read -r p; do have[\$p]=1; done < "$m/installed"
for a in "\$@"; do
  case "\$a" in -W|-f=*) continue ;; esac
  if [ -n "\${have[\$a]:-}" ]; then
    echo "\$a install ok installed"
  else
    echo "dpkg-query: no packages found matching \$a" >&2; rc=1
  fi
done
exit \$rc
EOF
  cat > "$m/bin/apt-get" <<EOF
#!/bin/bash
echo "apt-get \$*" >> "$m/apt.log"
case "$apt:\$1" in
  update-fail:update) echo "E: could not reach the archive" >&2; exit 100 ;;
  fail:install) echo "E: Unable to locate package \${@: -1}" >&2; exit 100 ;;
  ok:install) for a in "\$@"; do case "\$a" in -*|install) ;; *) echo "\$a" >> "$m/installed" ;; esac; done ;;
esac
exit 0
EOF
  printf '#!/bin/bash\n[ "$1" = -u ] && echo %s || /usr/bin/id "$@"\n' "$uid" > "$m/bin/id"
  if [ "$sudo" = sudo ]; then
    printf '#!/bin/bash\necho "sudo $*" >> "%s/apt.log"\nexec "$@"\n' "$m" > "$m/bin/sudo"
  fi
  chmod +x "$m/bin/"*
}

# Runs setup.sh on machine $1; its standard output, error and exit code
# land in $1/out, $1/err and $1/rc.
run_setup() {
  local m=$1
  PATH="$m/bin" /bin/bash "$src/setup.sh" > "$m/out" 2> "$m/err" < /dev/null
  echo $? > "$m/rc"
}

check() {
  local what=$1
  shift
  if "$@"; then
    passed=$((passed + 1))
  else
    failed=$((failed + 1))
    echo "FAILED: $what" >&2
  fi
}

installs_asked() {  # the packages of apt-get's install line, one a line
  grep '^apt-get install' "$1/apt.log" | tr ' ' '\n' | grep -v -e '^apt-get$' -e '^install$' -e '^-' | sort
}

some=("${all[@]:0:5}")
rest=("${all[@]:5}")

# Some packages present, as root: exactly the others are installed.
m=$work/some
make_machine "$m" 0 sudo ok
printf '%s\n' "${some[@]}" > "$m/installed"
run_setup "$m"
check "some missing: exit 0" [ "$(cat "$m/rc")" = 0 ]
check "some missing: apt-get installs exactly the missing ones" \
  [ "$(installs_asked "$m")" = "$(printf '%s\n' "${rest[@]}" | sort)" ]
check "some missing: it says which it installs" grep -q "installing ${rest[0]}" "$m/out"
check "some missing: as root, no sudo" bash -c "! grep -q '^sudo' '$m/apt.log'"

# Nothing present, not root: everything through sudo.
m=$work/none
make_machine "$m" 1000 sudo ok
run_setup "$m"
check "none present: exit 0" [ "$(cat "$m/rc")" = 0 ]
check "none present: every package installed" \
  [ "$(installs_asked "$m")" = "$(printf '%s\n' "${all[@]}" | sort)" ]
check "none present: through sudo" grep -q '^sudo apt-get install' "$m/apt.log"

# Everything present: quiet, and apt-get is never called.
m=$work/all
make_machine "$m" 0 sudo ok
printf '%s\n' "${all[@]}" > "$m/installed"
run_setup "$m"
check "all present: exit 0" [ "$(cat "$m/rc")" = 0 ]
check "all present: no apt-get" [ ! -s "$m/apt.log" ]
check "all present: quiet" bash -c "[ ! -s '$m/out' ] && [ ! -s '$m/err' ]"

# Failures are named on standard error with the packages and the reason,
# and the exit code is not 0.
failure_case() {
  local name=$1 uid=$2 sudo=$3 apt=$4 reason=$5
  m=$work/$name
  make_machine "$m" "$uid" "$sudo" "$apt"
  printf '%s\n' "${some[@]}" > "$m/installed"
  run_setup "$m"
  check "$name: exit code not 0" [ "$(cat "$m/rc")" != 0 ]
  check "$name: the reason on stderr" grep -q -- "$reason" "$m/err"
  check "$name: the missing packages named on stderr" grep -q -- "${rest[0]}" "$m/err"
}
failure_case apt-fails 0 sudo fail "apt-get install failed"
failure_case apt-fails-output 0 sudo fail "Unable to locate package"
failure_case update-fails 0 sudo update-fail "apt-get update failed"
failure_case no-sudo 1000 nosudo ok "not root and sudo was not found"
failure_case installs-nothing 0 sudo noop "still not installed"

# run.sh and test.sh stop where setup.sh does, with its message.
for script in run.sh test.sh; do
  m=$work/$script
  make_machine "$m" 0 sudo fail
  mkdir -p "$m/tree"
  cp "$src/setup.sh" "$src/$script" "$m/tree/"
  ln -s "$(command -v dirname)" "$m/bin/dirname"
  PATH="$m/bin" /bin/bash "$m/tree/$script" > "$m/out" 2> "$m/err" < /dev/null
  rc=$?
  check "$script: stops when setup fails" [ "$rc" != 0 ]
  check "$script: with setup's message" grep -q "apt-get install failed" "$m/err"
done

echo "setup script: $passed passed, $failed failed"
[ "$failed" -eq 0 ]
