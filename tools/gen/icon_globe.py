#!/usr/bin/env python3
"""Draws the program's icon: the globe of the start-up splash picture, in
the same colours, on a transparent ground.

Run as `icon_globe.py SIZE OUT.png`; writes a SIZE x SIZE RGBA PNG, each
pixel the mean of 3 x 3 samples so that the rim and the lines are smooth.
"""
import os
import struct
import sys
import zlib

import res_palette
import res_splash

SAMPLES = 3


def rgba_rows(size):
    colours = res_palette.title_colours()
    # The rim (1.08 radii squared) fills the icon but for a pixel's margin.
    radius = (size / 2 - 1) / 1.04
    rows = []
    for y in range(size):
        row = bytearray()
        for x in range(size):
            r = g = b = covered = 0
            for sy in range(SAMPLES):
                for sx in range(SAMPLES):
                    dx = (x + (sx + 0.5) / SAMPLES - size / 2) / radius
                    dy = (y + (sy + 0.5) / SAMPLES - size / 2) / radius
                    index = res_splash.globe(dx, dy)
                    if index is None:
                        continue
                    cr, cg, cb = colours[index - 10]
                    r, g, b, covered = r + cr, g + cg, b + cb, covered + 1
            if covered:
                row += bytes((r // covered, g // covered, b // covered, 255 * covered // SAMPLES ** 2))
            else:
                row += bytes(4)
        rows.append(bytes(row))
    return rows


def png(size, rows):
    def chunk(kind, data):
        return struct.pack('>I', len(data)) + kind + data + struct.pack('>I', zlib.crc32(kind + data))
    header = struct.pack('>IIBBBBB', size, size, 8, 6, 0, 0, 0)
    pixels = b''.join(b'\0' + row for row in rows)
    return b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', header) + chunk(b'IDAT', zlib.compress(pixels, 9)) + \
        chunk(b'IEND', b'')


def main():
    if len(sys.argv) != 3:
        sys.exit('usage: icon_globe.py SIZE OUT.png')
    size = int(sys.argv[1])
    out = sys.argv[2]
    os.makedirs(os.path.dirname(os.path.abspath(out)), exist_ok=True)
    with open(out + '.tmp', 'wb') as f:
        f.write(png(size, rgba_rows(size)))
    os.replace(out + '.tmp', out)


if __name__ == '__main__':
    main()
