#!/usr/bin/env python3
"""Writes the bad tracker data files of this folder and the small good one in ../../tracker/.

Run from anywhere: python3 make_malformed.py. The layout is the one of
docs/tracker-data-format.md (version 1)."""
import os
import struct
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))


def payload(name=b"tiny", width_mm=50.0, size=(8, 6), pixels=None, levels=None,
            image_bytes=None):
    w, h = size
    out = struct.pack("<H", len(name)) + name + struct.pack("<f", width_mm)
    out += struct.pack("<HH", w, h)
    out += image_bytes if image_bytes is not None else bytes((x * 37 + 11) % 256 for x in range(w * h))
    if levels is None:
        levels = [(1.0, [(2.0, 3.0), (5.5, 1.25)])]
    out += struct.pack("<I", len(levels))
    for scale, points in levels:
        out += struct.pack("<fI", scale, len(points))
        for i, (x, y) in enumerate(points):
            out += struct.pack("<fffff", x, y, 31.0, 90.0 * i, 0.001)
            out += bytes((i * 7 + k) % 256 for k in range(32))
    return out


def wrap(data, version=1, magic=b"MVTARGET", size=None, crc=None):
    size = len(data) if size is None else size
    crc = zlib.crc32(data) & 0xFFFFFFFF if crc is None else crc
    return magic + struct.pack("<III", version, size, crc) + data


def write(name, data, folder=HERE):
    with open(os.path.join(folder, name), "wb") as f:
        f.write(data)


good = wrap(payload())
write("tiny.mtd", good, os.path.join(HERE, "..", "..", "tracker"))

write("empty.mtd", b"")
write("png-image.mtd", b"\x89PNG\r\n\x1a\n" + b"\0" * 40)
write("header-cut.mtd", good[:12])
write("payload-cut.mtd", good[:-40])
flipped = bytearray(good)
flipped[30] ^= 0x10
write("bad-checksum.mtd", bytes(flipped))
write("version-2.mtd", wrap(payload(), version=2))
write("trailing-bytes.mtd", good + b"\0\0\0")
write("zero-width.mtd", wrap(payload(width_mm=0.0)))
write("empty-name.mtd", wrap(payload(name=b"")))
write("control-name.mtd", wrap(payload(name=b"t\x01rex")))
write("huge-image.mtd", wrap(payload(size=(5000, 2), image_bytes=b"")))
write("image-cut.mtd", wrap(payload(size=(64, 64), image_bytes=bytes(100), levels=[])))
write("no-levels.mtd", wrap(payload(levels=[])))
write("nan-scale.mtd", wrap(payload(levels=[(float("nan"), [])])))
write("too-many-features.mtd",
      wrap(payload(levels=[(1.0, [])])[:-4] + struct.pack("<I", 100000)))
write("feature-outside.mtd", wrap(payload(levels=[(1.0, [(2.0, 3.0), (1.0e6, 1.0)])])))
# A header that declares far more data than a tracker data file can hold: refused from the
# header alone, before anything more is read.
write("huge-payload.mtd", b"MVTARGET" + struct.pack("<III", 1, 0xFFFFFFF0, 0) + b"\0" * 16)
# Target names that are not UTF-8 text.
write("name-not-utf8.mtd", wrap(payload(name=b"\xff\xfe")))
write("name-overlong-utf8.mtd", wrap(payload(name=b"t\xc0\xafrex")))
write("name-c1-control.mtd", wrap(payload(name=b"t\xc2\x85rex")))
