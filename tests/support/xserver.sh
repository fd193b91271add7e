#!/bin/sh
# Runs a test program on a virtual X display of its own, with a window manager that frames the windows,
# gives the focus and activates them as on a desktop. Usage: xserver.sh PROGRAM [ARGS...]
exec xvfb-run -a -s "-screen 0 1280x1024x24" sh -c '
  openbox --sm-disable >/dev/null 2>&1 &
  wm=$!
  # The window manager is up once it has named itself on the root window (at most ten seconds).
  tries=0
  until xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id"; do
    tries=$((tries + 1))
    if [ $tries -gt 100 ]; then echo "openbox did not start" >&2; kill $wm; exit 1; fi
    sleep 0.1
  done
  QT_QPA_PLATFORM=xcb "$@"
  status=$?
  kill $wm
  exit $status' xserver "$@"
