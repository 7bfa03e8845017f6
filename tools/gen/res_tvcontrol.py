#!/usr/bin/env python3
"""Writes the pictures of the media control strip: the background "TVCtrl"
(160 x 48, a trough for the meter at (1, 35)), the play, pause and rewind
buttons (52 x 32) in their up, pressed, greyed and greyed-pressed looks, and
the meter "TVMeter" (158 x 10). The pixels are indices of the application
palette (res_palette.py), in its colour cube, and the colour table is that
palette, as every bitmap resource of the program has it.

Run as `res_tvcontrol.py OUTDIR`; writes OUTDIR/<name>.bmp (8-bit BMP files).
"""
import os
import struct
import sys

from res_palette import palette

PALETTE = [
    (0, 0, 0), (51, 51, 51), (102, 102, 102), (153, 153, 153), (204, 204, 204), (255, 255, 255),
    (0, 153, 0), (0, 102, 0), (204, 0, 0), (153, 0, 0), (0, 102, 204), (0, 51, 153),
    (0, 204, 0), (255, 255, 0), (102, 102, 102),
]
BLACK, DARK, MID, GREY, LIGHT, WHITE, GREEN, DKGREEN, RED, DKRED, BLUE, DKBLUE, METER, YELLOW, DIM = range(15)

BUTTON_W, BUTTON_H = 52, 32


def cube_index(rgb):
    """The application palette's index of a colour of its 6 x 6 x 6 cube."""
    r, g, b = (v // 51 for v in rgb)
    return 10 + r * 36 + g * 6 + b


class Picture:
    def __init__(self, w, h, fill):
        self.w, self.h = w, h
        self.px = [[fill] * w for _ in range(h)]

    def rect(self, x0, y0, x1, y1, c):
        for y in range(max(0, y0), min(self.h, y1)):
            for x in range(max(0, x0), min(self.w, x1)):
                self.px[y][x] = c

    def bevel(self, raised):
        hi, lo = (WHITE, MID) if raised else (MID, WHITE)
        self.rect(0, 0, self.w, 1, hi)
        self.rect(0, 0, 1, self.h, hi)
        self.rect(0, self.h - 1, self.w, self.h, lo)
        self.rect(self.w - 1, 0, self.w, self.h, lo)

    def triangle(self, x, y, w, h, c, left=False):
        # A triangle pointing right (or left) in the box (x, y, w, h).
        for row in range(h):
            half = min(row, h - 1 - row)
            span = half * 2 * w // h + 1
            for k in range(min(span, w)):
                self.px[y + row][x + (w - 1 - k if left else k)] = c

    def bmp(self):
        colours = palette()
        table = b''.join(struct.pack('<BBBB', b, g, r, 0) for r, g, b in colours)
        stride = (self.w + 3) // 4 * 4
        pixels = b''.join(bytes(cube_index(PALETTE[c]) for c in row) + bytes(stride - self.w)
                          for row in reversed(self.px))
        header = struct.pack('<IiiHHIIiiII', 40, self.w, self.h, 1, 8, 0, len(pixels), 0, 0, len(colours), 0)
        offset = 14 + len(header) + len(table)
        return struct.pack('<2sIHHI', b'BM', offset + len(pixels), 0, 0, offset) + header + table + pixels


def button(symbol, pressed, greyed):
    face = GREY if pressed else LIGHT
    p = Picture(BUTTON_W, BUTTON_H, face)
    p.bevel(not pressed)
    d = 1 if pressed else 0
    colours = {'play': (GREEN, DKGREEN), 'pause': (BLUE, DKBLUE), 'rewind': (RED, DKRED)}[symbol]
    ink = DIM if greyed else colours[1 if pressed else 0]
    if symbol == 'play':
        p.triangle(19 + d, 7 + d, 16, 18, ink)
    elif symbol == 'pause':
        p.rect(18 + d, 8 + d, 23 + d, 24 + d, ink)
        p.rect(29 + d, 8 + d, 34 + d, 24 + d, ink)
    else:
        p.rect(12 + d, 8 + d, 15 + d, 24 + d, ink)
        p.triangle(15 + d, 8 + d, 12, 16, ink, left=True)
        p.triangle(27 + d, 8 + d, 12, 16, ink, left=True)
    return p


def pictures():
    out = {}
    for symbol, prefix in (('play', 'TVPly'), ('rewind', 'TVRew')):
        out[prefix + 'Out'] = button(symbol, False, False)
        out[prefix + 'In'] = button(symbol, True, False)
        out[prefix + 'Gr'] = button(symbol, False, True)
        out[prefix + 'GrI'] = button(symbol, True, True)
    out['TVPseOut'] = button('pause', False, False)
    out['TVPseIn'] = button('pause', True, False)
    back = Picture(160, 48, DARK)
    back.bevel(True)
    back.rect(1, 35, 159, 45, BLACK)
    out['TVCtrl'] = back
    meter = Picture(158, 10, METER)
    meter.rect(0, 0, 158, 2, YELLOW)
    for x in range(9, 158, 10):
        meter.rect(x, 0, x + 1, 10, DKGREEN)
    out['TVMeter'] = meter
    return out


def main():
    if len(sys.argv) != 2:
        sys.exit('usage: res_tvcontrol.py OUTDIR')
    out = sys.argv[1]
    os.makedirs(out, exist_ok=True)
    for name, picture in pictures().items():
        path = os.path.join(out, name + '.bmp')
        with open(path + '.tmp', 'wb') as f:
            f.write(picture.bmp())
        os.replace(path + '.tmp', path)


if __name__ == '__main__':
    main()
