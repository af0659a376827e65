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

# 20000 x 20000 again, named as a card of the virtual camera (`virtual?assets=DIR` reads
# DIR/cards/trex_card.png): refused from its header like a folder camera's image.
os.makedirs(os.path.join(HERE, "..", "cards"), exist_ok=True)
write(os.path.join("..", "cards", "trex_card.png"), png(20000, 20000, b"\0" * 64))


def bmp_header(width, height):
    """A 24-bit BMP's file and info headers, with no pixels after them."""
    info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, 24, 0, 0, 2835, 2835, 0, 0)
    return b"BM" + struct.pack("<IHHI", 14 + len(info), 0, 0, 14 + len(info)) + info


# A height of -2147483648 (rows from the top, and a size no image has): its negation does not fit.
write("bmp-height-min.bmp", bmp_header(16, -2147483648))


def segment(marker, payload):
    return b"\xff" + bytes([marker]) + struct.pack(">H", len(payload) + 2) + payload


def flat_jpeg_tables(components):
    """Quantisation and one-code Huffman tables: every block is a flat grey (DC 0, then EOB)."""
    dqt = segment(0xDB, b"\x00" + b"\x01" * 64)
    one_code = bytes([1] + [0] * 15) + b"\x00"  # one code of 1 bit, for symbol 0
    return dqt + segment(0xC4, b"\x00" + one_code) + segment(0xC4, b"\x10" + one_code)


def frame(marker, width, height, components):
    parts = b"".join(bytes([i + 1, 0x11, 0]) for i in range(components))
    return segment(marker, struct.pack(">BHHB", 8, height, width, components) + parts)


# An 8x8 CMYK JPEG (Adobe marker, no colour transform), as prepress software saves them.
adobe = segment(0xEE, b"Adobe" + struct.pack(">HHHB", 100, 0, 0, 0))
sos = segment(0xDA, b"\x04" + b"".join(bytes([i + 1, 0x00]) for i in range(4)) + b"\x00\x3f\x00")
write("cmyk.jpg", b"\xff\xd8" + adobe + flat_jpeg_tables(4) + frame(0xC0, 8, 8, 4) + sos +
      b"\x00" + b"\xff\xd9")  # 4 blocks of 2 zero bits

# A progressive 8000x6000 JPEG of 300 empty scans: 3 KB that would cost 300 passes over
# 48 million pixels.
empty_scan = segment(0xDA, b"\x01\x01\x00\x00\x00\x00")
write("progressive-empty-scans.jpg", b"\xff\xd8" + flat_jpeg_tables(1) +
      frame(0xC2, 8000, 6000, 1) + empty_scan * 300 + b"\xff\xd9")
