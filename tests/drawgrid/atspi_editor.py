#!/usr/bin/python3
"""Reads the editor's grid over the accessibility bus, as a screen reader would, while xdotool moves the
current tile with the arrow keys, ticks a flag with its key and turns the wheel: each move is a focus event
that names the tile and its flags. Usage: atspi_editor.py MOSVANE TIA (under xserver.sh and a session bus)."""
import os
import struct
import subprocess
import sys
import tempfile

import pyatspi

from atspi_reader import (cell_place, check, find_table, finish, focused_names, last_focused, listen,
                          move_over, selected, wait_for, window_of, xdotool)

PASS, TARGET = "可以通過", "它是堆放箱子的目的點"
# The flags tia sets on the archive, by tile.
FLAGS = {1: [PASS], 2: [TARGET], 3: [PASS, TARGET], 11: [PASS], 13: [PASS, TARGET], 19: [TARGET]}


def name(n, flags=None):
    """the name a tile's cell has: its number and its flags' captions, as its tooltip says"""
    flags = FLAGS.get(n, []) if flags is None else flags
    return "編號 %d" % n + (": " + "、".join(flags) if flags else "")


def write_sheet(path, rows):
    """a 24-bit BMP of rows of ten 32 x 32 tiles, each in a colour of its own"""
    width, height = 320, 32 * rows
    pixels = bytearray()
    for y in reversed(range(height)):
        for x in range(width):
            n = y // 32 * 10 + x // 32
            pixels += bytes((n * 40 % 256, n * 90 % 256, n * 20 % 256))
    header = struct.pack("<2sIHHI", b"BM", 54 + len(pixels), 0, 0, 54)
    info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, 24, 0, len(pixels), 2835, 2835, 0, 0)
    with open(path, "wb") as out:
        out.write(header + info + pixels)


def main():
    mosvane, tia = sys.argv[1], sys.argv[2]
    work = tempfile.mkdtemp(prefix="korrabin-atspi-")
    sheet, archive = os.path.join(work, "sheet.bmp"), os.path.join(work, "LEVEL.TIA")
    write_sheet(sheet, 3)
    subprocess.run([tia, "pack", "--kind", "terrain", sheet, "-o", archive], check=True, capture_output=True)
    for flag, word in ((PASS, "pass"), (TARGET, "target")):
        tiles = ",".join(str(n) for n, flags in sorted(FLAGS.items()) if flag in flags)
        subprocess.run([tia, "flags", archive, "--set", tiles + ":" + word], check=True, capture_output=True)

    # Settings of its own, in the source language.
    env = dict(os.environ, QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1", XDG_CONFIG_HOME=work, LANGUAGE="zh_TW")
    program = subprocess.Popen([mosvane, archive], env=env)
    try:
        listen()
        table = wait_for(lambda: find_table("Korrabin圖庫編輯工具"))
        grid = table.queryTable()
        check((grid.nRows, grid.nColumns) == (10, 10), "rows and columns: %r" % ((grid.nRows, grid.nColumns),))
        for n in (0, 1, 2, 3, 13, 29):
            cell = grid.getAccessibleAt(n // 10, n % 10)
            check(cell.name == name(n), "name of tile %d: %r" % (n, cell.name))
        check(grid.getAccessibleAt(3, 0).name == "", "a cell without a tile has no name")

        window = wait_for(lambda: window_of("^Korrabin圖庫編輯工具 - "))
        xdotool("windowactivate", "--sync", window)
        wait_for(lambda: last_focused() == name(0))

        # Each move of the current tile is heard once, with the tile's flags.
        heard = len(focused_names())
        for key, n in (("Right", 1), ("Right", 2), ("Right", 3), ("Down", 13), ("Left", 12), ("Up", 2)):
            xdotool("key", key)
            wait_for(lambda: last_focused() == name(n))
        check(focused_names()[heard:] == [name(n) for n in (1, 2, 3, 13, 12, 2)],
              "the moves were heard as %r" % focused_names()[heard:])

        # A flag's key on the current tile: its cell names the tick at once, and the next visit says so.
        xdotool("key", "Down", "Right")
        wait_for(lambda: last_focused() == name(13))
        xdotool("key", "1")
        wait_for(lambda: grid.getAccessibleAt(1, 3).name == name(13, [TARGET]))
        xdotool("key", "Left", "Right")
        wait_for(lambda: last_focused() == name(13, [TARGET]))

        # Ten tiles selected, and a notch of the wheel: the view scrolls, the ten stay selected, the last
        # current, and the reader is told of no move.
        xdotool("key", "Home", "shift+End")
        ten = list(range(10, 20))
        wait_for(lambda: selected(grid) == ten and last_focused() == name(19))
        check(grid.getAccessibleAt(1, 9).getState().contains(pyatspi.STATE_FOCUSED), "tile 19 is current")
        first = cell_place(grid)
        heard = len(focused_names())
        move_over(window, 0.5, 0.4)
        xdotool("click", "5")
        wait_for(lambda: cell_place(grid).y < first.y)
        check(selected(grid) == ten, "the wheel kept the ten tiles selected: %r" % selected(grid))
        check(grid.getAccessibleAt(1, 9).getState().contains(pyatspi.STATE_FOCUSED), "the wheel kept tile 19 current")
        # The scroll was answered after any focus event the wheel could have sent, so one would be here.
        check(focused_names()[heard:] == [], "the wheel was heard as %r" % focused_names()[heard:])

        # Undo takes the tick back, so Ctrl+Q asks nothing; the program leaves cleanly (under the sanitizers
        # too, whose reports would change its status).
        xdotool("key", "ctrl+z", "ctrl+q")
        check(program.wait(timeout=30) == 0, "the program left with %r" % program.returncode)
    finally:
        if program.poll() is None:
            program.terminate()
            program.wait()
    finish("the editor's grid was read over AT-SPI")


main()
