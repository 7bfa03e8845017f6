#!/usr/bin/env python3
"""Writes the start-up splash picture as bitmap resource 1908.

Run as `res_splash.py OUTDIR`; writes OUTDIR/splash1908.bmp, a 320 x 200
8-bit bitmap drawn in the application palette's colours (indexes 10-245: a
6 x 6 x 6 colour cube, index 10 + 36r + 6g + b): a globe with its lines of
latitude and longitude on a night-blue ground with a gold frame.
"""
import math
import os
import struct
import sys

import res_palette

WIDTH, HEIGHT = 320, 200


def cube(r, g, b):
    return 10 + 36 * r + 6 * g + b


def globe(dx, dy):
    """The globe's colour at (dx, dy), measured in its radius from its
    centre; None beyond its rim. The program's icons draw it too."""
    d = dx * dx + dy * dy
    if d <= 1.0:
        z = math.sqrt(1.0 - d)
        lat = math.degrees(math.asin(-dy))
        lon = math.degrees(math.atan2(dx, z))
        if abs(lat % 20) < 1.2 or abs(lon % 30) < 1.4:
            return cube(5, 5, 5)
        # Land where a few smooth bumps rise above the sea.
        land = math.sin(math.radians(lon * 2.0 + 30)) * math.cos(math.radians(lat * 3.0)) + \
            0.6 * math.sin(math.radians(lat * 5.0 - lon))
        shade = 2 + int(3 * z)
        if land > 0.55:
            return cube(0, min(5, shade), 0)
        return cube(0, 1, min(5, shade))
    if d <= 1.08:
        return cube(1, 2, 5)
    return None


def pixel(x, y):
    # Frame.
    if x < 4 or y < 4 or x >= WIDTH - 4 or y >= HEIGHT - 4:
        return cube(5, 4, 0)
    cx, cy, radius = WIDTH / 2, HEIGHT / 2 - 6, 70
    colour = globe((x + 0.5 - cx) / radius, (y + 0.5 - cy) / radius)
    if colour is not None:
        return colour
    # A band under the globe for the title's name.
    if HEIGHT - 34 <= y < HEIGHT - 14 and 40 <= x < WIDTH - 40:
        return cube(0, 0, 3)
    return cube(0, 0, 1)


def bitmap_bytes():
    return res_palette.bitmap8(WIDTH, HEIGHT, pixel)


def main():
    out = sys.argv[1]
    os.makedirs(out, exist_ok=True)
    path = os.path.join(out, 'splash1908.bmp')
    data = bitmap_bytes()
    try:
        with open(path, 'rb') as f:
            if f.read() == data:
                return
    except OSError:
        pass
    with open(path, 'wb') as f:
        f.write(data)


if __name__ == '__main__':
    main()
