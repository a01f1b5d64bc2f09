#!/usr/bin/env python3
"""Writes the crafted decompression bombs of this folder (see README.md): python3 make.py"""
import os
import struct

HERE = os.path.dirname(os.path.abspath(__file__))
WIDTH, HEIGHT = 8192, 8000  # 65,536,000 pixels: under the largest bitmap the platform takes


def rle8_codes(rows):
    """`rows` full rows of colour 1 in runs of 255 pixels, each ended by end-of-line, then end-of-bitmap."""
    codes = bytearray()
    for _ in range(rows):
        left = WIDTH
        while left:
            n = min(255, left)
            codes += bytes([n, 1])
            left -= n
        codes += b"\0\0"
    return bytes(codes + b"\0\1")


def dib(codes):
    info = struct.pack("<IiiHHIIiiII", 40, WIDTH, HEIGHT, 1, 8, 1, len(codes), 2835, 2835, 2, 0)
    table = bytes([0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0])  # black, white
    return info + table + codes


def bmp_file(d):
    return b"BM" + struct.pack("<IHHI", 14 + len(d), 0, 0, 14 + 40 + 8) + d


def res_file(d):
    lead = struct.pack("<II", 0, 32) + b"\xff\xff\0\0\xff\xff\0\0" + bytes(16)
    name = "BOMB".encode("utf-16-le") + b"\0\0"
    ids = b"\xff\xff\2\0" + name
    ids += bytes(-len(ids) % 4)
    header = struct.pack("<II", len(d), 8 + len(ids) + 16) + ids + struct.pack("<IHHII", 0, 0x1030, 0, 0, 0)
    return lead + header + d + bytes(-len(d) % 4)


def text_form(file):
    data = struct.pack("<I", len(file)) + file
    hexed = data.hex().upper()
    lines = [hexed[i:i + 64] for i in range(0, len(hexed), 64)]
    body = "\r\n".join("        " + line for line in lines)
    return ("object Form1: TForm\r\n"
            "  Caption = 'Bomb'\r\n"
            "  object MainMenu1: TMainMenu\r\n"
            "    object Item1: TMenuItem\r\n"
            "      Caption = '&Open'\r\n"
            "      Bitmap.Data = {\r\n" + body + "}\r\n"
            "    end\r\n"
            "  end\r\n"
            "end\r\n").encode("ascii")


# The heaviest inputs the readers take at the fuzzers' sizes (32 KB, 64 KB for resources), kept
# as seeds so that every fuzzing run times them.

def rle8_dib(width, height, codes):
    info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, 8, 1, len(codes), 0, 0, 1, 0)
    return info + bytes(4) + codes


def at_the_bound(limit):
    """Rows of 8160 pixels in runs of 255, as many as fit `limit` bytes, claiming all their codes can give."""
    row = bytes([255, 0]) * 32 + b"\0\0"
    codes = row * ((limit - 2) // len(row)) + b"\0\1"
    pixels = len(codes) // 2 * 255 + 16384
    return rle8_dib(8160, pixels // 8160, codes)


def res_entries(dibs):
    out = bytearray(struct.pack("<II", 0, 32) + b"\xff\xff\0\0\xff\xff\0\0" + bytes(16))
    for i, d in enumerate(dibs):
        ids = b"\xff\xff\2\0\xff\xff" + struct.pack("<H", i + 1)
        out += struct.pack("<II", len(d), 8 + len(ids) + 16) + ids + struct.pack("<IHHII", 0, 0x1030, 0, 0, 0)
        out += d + bytes(-len(d) % 4)
    return bytes(out)


def deepest_lists(limit, depth=250):
    """A property holding lists nested `depth` deep around as many small integers as fit."""
    head = b"TPF0\2TA\1a\1P" + b"\1" * depth
    count = (limit - len(head) - depth - 2) // 2
    binary = head + b"\2\7" * count + b"\0" * depth + b"\0\0"
    text = b"object a: TA\r\n  P = " + b"(" * depth
    text += b"1 " * ((limit - len(text) - depth - 10) // 2) + b")" * depth + b"\r\nend\r\n"
    return binary, text


def main():
    d = dib(rle8_codes(14))
    tiny = rle8_dib(2377, 7, b"\0\1")  # nothing but end of bitmap: 255 + 16384 pixels
    lists_bin, lists_text = deepest_lists(32768)
    outputs = {
        "rle8-8192x8000.bmp": bmp_file(d),
        "rle8-8192x8000.res": res_file(d),
        "menu-item-rle8-8192x8000.dfm": text_form(bmp_file(d)),
        "heaviest-runs-32k.bmp": (lambda b: b"BM" + struct.pack("<IHHI", 14 + len(b), 0, 0, 14 + 44) + b)(
            at_the_bound(32768 - 14 - 44)),
        "heaviest-runs-64k.res": res_entries([at_the_bound(65536 - 32 - 32 - 44)]),
        "heaviest-allowance-64k.res": res_entries([tiny] * ((65536 - 32) // 80)),
        "deepest-lists-32k.bin": lists_bin,
        "deepest-lists-32k.dfm": lists_text,
    }
    for name, data in outputs.items():
        with open(os.path.join(HERE, name), "wb") as f:
            f.write(data)
        print(f"{name}: {len(data)} bytes")


if __name__ == "__main__":
    main()
