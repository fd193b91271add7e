#!/usr/bin/python3
"""Reads the grid of atspi_grid over the accessibility bus, as a screen reader would, while xdotool types
and turns the wheel on it. Usage: atspi_test.py PROGRAM (under xserver.sh and a session bus)."""
import os
import subprocess
import sys

import pyatspi

from atspi_reader import (cell_place, check, find_table, finish, last_focused, listen, move_over, selected,
                          wait_for, window_of, xdotool)


def main():
    env = dict(os.environ, QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1")
    program = subprocess.Popen([sys.argv[1]], env=env)
    try:
        listen()
        table = wait_for(lambda: find_table("atspi_grid"))
        grid = table.queryTable()
        check((grid.nRows, grid.nColumns) == (100, 10), "rows and columns: %r" % ((grid.nRows, grid.nColumns),))
        cell = grid.getAccessibleAt(1, 2)
        check(cell.name == "編號 12: 可以通過", "name of the cell in row 1, column 2: %r" % cell.name)
        check(cell.getRole() == pyatspi.ROLE_TABLE_CELL, "role of a cell: %r" % cell.getRole())
        check(grid.getAccessibleAt(5, 0).name == "", "a cell without a tile has no name")

        window = wait_for(lambda: window_of("^atspi_grid$"))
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
        first = cell_place(grid)
        move_over(window, 1 / 3, 1 / 3)
        xdotool("click", "5")
        wait_for(lambda: cell_place(grid).y < first.y)
        check(selected(grid) == ten, "the wheel kept the ten cells selected: %r" % selected(grid))
        check(grid.getAccessibleAt(0, 9).getState().contains(pyatspi.STATE_FOCUSED), "the wheel kept cell 9 current")

        # Ctrl with the wheel zooms: cells twice as large, the same cell current.
        xdotool("click", "4")
        wait_for(lambda: cell_place(grid).y == first.y)
        xdotool("keydown", "--window", window, "ctrl", "click", "4", "keyup", "--window", window,
                "ctrl")
        wait_for(lambda: cell_place(grid).width == 2 * first.width)
        check(selected(grid) == ten, "the zoom kept the ten cells selected: %r" % selected(grid))
    finally:
        program.terminate()
        program.wait()
    finish("the grid was read over AT-SPI")


main()
