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


def bitmap_bytes():
    table = b''.join(struct.pack('<BBBB', b, g, r, 0) for r, g, b in palette())
    pixels = bytes([0, 0, 0, 0])  # one pixel, row padded to 4 bytes
    header = struct.pack('<IiiHHIIiiII', 40, 1, 1, 1, 8, 0, len(pixels), 0, 0, 256, 256)
    offset = 14 + len(header) + len(table)
    size = offset + len(pixels)
    file_header = struct.pack('<2sIHHI', b'BM', size, 0, 0, offset)
    return file_header + header + table + pixels


def main():
    if len(sys.argv) != 2:
        sys.exit('usage: res_palette.py OUTDIR')
    out = sys.argv[1]
    os.makedirs(out, exist_ok=True)
    data = bitmap_bytes()
    path = os.path.join(out, 'palette1907.bmp')
    tmp = path + '.tmp'
    with open(tmp, 'wb') as f:
        f.write(data)
    os.replace(tmp, path)


if __name__ == '__main__':
    main()
