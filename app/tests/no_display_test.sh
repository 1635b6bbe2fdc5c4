#!/bin/sh
# Started without a display the designer says so in one line and exits 1;
# no abort, no core. $1 is the program.
prog="$1"
out=$(mktemp -d) || exit 2
trap 'rm -rf "$out"' EXIT
fail=0
check() {
    name="$1"; shift
    env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$@" "$prog" >"$out/stdout" 2>"$out/stderr" </dev/null
    rc=$?
    lines=$(wc -l <"$out/stderr")
    if [ "$rc" -ne 1 ] || [ "$lines" -ne 1 ] || ! grep -q "display" "$out/stderr"; then
        echo "FAIL ($name): exit $rc, $lines line(s) on stderr:"
        cat "$out/stderr"
        fail=1
    fi
}
check "no display variables"
check "a display nobody serves" DISPLAY=:9876
check "the X platform asked for by name" QT_QPA_PLATFORM=xcb
exit $fail
