#!/usr/bin/env python3
"""Writes the committed seed inputs of the archive, blit and png fuzz targets (the BMP target starts from the
raster fixtures). Run from anywhere; the files are the same on every run."""
import os
import random
import struct
import zlib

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


def png_chunk(kind, data):
    return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))


ADAM7 = [(0, 0, 8, 8), (4, 0, 8, 8), (0, 4, 4, 8), (2, 0, 4, 4), (0, 2, 2, 4), (1, 0, 2, 2), (0, 1, 1, 2)]


def png(width, height, depth, colour, sample, interlaced=False, plte=None, trns=None, extra=b""):
    """sample(x, y, s): sample s of the pixel; rows are packed MSB first, filter type 0."""
    channels = {0: 1, 2: 3, 3: 1, 4: 2, 6: 4}[colour]
    passes = ADAM7 if interlaced else [(0, 0, 1, 1)]
    raw = bytearray()
    for x0, y0, dx, dy in passes:
        xs = range(x0, width, dx)
        if not xs:
            continue
        for y in range(y0, height, dy):
            bits, acc, row = 0, 0, bytearray([0])
            for x in xs:
                for s in range(channels):
                    v = sample(x, y, s) & ((1 << depth) - 1)
                    if depth == 16:
                        row += struct.pack(">H", v)
                        continue
                    acc, bits = (acc << depth) | v, bits + depth
                    if bits == 8:
                        row.append(acc)
                        acc, bits = 0, 0
            if bits:
                row.append(acc << (8 - bits))
            raw += row
    out = b"\x89PNG\r\n\x1a\n" + png_chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, depth, colour, 0, 0,
                                                                   int(interlaced)))
    out += extra
    if plte:
        out += png_chunk(b"PLTE", b"".join(bytes(c) for c in plte))
    if trns:
        out += png_chunk(b"tRNS", trns)
    return out + png_chunk(b"IDAT", zlib.compress(bytes(raw), 9)) + png_chunk(b"IEND", b"")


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

    # PNG sheets of every colour type, some interlaced, with alpha, keys and ancillary chunks.
    def pattern(x, y, s):
        return x * 7 + y * 3 + s * 5

    phys = png_chunk(b"pHYs", struct.pack(">IIB", 2835, 2835, 1))
    write("png", "palette_2bit_interlaced.png",
          png(13, 9, 2, 3, pattern, True, [(255, 0, 0), (0, 255, 0), (0, 0, 255), (9, 9, 9)], b"\x00\x80"))
    write("png", "palette_8bit.png", png(32, 4, 8, 3, lambda x, y, s: x * 8 + y, plte=sixteen * 8, extra=phys))
    write("png", "grey_1bit.png", png(17, 5, 1, 0, pattern, extra=png_chunk(b"tEXt", b"Title\x00sheet")))
    write("png", "grey_16bit_key.png", png(9, 7, 16, 0, lambda x, y, s: x * 4099 + y * 257, trns=b"\x10\x03"))
    write("png", "grey_alpha_8bit.png", png(11, 6, 8, 4, pattern, True))
    write("png", "rgb_8bit.png", png(10, 10, 8, 2, pattern, extra=png_chunk(b"gAMA", struct.pack(">I", 45455))))
    write("png", "rgb_16bit_interlaced.png", png(9, 9, 16, 2, lambda x, y, s: x * 4099 + y * 257 + s, True))
    write("png", "rgba_8bit.png", png(8, 8, 8, 6, pattern))
    # A text chunk with a wrong checksum before the image data: refused.
    bad_text = bytearray(png_chunk(b"tEXt", b"Title\x00sheet"))
    bad_text[-1] ^= 1
    write("png", "bad_text_crc.png", png(17, 5, 1, 0, pattern, extra=bytes(bad_text)))

    # The blit target reads sizes, depths, tables, pixels, a position and a key from the bytes in turn.
    rng = random.Random(13)
    for i, size in enumerate([0, 16, 64, 256, 512, 1024]):
        write("blit", "random_%d.bin" % i, bytes(rng.randrange(256) for _ in range(size)))

    # The flag-file target: a first byte for the format (bit 0: CSV) and the kind (bit 1: items), then the text.
    flag_files = {
        "terrain.csv": (1, "tile,pass,target,byte\n0,1,0,1\n1,0,1,2\n2,1,1,131\n"),
        "items_no_byte.csv": (3, "tile,push,box\r\n5,1,1\r\n7,0,0\r\n"),
        "wrong_kind.csv": (1, "tile,push,box,byte\n0,1,0,1\n"),
        "terrain.json": (0, '[{"tile": 0, "pass": true, "target": false, "byte": 1}, {"tile": 9, "target": true}]'),
        "items.json": (2, '[{"tile": 3, "push": false, "box": true, "byte": 6}]'),
        "nested.json": (0, '[{"tile": [[[[[[[[[[1]]]]]]]]]]}]'),
        "mismatch.json": (0, '[{"tile": 1, "pass": false, "byte": 1}, {"tile": 1}]'),
    }
    for name, (head, text) in flag_files.items():
        write("flagfile", name, bytes([head]) + text.encode())


if __name__ == "__main__":
    main()
