#!/usr/bin/env bash
# The build's copy of the shipped resources keeps what a user changed in the
# program folder. Usage: install_resources_test.sh <cmake> <install_resources.cmake>
set -euo pipefail
cmake_bin=$1
script=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
src=$work/resources
dst=$work/app
mkdir -p "$src/pic" "$dst"

install() { "$cmake_bin" -DSOURCE="$src" -DTARGET="$dst" -P "$script" >/dev/null; }
fail() { echo "FAIL: $*" >&2; exit 1; }
expect() {   # expect <file in the program folder> <content>
  [ -f "$dst/$1" ] || fail "$1 missing"
  [ "$(cat "$dst/$1")" = "$2" ] || fail "$1 holds '$(cat "$dst/$1")', expected '$2'"
}

printf 'shipped design 1' >"$src/design.ini"
printf 'shipped spot 1' >"$src/spot.ini"
printf 'shipped i18 1' >"$src/i18.ini"
printf 'picture' >"$src/pic/load.jpg"

# A fresh program folder gets everything.
install
expect design.ini 'shipped design 1'
expect pic/load.jpg 'picture'

# A user's change survives the next build, and the one after it.
printf 'user design' >"$dst/design.ini"
install
install
expect design.ini 'user design'

# A shipped file that moved on replaces a copy the user never touched ...
printf 'shipped spot 2' >"$src/spot.ini"
install
expect spot.ini 'shipped spot 2'
# ... but never one the user changed.
printf 'shipped design 2' >"$src/design.ini"
install
expect design.ini 'user design'

# Deleting the user's file brings back the shipped one (the reset).
rm "$dst/design.ini"
install
expect design.ini 'shipped design 2'

# A program folder filled before the record was kept: a file that differs
# from the shipped one may be the user's, so it stays.
rm "$dst/.shipped-resources"
printf 'older user i18' >"$dst/i18.ini"
install
expect i18.ini 'older user i18'
# A shipped file equal to the folder's is recorded as shipped: it follows later changes.
printf 'shipped spot 3' >"$src/spot.ini"
install
expect spot.ini 'shipped spot 3'
expect i18.ini 'older user i18'
echo "install_resources: ok"
