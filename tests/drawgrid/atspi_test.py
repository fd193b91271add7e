#!/usr/bin/python3
"""Reads the grid of atspi_grid over the accessibility bus, as a screen reader would, while xdotool types
and turns the wheel on it. Usage: atspi_test.py PROGRAM (under xserver.sh and a session bus)."""
import os
import subprocess
import sys
import time

import pyatspi
from gi.repository import GLib

events = []


def record(event):
    if event.type.startswith("object:state-changed:focused") and event.detail1 != 1:
        return
    events.append((event.type, event.source.name if event.source else None))


def wait_for(what, timeout=20.0):
    """Runs the main loop until what() holds; what the reader waits for, never a fixed time."""
    context = GLib.MainContext.default()
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        while context.pending():
            context.iteration(False)
        result = what()
        if result:
            return result
        time.sleep(0.02)
    raise AssertionError("timed out waiting for %s; events seen: %r" % (what.__doc__ or what, events))


def find_table():
    """the grid's table on the bus"""
    desktop = pyatspi.Registry.getDesktop(0)
    for app in desktop:
        if app is None or app.name != "atspi_grid":
            continue
        found = pyatspi.findDescendant(app, lambda a: a is not None and a.getRole() == pyatspi.ROLE_TABLE)
        if found:
            return found
    return None


def last_focused():
    """the name of what got the focus last"""
    names = [name for kind, name in events if kind == "object:state-changed:focused"]
    return names[-1] if names else None


def xdotool(*args):
    return subprocess.run(["xdotool", *args], check=True, capture_output=True, text=True).stdout.strip()


def selected(grid):
    """the numbers of the selected cells in the first three rows"""
    return [row * 10 + col for row in range(3) for col in range(10)
            if grid.getAccessibleAt(row, col).getState().contains(pyatspi.STATE_SELECTED)]


failures = []


def check(condition, message):
    if not condition:
        failures.append(message)
        print("FAILED: " + message, file=sys.stderr)


def main():
    env = dict(os.environ, QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1")
    program = subprocess.Popen([sys.argv[1]], env=env)
    try:
        pyatspi.Registry.registerEventListener(record, "object:state-changed:focused", "focus:")
        table = wait_for(find_table)
        grid = table.queryTable()
        check((grid.nRows, grid.nColumns) == (100, 10), "rows and columns: %r" % ((grid.nRows, grid.nColumns),))
        cell = grid.getAccessibleAt(1, 2)
        check(cell.name == "編號 12: 可以通過", "name of the cell in row 1, column 2: %r" % cell.name)
        check(cell.getRole() == pyatspi.ROLE_TABLE_CELL, "role of a cell: %r" % cell.getRole())
        check(grid.getAccessibleAt(5, 0).name == "", "a cell without a tile has no name")

        window = wait_for(lambda: xdotool("search", "--onlyvisible", "--name", "^atspi_grid$").split()[0])
        xdotool("windowactivate", "--sync", window)
        wait_for(lambda: last_focused() == "編號 0: 可以通過")

        # Moves of the current cell come as focus on the cell, with its name.
        xdotool("key", "Right")
        wait_for(lambda: last_focused() == "編號 1: 可以通過")
        xdotool("key", "Down")
        wait_for(lambda: last_focused() == "編號 11: 可以通過")
        check(grid.getAccessibleAt(1, 1).getState().contains(pyatspi.STATE_FOCUSED), "cell 11 is focused")

        # A selection of ten, and the wheel: the view scrolls, the cells stay selected and current.
        xdotool("key", "ctrl+Home", "shift+End")
        ten = list(range(10))
        wait_for(lambda: selected(grid) == ten)
        first = grid.getAccessibleAt(0, 0).queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
        # Over the grid, by the window's place on the X screen (in the screen's own pixels at any scale).
        place = dict(line.split("=", 1) for line in xdotool("getwindowgeometry", "--shell", window).splitlines())
        xdotool("mousemove", str(int(place["X"]) + int(place["WIDTH"]) // 3),
                str(int(place["Y"]) + int(place["HEIGHT"]) // 3))
        xdotool("click", "5")
        wait_for(lambda: grid.getAccessibleAt(0, 0).queryComponent().getExtents(pyatspi.DESKTOP_COORDS).y < first.y)
        check(selected(grid) == ten, "the wheel kept the ten cells selected: %r" % selected(grid))
        check(grid.getAccessibleAt(0, 9).getState().contains(pyatspi.STATE_FOCUSED), "the wheel kept cell 9 current")

        # Ctrl with the wheel zooms: cells twice as large, the same cell current.
        xdotool("click", "4")
        wait_for(lambda: grid.getAccessibleAt(0, 0).queryComponent().getExtents(pyatspi.DESKTOP_COORDS).y == first.y)
        xdotool("keydown", "--window", window, "ctrl", "click", "4", "keyup", "--window", window,
                "ctrl")
        wait_for(lambda: grid.getAccessibleAt(0, 0).queryComponent().getExtents(pyatspi.DESKTOP_COORDS).width
                 == 2 * first.width)
        check(selected(grid) == ten, "the zoom kept the ten cells selected: %r" % selected(grid))
    finally:
        program.terminate()
        program.wait()
    if failures:
        sys.exit(1)
    print("the grid was read over AT-SPI")


main()
