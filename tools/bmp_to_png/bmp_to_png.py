#!/usr/bin/env python3
"""Converts uncompressed 24- or 32-bit BMP files (screenshots the tests and tools save) into PNG
files for the README, standard library only. The one converter of the project.

    bmp_to_png.py [--zoom N] IN.bmp OUT.png [IN.bmp OUT.png ...]

--zoom N repeats every pixel N times in both directions.
"""

import struct
import sys
import zlib


def read_bmp(path):
    with open(path, "rb") as f:
        data = f.read()
    if data[:2] != b"BM":
        raise ValueError("not a BMP file: %s" % path)
    offset = struct.unpack_from("<I", data, 10)[0]
    _, width, height, _, bits, compression = struct.unpack_from("<IiiHHI", data, 14)
    if bits not in (24, 32) or compression not in (0, 3):
        raise ValueError("only uncompressed 24/32-bit BMP files are supported")
    bottom_up = height > 0
    height = abs(height)
    bpp = bits // 8
    stride = (width * bpp + 3) & ~3
    rows = []
    for y in range(height):
        src = offset + stride * ((height - 1 - y) if bottom_up else y)
        row = bytearray()
        for x in range(width):
            b, g, r = data[src + x * bpp:src + x * bpp + 3]
            row += bytes((r, g, b))
        rows.append(bytes(row))
    return width, height, rows


def write_png(path, width, height, rows):
    def chunk(kind, body):
        return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body))

    raw = b"".join(b"\0" + row for row in rows)
    png = b"\x89PNG\r\n\x1a\n"
    png += chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0))
    png += chunk(b"IDAT", zlib.compress(raw, 9))
    png += chunk(b"IEND", b"")
    with open(path, "wb") as f:
        f.write(png)


def convert(source, target, zoom):
    width, height, rows = read_bmp(source)
    if zoom > 1:
        rows = [b"".join(row[3 * x:3 * x + 3] * zoom for x in range(width)) for row in rows for _ in range(zoom)]
        width, height = width * zoom, height * zoom
    write_png(target, width, height, rows)


def main(argv):
    zoom = 1
    if len(argv) >= 2 and argv[0] == "--zoom":
        zoom = int(argv[1])
        argv = argv[2:]
    if not argv or len(argv) % 2 or zoom < 1:
        sys.exit(__doc__)
    for i in range(0, len(argv), 2):
        convert(argv[i], argv[i + 1], zoom)


if __name__ == "__main__":
    main(sys.argv[1:])
