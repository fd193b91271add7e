#!/usr/bin/env bash
# Takes a screenshot of the editor window with an archive open, under a virtual X display; "about" and
# "picture" and "question" show that dialog over it. Usage: tests/editor/screenshot.sh BUILD_DIR OUTPUT.png [about|picture|question]
set -euo pipefail
build=$1 out=$2 what=${3:-window}
cmake --build "$build" --target editor_screenshot
# What the window remembers (marks, zoom, status bar, size) goes to a folder of this run, not the user's.
XDG_CONFIG_HOME=$(mktemp -d)
export XDG_CONFIG_HOME
trap 'rm -rf "$XDG_CONFIG_HOME"' EXIT
xvfb-run -a -s "-screen 0 1024x768x24" bash -c '
  "$0" "$2" &
  sleep 3
  if [ "$2" = window ]; then
    # No window manager here: the window is its client area and menu bar.
    id=$(xwininfo -root -tree | grep -F " - /" | head -n 1 | awk "{print \$1}")
    import -window "$id" "$1"
  else
    import -window root "$1"
    mogrify +repage -crop 760x560+150+130 +repage "$1"
  fi
  wait' "$build/tests/editor/editor_screenshot" "$out" "$what"
