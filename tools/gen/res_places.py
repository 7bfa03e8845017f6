#!/usr/bin/env python3
"""Writes the places switch's sounds as wave resources: "nsplac1s", a short
rising sweep played when the switch turns to a side of a place, and
"nsplac2s", the falling sweep played when it turns back (16-bit mono PCM,
22050 Hz, a fifth of a second each).

Run as `res_places.py OUTDIR`; writes OUTDIR/nsplac1s.wav and nsplac2s.wav.
"""
import math
import os
import struct
import sys
import wave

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


def main():
    out = sys.argv[1]
    os.makedirs(out, exist_ok=True)
    write(os.path.join(out, 'nsplac1s.wav'), sweep(440, 880))
    write(os.path.join(out, 'nsplac2s.wav'), sweep(880, 440))


if __name__ == '__main__':
    main()
