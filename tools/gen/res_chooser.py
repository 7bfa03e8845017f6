#!/usr/bin/env python3
"""Writes the small pictures of the data-path chooser: drive bitmaps 1002-1006
(removable, fixed, remote, CD-ROM, RAM disk) and directory bitmaps 1010
(a subdirectory), 1011 (an open directory on the path) and 1012 (the current
directory). Pure blue is their transparent background.

Run as `res_chooser.py OUTDIR`; writes OUTDIR/chooser<ID>.bmp (8-bit BMP files).
"""
import os
import struct
import sys

COLOURS = {
    'B': (0, 0, 255),      # transparent key
    'k': (0, 0, 0),
    'w': (255, 255, 255),
    'g': (128, 128, 128),
    'l': (192, 192, 192),
    'y': (255, 255, 0),
    'Y': (128, 128, 0),
    'G': (0, 128, 0),
    'c': (0, 255, 255),
    'r': (255, 0, 0),
}
KEYS = list(COLOURS)

FLOPPY = """
BkkkkkkkkkkkkkkB
BkglllllllllllkB
BkglwwwwwwwwglkB
BkglwwwwwwwwglkB
BkglllllllllglkB
BkggggggggggggkB
BkgggkkkkkkgggkB
BkgggkwwkkkgggkB
BkgggkwwkkkgggkB
BkkkkkkkkkkkkkkB
"""

FIXED = """
BBBBBBBBBBBBBBBB
BBBBBBBBBBBBBBBB
BkkkkkkkkkkkkkkB
BklllllllllllllkB
BklllllllllllGlk
BkggggggggggggkB
BkkkkkkkkkkkkkkB
BBBBBBBBBBBBBBBB
BBBBBBBBBBBBBBBB
BBBBBBBBBBBBBBBB
"""

REMOTE = """
BkkkkkkkkkkkkkkB
BklllllllllllllkB
BklllllllllllGlk
BkkkkkkkkkkkkkkB
BBBBBBBkkBBBBBBB
BBBBBBBkkBBBBBBB
BkkkkkkkkkkkkkkB
BBBkBBBBBBBBkBBB
BBBkBBBBBBBBkBBB
BBkkkBBBBBBkkkBB
"""

CDROM = """
BBBBBkkkkkkBBBBB
BBBkkwwwwccckBBB
BBkwwwwwwwcccKBB
BkwwwwwkkwwwcckB
BkwwwwkBBkwwwwkB
BkwwwwkBBkwwwwkB
BkcwwwwkkwwwwwkB
BBkccwwwwwwwwkBB
BBBkcccwwwwkkBBB
BBBBBkkkkkkBBBBB
"""

RAM = """
BBBBBBBBBBBBBBBB
BkkkkkkkkkkkkkkB
BkGGGGGGGGGGGGkB
BkGkkGkkGkkGkGkB
BkGkkGkkGkkGkGkB
BkGGGGGGGGGGGGkB
BkkkkkkkkkkkkkkB
BBykykykykykykBB
BBBBBBBBBBBBBBBB
BBBBBBBBBBBBBBBB
"""

CLOSED = """
BBBBBBBBBBBBBBBB
BBkkkkkBBBBBBBBB
BkyyyyykBBBBBBBB
BkkkkkkkkkkkkkBB
BkyyyyyyyyyyykBB
BkyyyyyyyyyyykBB
BkyyyyyyyyyyykBB
BkyyyyyyyyyyykBB
BkyyyyyyyyyyykBB
BkkkkkkkkkkkkkBB
"""

OPEN = """
BBBBBBBBBBBBBBBB
BBkkkkkBBBBBBBBB
BkwwwwwkkkkkkBBB
BkwkkkkkkkkkkkkB
BkwkyyyyyyyyyykB
BkkyyyyyyyyyykBB
BkkyyyyyyyyyykBB
BkyyyyyyyyyykBBB
BkyyyyyyyyyykBBB
BkkkkkkkkkkkBBBB
"""

CURRENT = """
BBBBBBBBBBBBBBBB
BBkkkkkBBBBBBBBB
BkwwwwwkkkkkkBBB
BkwkkkkkkkkkkkkB
BkwkYYYYYYYYYYkB
BkkYYYYYYYYYYkBB
BkkYYYYYYYYYYkBB
BkYYYYYYYYYYkBBB
BkYYYYYYYYYYkBBB
BkkkkkkkkkkkBBBB
"""

PICTURES = {1002: FLOPPY, 1003: FIXED, 1004: REMOTE, 1005: CDROM, 1006: RAM,
            1010: CLOSED, 1011: OPEN, 1012: CURRENT}


def bmp(art):
    rows = art.strip('\n').split('\n')
    w = 16
    rows = [r[:w].ljust(w, 'B') for r in rows]
    h = len(rows)
    table = b''.join(struct.pack('<BBBB', b, g, r, 0) for r, g, b in COLOURS.values())
    stride = (w + 3) // 4 * 4
    pixels = b''
    for row in reversed(rows):  # bottom-up
        line = bytes(KEYS.index(c) if c in COLOURS else KEYS.index('k') for c in row)
        pixels += line + bytes(stride - w)
    header = struct.pack('<IiiHHIIiiII', 40, w, h, 1, 8, 0, len(pixels), 0, 0, len(COLOURS), 0)
    offset = 14 + len(header) + len(table)
    return struct.pack('<2sIHHI', b'BM', offset + len(pixels), 0, 0, offset) + header + table + pixels


def main():
    if len(sys.argv) != 2:
        sys.exit('usage: res_chooser.py OUTDIR')
    out = sys.argv[1]
    os.makedirs(out, exist_ok=True)
    for pid, art in PICTURES.items():
        path = os.path.join(out, 'chooser%d.bmp' % pid)
        with open(path + '.tmp', 'wb') as f:
            f.write(bmp(art))
        os.replace(path + '.tmp', path)


if __name__ == '__main__':
    main()
