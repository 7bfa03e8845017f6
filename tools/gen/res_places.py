#!/usr/bin/env python3
"""Writes the places switch's sounds as wave resources: "nsplac1s", a short
rising sweep played when the switch turns to a side of a place, and
"nsplac2s", the falling sweep played when it turns back (16-bit mono PCM,
22050 Hz, a fifth of a second each); and its five position pictures as
bitmap resources "plswitch0" to "plswitch4": a track with three labelled
stops (P, L, F) and the knob at the position's place along it.

Run as `res_places.py OUTDIR`; writes OUTDIR/nsplac1s.wav, nsplac2s.wav
and plswitch0.bmp to plswitch4.bmp.
"""
import math
import os
import struct
import sys
import wave

import res_palette

RATE = 22050


def sweep(start, end):
    count = RATE // 5
    phase = 0.0
    frames = bytearray()
    for i in range(count):
        t = i / count
        phase += 2 * math.pi * (start + (end - start) * t) / RATE
        frames += struct.pack('<h', int(9000 * (1 - t) * math.sin(phase)))
    return bytes(frames)


def write(path, frames):
    with wave.open(path, 'wb') as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(RATE)
        w.writeframes(frames)


SWITCH_WIDTH, SWITCH_HEIGHT = 120, 40
GLYPHS = {
    'P': ["#### ", "#   #", "#   #", "#### ", "#    ", "#    ", "#    "],
    'L': ["#    ", "#    ", "#    ", "#    ", "#    ", "#    ", "#####"],
    'F': ["#####", "#    ", "#    ", "#### ", "#    ", "#    ", "#    "],
}


def cube(r, g, b):
    """The application palette's index of a colour of its 6 x 6 x 6 cube."""
    return 10 + r * 36 + g * 6 + b


def switch_picture(position):
    """The pixels of the switch at a position (0..4), rows top first."""
    w, h = SWITCH_WIDTH, SWITCH_HEIGHT
    pixels = [[cube(1, 1, 1)] * w for _ in range(h)]

    def fill(left, top, right, bottom, index):
        for y in range(max(top, 0), min(bottom, h)):
            for x in range(max(left, 0), min(right, w)):
                pixels[y][x] = index

    def circle(cx, cy, radius, index):
        for y in range(-radius, radius + 1):
            for x in range(-radius, radius + 1):
                if x * x + y * y <= radius * radius:
                    fill(cx + x, cy + y, cx + x + 1, cy + y + 1, index)

    def text(x, y, letter, scale, index):
        for row, line in enumerate(GLYPHS[letter]):
            for col, c in enumerate(line):
                if c == '#':
                    fill(x + col * scale, y + row * scale, x + (col + 1) * scale, y + (row + 1) * scale, index)

    white = cube(5, 5, 5)
    for left, top, right, bottom in ((0, 0, w, 2), (0, h - 2, w, h), (0, 0, 2, h), (w - 2, 0, w, h)):
        fill(left, top, right, bottom, white)
    fill(14, 24, w - 14, 30, cube(3, 3, 3))
    for stop, letter in enumerate('PLF'):
        x = 14 + stop * (w - 28) // 2
        circle(x, 27, 4, cube(4, 4, 4))
        text(x - 5, 4, letter, 2, cube(5, 5, 0) if position == stop * 2 else cube(3, 3, 3))
    knob = 14 + position * (w - 28) // 4
    circle(knob, 27, 8, cube(5, 1, 0) if position % 2 == 0 else cube(4, 3, 0))
    return pixels


def ping():
    """A fifth of a second of 1320 Hz with its octave, dying away fast."""
    count = RATE // 5
    frames = bytearray()
    for i in range(count):
        t = i / RATE
        level = 11000 * math.exp(-18 * i / count)
        frames += struct.pack('<h', int(level * (0.7 * math.sin(2 * math.pi * 1320 * t) +
                                                 0.3 * math.sin(2 * math.pi * 2640 * t))))
    return bytes(frames)


CITY_WIDTH, CITY_HEIGHT = 120, 40
CITY_GLYPHS = {
    'C': [" ####", "#    ", "#    ", "#    ", "#    ", "#    ", " ####"],
    'I': ["#####", "  #  ", "  #  ", "  #  ", "  #  ", "  #  ", "#####"],
    'T': ["#####", "  #  ", "  #  ", "  #  ", "  #  ", "  #  ", "  #  "],
    'Y': ["#   #", "#   #", " # # ", "  #  ", "  #  ", "  #  ", "  #  "],
}


def city_picture(down):
    """The city button: raised (up) or pressed in (down), rows top first."""
    w, h = CITY_WIDTH, CITY_HEIGHT
    face = cube(1, 3, 1) if not down else cube(0, 2, 0)
    pixels = [[face] * w for _ in range(h)]

    def fill(left, top, right, bottom, index):
        for y in range(max(top, 0), min(bottom, h)):
            for x in range(max(left, 0), min(right, w)):
                pixels[y][x] = index

    light, dark = (cube(4, 5, 4), cube(0, 1, 0)) if not down else (cube(0, 1, 0), cube(4, 5, 4))
    fill(0, 0, w, 2, light)
    fill(0, 0, 2, h, light)
    fill(0, h - 2, w, h, dark)
    fill(w - 2, 0, w, h, dark)
    shift = 1 if down else 0
    # Three towers of a skyline at the left.
    for left, top in ((8, 14), (16, 8), (24, 18)):
        fill(left + shift, top + shift, left + 7 + shift, 34 + shift, cube(5, 5, 3))
    for i, letter in enumerate('CITY'):
        for row, line in enumerate(CITY_GLYPHS[letter]):
            for col, c in enumerate(line):
                if c == '#':
                    x = 40 + i * 14 + col * 2 + shift
                    y = 13 + row * 2 + shift
                    fill(x, y, x + 2, y + 2, cube(5, 5, 5))
    # The arrow: down into the city while up, up out of it while pressed.
    for r in range(5):
        y = (24 - r if not down else 14 + r) + shift
        fill(100 - r + shift, y, 101 + r + shift, y + 1, cube(5, 4, 0))
    stem = (12, 20) if not down else (19, 27)
    fill(99 + shift, stem[0] + shift, 102 + shift, stem[1] + shift, cube(5, 4, 0))
    return pixels


def main():
    out = sys.argv[1]
    os.makedirs(out, exist_ok=True)
    write(os.path.join(out, 'nsplac1s.wav'), sweep(440, 880))
    write(os.path.join(out, 'nsplac2s.wav'), sweep(880, 440))
    write(os.path.join(out, 'nsping1s.wav'), ping())
    for name, down in (('cityup', False), ('citydown', True)):
        pixels = city_picture(down)
        res_palette.write_resource(out, name + '.bmp',
                                   res_palette.bitmap8(CITY_WIDTH, CITY_HEIGHT, lambda x, y, p=pixels: p[y][x]))
    for position in range(5):
        pixels = switch_picture(position)
        res_palette.write_resource(out, 'plswitch%d.bmp' % position,
                                   res_palette.bitmap8(SWITCH_WIDTH, SWITCH_HEIGHT, lambda x, y: pixels[y][x]))


if __name__ == '__main__':
    main()
