#!/usr/bin/env python3
"""Writes the program's version block (RT_VERSION 1).

Run as `res_version.py OUTDIR`; writes OUTDIR/version.bin in the form that
platform/version.h reads: "PWVB", the block size (32-bit), a 16-bit count,
then per value a 16-bit key length, the key, a 16-bit value length and the
value (texts with their NUL). All numbers little-endian.
"""
import os
import struct
import sys

TRANSLATION = (0x0409, 0x04E4)  # US English, code page 1252
STRINGS = [
    ('CompanyName', 'QM Ruzezedazi'),
    ('FileDescription', 'PW32 World Atlas'),
    ('FileVersion', '1.20.014'),
    ('InternalName', 'PW32'),
    ('LegalCopyright', 'Copyright \xa9 1996 QM Ruzezedazi & its licensors'),
    ('OriginalFilename', 'PW32.EXE'),
    ('ProductName', 'PW32 World Atlas'),
    ('ProductVersion', '1.20'),
]


def block():
    values = [('\\VarFileInfo\\Translation', struct.pack('<HH', *TRANSLATION))]
    table = '%04x%04x' % TRANSLATION
    for key, text in STRINGS:
        values.append(('\\StringFileInfo\\%s\\%s' % (table, key), text.encode('cp1252') + b'\0'))
    body = struct.pack('<H', len(values))
    for key, data in values:
        k = key.encode('ascii')
        body += struct.pack('<H', len(k)) + k + struct.pack('<H', len(data)) + data
    return b'PWVB' + struct.pack('<I', 8 + len(body)) + body


def main():
    if len(sys.argv) != 2:
        sys.exit('usage: res_version.py OUTDIR')
    out = sys.argv[1]
    os.makedirs(out, exist_ok=True)
    path = os.path.join(out, 'version.bin')
    with open(path + '.tmp', 'wb') as f:
        f.write(block())
    os.replace(path + '.tmp', path)


if __name__ == '__main__':
    main()
