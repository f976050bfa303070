#!/usr/bin/env python3
"""Raises the fixed file and product version of PE files in place by a number of builds (the
least significant double word), so that a test can make a newer build of the pack from this one.
The version text in the string table stays; the setup compares the fixed versions only.

usage: pe_version.py BUILDS FILE...
"""
import struct
import sys

SIGNATURE = struct.pack("<I", 0xFEEF04BD)


def raise_version(path, builds):
    data = bytearray(open(path, "rb").read())
    # The fixed information follows the resource's key "VS_VERSION_INFO" (UTF-16).
    key = data.find("VS_VERSION_INFO".encode("utf-16-le"))
    at = data.find(SIGNATURE, key) if key >= 0 else -1
    if at < 0:
        sys.exit(f"{path}: no version resource")
    # dwSignature, dwStrucVersion, dwFileVersionMS, dwFileVersionLS, dwProductVersionMS,
    # dwProductVersionLS
    fields = list(struct.unpack_from("<6I", data, at))
    fields[3] += builds
    fields[5] += builds
    struct.pack_into("<6I", data, at, *fields)
    open(path, "wb").write(data)


def main():
    builds = int(sys.argv[1])
    for path in sys.argv[2:]:
        raise_version(path, builds)


if __name__ == "__main__":
    main()
