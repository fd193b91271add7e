#!/bin/sh
# Runs a test program on a virtual X display of its own, with a window manager that frames the windows,
# gives the focus and activates them as on a desktop. Usage: xserver.sh PROGRAM [ARGS...]
set -u
dir=$(mktemp -d "${TMPDIR:-/tmp}/korrabin-x.XXXXXX") || exit 1
xvfb=""
wm=""
# The server is waited for: on its way out it removes its socket by name, and a server that the next test
# starts meanwhile may have taken the same display number and made that socket anew.
cleanup() {
  [ -n "$wm" ] && kill "$wm" 2>/dev/null && wait "$wm" 2>/dev/null
  [ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null && wait "$xvfb" 2>/dev/null
  rm -rf "$dir"
}
trap cleanup EXIT

# The server picks a free display itself and writes its number: two runs at once (xvfb-run -a guesses a
# number from the lock files) could otherwise end up on one display with one window manager between them.
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$dir/display" 2>"$dir/xvfb.log" &
xvfb=$!
tries=0
until [ -s "$dir/display" ]; do
  tries=$((tries + 1))
  if [ $tries -gt 100 ]; then echo "Xvfb did not start:" >&2; cat "$dir/xvfb.log" >&2; exit 1; fi
  sleep 0.1
done
DISPLAY=":$(head -n 1 "$dir/display")"
export DISPLAY

openbox --sm-disable >"$dir/openbox.log" 2>&1 &
wm=$!
# The window manager is up once it has loaded its theme and named it on the root window (at most ten seconds).
tries=0
until xprop -root _OB_THEME 2>/dev/null | grep -q "="; do
  tries=$((tries + 1))
  if [ $tries -gt 100 ] || ! kill -0 "$wm" 2>/dev/null; then
    echo "openbox did not start:" >&2; cat "$dir/openbox.log" >&2; exit 1
  fi
  sleep 0.1
done

QT_QPA_PLATFORM=xcb "$@"
