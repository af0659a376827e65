#!/usr/bin/env python3
"""Writes the bad card images of this folder: each is small on disk whatever it claims.

Run from anywhere: python3 make_images.py."""
import os
import struct
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))


def chunk(kind, data):
    return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))


def png(width, height, rows):
    header = struct.pack(">IIBBBBB", width, height, 8, 0, 0, 0, 0)  # 8-bit grey
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(rows, 9))
            + chunk(b"IEND", b""))


def write(name, data):
    with open(os.path.join(HERE, name), "wb") as f:
        f.write(data)


# 20000 x 20000 pixels declared (400 million): refused from the header, never decoded.
write("huge-20000.png", png(20000, 20000, b"\0" * 64))
# Wide but thin: past 8192 pixels a side although few pixels in all.
write("too-wide.png", png(9000, 10, b"\0" * 64))
# A flat grey card: decodes fine, has no features, so nothing can track it.
write("flat-grey.png", png(400, 300, (b"\0" + b"\xb4" * 400) * 300))
# Text with an image's name.
write("not-an-image.png", b"this is a note, not a picture\n")
# A JPEG cut right after its start: no frame header to say its size.
write("jpeg-cut.jpg", b"\xff\xd8\xff\xe0\x00\x10JFIF\x00\x01\x01\x00\x00\x01\x00\x01\x00\x00")
