"""Reads the BMP files bmp_write_samples wrote with PIL and compares every pixel with ours.

  check_written.py OUTDIR
"""
import os
import struct
import sys

from PIL import Image


def stored(pixels, bits):
    # PIL widens 5- and 6-bit channels by scaling, we by repeating the top bits: compare what the file
    # stores, which both keep in the top bits.
    return [tuple(v >> (8 - b) for v, b in zip(p, bits)) for p in pixels]


def main(folder):
    failures = 0
    checked = 0
    for line in open(os.path.join(folder, 'manifest.txt')):
        name, width, height, rb, gb, bb, header = line.split()
        width, height, bits, header = int(width), int(height), (int(rb), int(gb), int(bb)), int(header)
        path = os.path.join(folder, name)
        data = open(path, 'rb').read()
        ours = open(path + '.rgb', 'rb').read()
        ours = [tuple(ours[i:i + 3]) for i in range(0, len(ours), 3)]
        problems = []
        if struct.unpack_from('<I', data, 14)[0] != header:
            problems.append('header size %d, wanted %d' % (struct.unpack_from('<I', data, 14)[0], header))
        image = Image.open(path)
        if image.size != (width, height):
            problems.append('PIL sees %s, we %s' % (image.size, (width, height)))
        else:
            theirs = list(image.convert('RGB').getdata())
            if bits != (8, 8, 8):
                theirs, ours = stored(theirs, bits), stored(ours, bits)
            for i, (a, b) in enumerate(zip(theirs, ours)):
                if a != b:
                    problems.append('pixel %d, %d: PIL %s, ours %s' % (i % width, i // width, a, b))
                    break
        print('%-16s %-4s %s' % (name, image.mode, '; '.join(problems) or 'same pixels'))
        failures += bool(problems)
        checked += 1
    print('%d files, %d differ' % (checked, failures))
    return 1 if failures or checked == 0 else 0


if __name__ == '__main__':
    sys.exit(main(sys.argv[1]))
