#!/usr/bin/env python3
"""Writes the committed seed inputs of the archive and blit fuzz targets (the BMP target starts from the
raster fixtures). Run from anywhere; the files are the same on every run."""
import os
import random
import struct

HERE = os.path.dirname(os.path.abspath(__file__))


def bmp(width, height, bits, table, rows, compression=0, core=False):
    """rows: the pixel array as stored (bottom-up), already padded or run-length encoded."""
    pixels = b"".join(rows)
    if core:
        header = struct.pack("<IHHHH", 12, width, height, 1, bits)
        colours = b"".join(struct.pack("<BBB", b, g, r) for (r, g, b) in table)
    else:
        header = struct.pack("<IiiHHIIiiII", 40, width, height, 1, bits, compression, len(pixels), 2835, 2835,
                             len(table), 0)
        colours = b"".join(struct.pack("<BBBB", b, g, r, 0) for (r, g, b) in table)
    offset = 14 + len(header) + len(colours)
    return b"BM" + struct.pack("<IHHI", offset + len(pixels), 0, 0, offset) + header + colours + pixels


def packed_rows(width, height, bits, value):
    stride = (width * bits + 31) // 32 * 4
    rows = []
    for y in range(height):
        row = bytearray(stride)
        for x in range(width):
            v = value(x, y) & ((1 << bits) - 1)
            bit = x * bits
            row[bit // 8] |= v << (8 - bits - bit % 8)
        rows.append(bytes(row))
    return rows


def rle8_rows(width, height, value):
    rows = []
    for y in range(height):
        row, x = bytearray(), 0
        while x < width:
            run = min(255, width - x)
            row += bytes([run, value(x, y)])
            x += run
        rows.append(bytes(row + b"\x00\x00"))
    rows[-1] = rows[-1][:-2] + b"\x00\x01"
    return rows


def archive(kind, count, attrs, sheet, signature="Varnsel_Stock"):
    return signature.encode() + kind.encode() + struct.pack("<i", count) + bytes(attrs) + sheet


def write(folder, name, data):
    os.makedirs(os.path.join(HERE, "corpus", folder), exist_ok=True)
    with open(os.path.join(HERE, "corpus", folder, name), "wb") as f:
        f.write(data)


def tile_pattern(x, y):
    return (x // 32 + y // 32 * 10 + (x ^ y)) // 3


def main():
    mono = [(0, 0, 0), (255, 255, 255)]
    sixteen = [(i * 16, 255 - i * 16, (i * 40) % 256) for i in range(16)]
    grey = [(i, i, i) for i in range(256)]
    attrs = [(i * 37 + 1) % 256 for i in range(20)]

    write("archive", "terrain_1bit.tia",
          archive("TTerrTiles", 10, attrs[:10], bmp(320, 32, 1, mono, packed_rows(320, 32, 1, tile_pattern))))
    write("archive", "items_4bit.tia",
          archive("TItemTiles", 7, attrs[:7], bmp(320, 32, 4, sixteen, packed_rows(320, 32, 4, tile_pattern))))
    write("archive", "terrain_rle8.tia",
          archive("TTerrTiles", 10, attrs[:10], bmp(320, 32, 8, grey, rle8_rows(320, 32, tile_pattern), 1)))
    write("archive", "lower_case_core_header.tia",
          archive("tterrtiles", 15, attrs[:15],
                  bmp(320, 64, 1, mono, packed_rows(320, 64, 1, tile_pattern), core=True), "varnsel_stock"))
    write("archive", "items_480_wide.tia",
          archive("TItemTiles", 3, attrs[:3], bmp(480, 32, 1, mono, packed_rows(480, 32, 1, tile_pattern))))
    write("archive", "no_tiles.tia", archive("TTerrTiles", 0, [], b""))
    write("archive", "cut_after_attributes.tia", archive("TItemTiles", 4, attrs[:4], b""))

    # The blit target reads sizes, depths, tables, pixels, a position and a key from the bytes in turn.
    rng = random.Random(13)
    for i, size in enumerate([0, 16, 64, 256, 512, 1024]):
        write("blit", "random_%d.bin" % i, bytes(rng.randrange(256) for _ in range(size)))


if __name__ == "__main__":
    main()
