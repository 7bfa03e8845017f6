#!/usr/bin/env python3
"""Writes the dimming pattern of display panels as bitmap resource
IDB_DITHER_PATTERN.

Run as `res_dither.py OUTDIR`; writes OUTDIR/dither.bmp, an 8 x 8 8-bit
bitmap in the application palette: a checkerboard of black (index 10, the
colour cube's black) and the title's transparent index 255, so that a panel
tiled with it shows through every other pixel.
"""
import sys

import res_palette

SIZE = 8
BLACK = 10
CLEAR = 255


def pixel(x, y):
    return BLACK if (x + y) % 2 == 0 else CLEAR


def main():
    if len(sys.argv) != 2:
        sys.exit('usage: res_dither.py OUTDIR')
    res_palette.write_resource(sys.argv[1], 'dither.bmp', res_palette.bitmap8(SIZE, SIZE, pixel))


if __name__ == '__main__':
    main()
