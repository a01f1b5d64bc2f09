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


def main():
    d = dib(rle8_codes(14))
    outputs = {
        "rle8-8192x8000.bmp": bmp_file(d),
        "rle8-8192x8000.res": res_file(d),
        "menu-item-rle8-8192x8000.dfm": text_form(bmp_file(d)),
    }
    for name, data in outputs.items():
        with open(os.path.join(HERE, name), "wb") as f:
            f.write(data)
        print(f"{name}: {len(data)} bytes")


if __name__ == "__main__":
    main()
