#!/usr/bin/env python3
"""Writes the sender's mark of a postcard being read as bitmap resource
IDB_POSTCARD_OTTER: an otter's head beside a signature flourish.

Run as `res_postcard.py OUTDIR`; writes OUTDIR/postcard_otter.bmp, a
120 x 48 8-bit bitmap in the application palette: a white label with a
thin frame, as it is drawn opaque.
"""
import math
import sys

import res_palette

WIDTH, HEIGHT = 120, 48


def cube(r, g, b):
    """The application palette's index of a colour of its 6 x 6 x 6 cube."""
    return 10 + r * 36 + g * 6 + b


FUR = cube(3, 2, 1)
FACE = cube(4, 3, 2)
INK = cube(0, 0, 2)
BLACK = cube(0, 0, 0)
WHITE = cube(5, 5, 5)
FRAME = cube(3, 3, 4)


def inside(x, y, cx, cy, r):
    return (x - cx) ** 2 + (y - cy) ** 2 <= r * r


def pixel(x, y):
    if x == 0 or y == 0 or x == WIDTH - 1 or y == HEIGHT - 1:
        return FRAME
    # The head: eyes and nose, a paler muzzle, the fur and the ears.
    if inside(x, y, 17, 21, 2) or inside(x, y, 31, 21, 2) or inside(x, y, 24, 28, 3):
        return BLACK
    if inside(x, y, 24, 32, 8):
        return FACE
    if inside(x, y, 24, 26, 16) or inside(x, y, 10, 12, 5) or inside(x, y, 38, 12, 5):
        return FUR
    # The flourish: a wave that dies away, two pixels thick.
    if 48 <= x < WIDTH - 4:
        t = (x - 48) / (WIDTH - 52)
        wave = 24 + (1 - t) * 14 * math.sin(t * 5 * math.pi)
        if abs(y - wave) <= 1.2:
            return INK
    if 52 <= x < WIDTH - 8 and 40 <= y <= 41:
        return INK
    return WHITE


def main():
    if len(sys.argv) != 2:
        sys.exit('usage: res_postcard.py OUTDIR')
    res_palette.write_resource(sys.argv[1], 'postcard_otter.bmp', res_palette.bitmap8(WIDTH, HEIGHT, pixel))


if __name__ == '__main__':
    main()
