#!/usr/bin/env python3
"""Makes a tinted copy of a bitmap font: the glyph page's coverage (alpha)
kept, every pixel in one colour, and the metrics copied. For texts drawn in
the font's own colour (the drawing colour white), such as the descriptions
of the more-games panel's icons on their pale tool-tip plate:

    tools/make_tinted_font.py ButtonNormal 4A3418 MoreGamesText
    tools/make_tinted_font.py ButtonActive 4A3418 MoreGamesTitle

Reads and writes content/font/<name>.png and .txt. Plain Python (zlib).
The files are committed; run this only to remake them."""
import os
import struct
import sys
import zlib

FONTS = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "content", "font")


def read_rgba(path):
    data = open(path, "rb").read()
    at, idat = 8, b""
    while at < len(data):
        size, = struct.unpack(">I", data[at:at + 4])
        kind, body = data[at + 4:at + 8], data[at + 8:at + 8 + size]
        at += 12 + size
        if kind == b"IHDR":
            w, h, depth, colour = struct.unpack(">IIBB", body[:10])
            if depth != 8 or colour != 6 or body[12] != 0:
                sys.exit("%s: only 8-bit RGBA pictures without interlacing are read" % path)
        elif kind == b"IDAT":
            idat += body
    raw, stride, rows, prev = zlib.decompress(idat), w * 4, [], bytearray(w * 4)
    for y in range(h):
        f = raw[y * (stride + 1)]
        line = bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for i in range(stride):
            a = line[i - 4] if i >= 4 else 0
            b = prev[i]
            c = prev[i - 4] if i >= 4 else 0
            if f == 1:
                line[i] = (line[i] + a) & 255
            elif f == 2:
                line[i] = (line[i] + b) & 255
            elif f == 3:
                line[i] = (line[i] + (a + b) // 2) & 255
            elif f == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                line[i] = (line[i] + (a if pa <= pb and pa <= pc else (b if pb <= pc else c))) & 255
        rows.append(line)
        prev = line
    return w, h, rows


def write_rgba(path, w, h, rows):
    def chunk(kind, body):
        return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body) & 0xFFFFFFFF)
    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, 6, 0, 0, 0))
                + chunk(b"IDAT", zlib.compress(b"".join(b"\0" + bytes(r) for r in rows), 9)) + chunk(b"IEND", b""))


def main():
    if len(sys.argv) != 4:
        sys.exit("usage: %s SOURCE RRGGBB NAME" % sys.argv[0])
    source, colour, name = sys.argv[1:]
    rgb = bytes.fromhex(colour)
    w, h, rows = read_rgba(os.path.join(FONTS, source + ".png"))
    tinted = [b"".join(rgb + bytes((line[x * 4 + 3],)) for x in range(w)) for line in rows]
    write_rgba(os.path.join(FONTS, name + ".png"), w, h, tinted)
    with open(os.path.join(FONTS, source + ".txt")) as src, open(os.path.join(FONTS, name + ".txt"), "w") as dst:
        dst.write(src.read())


if __name__ == "__main__":
    main()
