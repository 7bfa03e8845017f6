#!/usr/bin/env python3
"""Writes the title's application palette as bitmap resource 1907.

Run as `res_palette.py OUTDIR`; writes OUTDIR/palette1907.bmp, a 1 x 1
8-bit bitmap whose 256-entry colour table is the application palette: the
display's ten static colours at each end and 236 title colours between them
(a 6 x 6 x 6 colour cube followed by 20 greys).
"""
import os
import struct
import sys

STATIC_LOW = [(0, 0, 0), (128, 0, 0), (0, 128, 0), (128, 128, 0), (0, 0, 128),
              (128, 0, 128), (0, 128, 128), (192, 192, 192), (192, 220, 192), (166, 202, 240)]
STATIC_HIGH = [(255, 251, 240), (160, 160, 164), (128, 128, 128), (255, 0, 0), (0, 255, 0),
               (255, 255, 0), (0, 0, 255), (255, 0, 255), (0, 255, 255), (255, 255, 255)]


def title_colours():
    levels = [0, 51, 102, 153, 204, 255]
    cube = [(r, g, b) for r in levels for g in levels for b in levels]
    greys = [(v, v, v) for v in (8 + 12 * i for i in range(20))]
    colours = cube + greys
    assert len(colours) == 236
    return colours


def palette():
    return STATIC_LOW + title_colours() + STATIC_HIGH


def bitmap8(width, height, pixel):
    """An 8-bit bitmap file in the palette's colours; pixel(x, y) gives the
    index of each pixel, rows top first."""
    table = b''.join(struct.pack('<BBBB', b, g, r, 0) for r, g, b in palette())
    pad = bytes((4 - width % 4) % 4)
    rows = [bytes(pixel(x, y) for x in range(width)) + pad for y in range(height - 1, -1, -1)]  # bottom-up
    pixels = b''.join(rows)
    header = struct.pack('<IiiHHIIiiII', 40, width, height, 1, 8, 0, len(pixels), 0, 0, 256, 256)
    offset = 14 + len(header) + len(table)
    file_header = struct.pack('<2sIHHI', b'BM', offset + len(pixels), 0, 0, offset)
    return file_header + header + table + pixels


def bitmap_bytes():
    return bitmap8(1, 1, lambda x, y: 0)


def write_resource(out, name, data):
    """Writes the file into the output folder whole (through a temporary)."""
    os.makedirs(out, exist_ok=True)
    path = os.path.join(out, name)
    tmp = path + '.tmp'
    with open(tmp, 'wb') as f:
        f.write(data)
    os.replace(tmp, path)


def main():
    if len(sys.argv) != 2:
        sys.exit('usage: res_palette.py OUTDIR')
    write_resource(sys.argv[1], 'palette1907.bmp', bitmap_bytes())


if __name__ == '__main__':
    main()
