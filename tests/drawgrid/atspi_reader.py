"""A screen reader's view of a program over the accessibility bus, for the AT-SPI tests: the focus events it
hears, waits for what it needs (never a fixed time), xdotool for the keys and the wheel, and the checks."""
import subprocess
import sys
import time

import pyatspi
from gi.repository import GLib

events = []
failures = []


def record(event):
    if event.type.startswith("object:state-changed:focused") and event.detail1 != 1:
        return
    events.append((event.type, event.source.name if event.source else None))


def listen():
    pyatspi.Registry.registerEventListener(record, "object:state-changed:focused", "focus:")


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


def find_table(application):
    """the table of the application of that name on the bus"""
    desktop = pyatspi.Registry.getDesktop(0)
    for app in desktop:
        if app is None or app.name != application:
            continue
        found = pyatspi.findDescendant(app, lambda a: a is not None and a.getRole() == pyatspi.ROLE_TABLE)
        if found:
            return found
    return None


def focused_names():
    """the names of what got the focus, in order"""
    return [name for kind, name in events if kind == "object:state-changed:focused"]


def last_focused():
    """the name of what got the focus last"""
    names = focused_names()
    return names[-1] if names else None


def xdotool(*args):
    return subprocess.run(["xdotool", *args], check=True, capture_output=True, text=True).stdout.strip()


def window_of(name):
    """the X window of the visible window whose title matches name"""
    found = xdotool("search", "--onlyvisible", "--name", name).split()
    return found[0] if found else None


def move_over(window, fx, fy):
    """The pointer to a place in the window given as fractions of its size, by its place on the X screen (in
    the screen's own pixels at any scale)."""
    place = dict(line.split("=", 1) for line in xdotool("getwindowgeometry", "--shell", window).splitlines())
    xdotool("mousemove", str(int(place["X"]) + int(int(place["WIDTH"]) * fx)),
            str(int(place["Y"]) + int(int(place["HEIGHT"]) * fy)))


def selected(grid, rows=3, columns=10):
    """the numbers of the selected cells in the first rows"""
    return [row * columns + col for row in range(rows) for col in range(columns)
            if grid.getAccessibleAt(row, col).getState().contains(pyatspi.STATE_SELECTED)]


def cell_place(grid, row=0, col=0):
    """where a cell is on the screen"""
    return grid.getAccessibleAt(row, col).queryComponent().getExtents(pyatspi.DESKTOP_COORDS)


def check(condition, message):
    if not condition:
        failures.append(message)
        print("FAILED: " + message, file=sys.stderr)


def finish(done):
    if failures:
        sys.exit(1)
    print(done)
