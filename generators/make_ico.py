#!/usr/bin/env python3
"""Packs PNG pictures into a Windows icon file, each as it is: Windows (from Vista on) reads
PNG entries of any size. The build gives it the desktop icons the native build draws.

Usage: make_ico.py OUT.ico IN.png...   (each IN square, 1 to 256 pixels)"""
import struct
import sys


def main(out, pictures):
    images = []
    for path in pictures:
        with open(path, 'rb') as f:
            png = f.read()
        if png[:8] != b'\x89PNG\r\n\x1a\n' or png[12:16] != b'IHDR':
            sys.exit(f'make_ico.py: {path} is not a PNG picture')
        width, height = struct.unpack('>II', png[16:24])
        if width != height or not 1 <= width <= 256:
            sys.exit(f'make_ico.py: {path} is {width}x{height}; an icon picture is square, at most 256')
        images.append((width, png))
    # The header, one directory entry a picture (256 is written as 0), then the pictures.
    data = struct.pack('<HHH', 0, 1, len(images))
    offset = len(data) + 16 * len(images)
    for size, png in images:
        data += struct.pack('<BBBBHHII', size % 256, size % 256, 0, 0, 1, 32, len(png), offset)
        offset += len(png)
    for _, png in images:
        data += png
    with open(out, 'wb') as f:
        f.write(data)


if __name__ == '__main__':
    if len(sys.argv) < 3:
        sys.exit(__doc__.split('\n\n')[-1])
    main(sys.argv[1], sys.argv[2:])
