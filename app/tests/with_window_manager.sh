#!/bin/sh
# Runs a program on the X display with a window manager (openbox), as a
# desktop has one: windows get frames, and the window manager places them
# and keeps dialogs above their owners. Used under xvfb-run:
#   xvfb-run -a with_window_manager.sh program [arguments...]
# The window manager is ended when the program has ended; the program's
# exit status is this script's.
set -u
if ! command -v openbox >/dev/null 2>&1; then
  echo "with_window_manager.sh: openbox is not installed (scripts/install-deps installs it)" >&2
  exit 1
fi
logs=$(mktemp -d)
openbox --sm-disable --config-file /etc/xdg/openbox/rc.xml >"$logs/openbox.log" 2>&1 &
wm=$!
# The window manager stands once the root window names it.
i=0
until xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id"; do
  i=$((i + 1))
  if [ $i -gt 100 ] || ! kill -0 $wm 2>/dev/null; then
    echo "with_window_manager.sh: openbox did not start" >&2
    cat "$logs/openbox.log" >&2
    kill $wm 2>/dev/null
    rm -rf "$logs"
    exit 1
  fi
  sleep 0.1
done
"$@"
status=$?
kill $wm 2>/dev/null
wait $wm 2>/dev/null
rm -rf "$logs"
exit $status
