#!/usr/bin/env bash
# The layering check refuses an include that goes up the folders' order and
# lets through what the allow-list names. Usage: layers_test.sh <cmake> <Layers.cmake>
set -euo pipefail
cmake_bin=$1
script=$(realpath "$2")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

# A small tree: a platform layer "plat" with its include folder, a low
# folder and a high one; the tests of the low folder may include anything.
fixture() {
  rm -rf "$work/tree"; mkdir -p "$work/tree"; cd "$work/tree"
  mkdir -p plat/include/plat plat/src low/tests high
  echo '#pragma once' >plat/include/plat/api.h
  printf '#pragma once\n#include <plat/api.h>\n' >low/helper.h
  printf '#include "helper.h"\n#include "low/helper.h"\n#include <vector>\n' >low/user.cpp
  printf '#pragma once\n#include "low/helper.h"\n' >high/window.h
  printf '#include "high/window.h"\n' >low/tests/user_test.cpp
  : >allowed.txt
}
check() {   # check <order> : runs the check on the tree, output in $work/out
  "$cmake_bin" -DROOT="$work/tree" -DORDER="$1" -DALLOWED="$work/tree/allowed.txt" \
    -DSTAMP="$work/stamp" -P "$script" >"$work/out" 2>&1
}
passes() { rm -f "$work/stamp"; check "$1" || fail "$2: refused: $(cat "$work/out")"; [ -f "$work/stamp" ] || fail "$2: no stamp"; }
refused() {   # refused <order> <case> <text the message must hold>...
  local order=$1 name=$2; shift 2
  rm -f "$work/stamp"
  if check "$order"; then fail "$name: passed"; fi
  [ ! -f "$work/stamp" ] || fail "$name: stamp written"
  local flat; flat=$(tr -s ' \n' ' ' <"$work/out")
  for t in "$@"; do
    [[ $flat == *"$t"* ]] || fail "$name: message lacks '$t': $(cat "$work/out")"
  done
}
order=plat,low,high

fixture; passes $order "downward and same-folder includes"

# Upward includes in every spelling the compiler takes.
while IFS='|' read -r name file line; do
  fixture; mkdir -p "$(dirname "$file")"; printf '%s\n' "$line" >"$file"
  refused $order "$name" "$file includes high/window.h" "dependency order" "allowed.txt"
done <<'CASES'
from the top|low/up.cpp|#include "high/window.h"
angle brackets and blanks|low/up.h|  #  include <high/window.h>
relative to the source|low/up.cpp|#include "../high/window.h"
from a platform layer|plat/src/up.cpp|#include "high/window.h"
CASES

# The order is the one given: turned round, the high folder's include of the
# low one goes up.
fixture; refused high,low,plat "order turned round" "high/window.h includes low/helper.h" "high comes before low"

# Listed in the allow-list (with a comment), the upward include passes.
fixture; echo '#include "high/window.h"' >low/up.cpp
printf '# the window is reached from below\nlow/up.cpp -> high/window.h  # why\n' >allowed.txt
passes $order "allowed upward include"

# An entry that no longer goes up is reported, without failing the build.
fixture; echo 'low/user.cpp -> high/window.h' >allowed.txt
passes $order "stale entry"
[[ $(tr -s ' \n' ' ' <"$work/out") == *'allows "low/user.cpp -> high/window.h", which no longer goes up'* ]] || fail "stale entry not reported: $(cat "$work/out")"

# A line that is not "<source> -> <header>" is refused.
fixture; echo 'low/user.cpp high/window.h' >allowed.txt
refused $order "malformed allow-list" "not \"low/user.cpp high/window.h\""
echo "layers: all cases passed"
