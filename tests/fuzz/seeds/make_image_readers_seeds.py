#!/usr/bin/env python3
"""Writes the seed inputs of the image_readers fuzz target into
seeds/image_readers/. Each seed is one selector byte (0 PNG, 1 JPEG,
2 JPEG pair, 3 TGA, 4 DDS) followed by the file bytes (for the pair: a
split byte, then the colour and the alpha file)."""
import os
import struct
import zlib

HERE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "image_readers")


def png(width, height, color_type, rows):
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))
    raw = b"".join(b"\0" + r for r in rows)
    ihdr = struct.pack(">IIBBBBB", width, height, 8, color_type, 0, 0, 0)
    return b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", ihdr) + chunk(b"IDAT", zlib.compress(raw)) + chunk(b"IEND", b"")


def jpeg(width, height, components):
    """A baseline JPEG whose every block is flat mid-grey: one-symbol Huffman
    tables, so each block is the two bits '00' (DC difference 0, end of block)."""
    out = b"\xff\xd8"
    out += b"\xff\xdb" + struct.pack(">H", 67) + b"\x00" + b"\x01" * 64
    sof = struct.pack(">BHHB", 8, height, width, components)
    for c in range(components):
        sof += bytes([c + 1, 0x11, 0])
    out += b"\xff\xc0" + struct.pack(">H", 2 + len(sof)) + sof
    one_symbol = bytes([1] + [0] * 15) + b"\x00"
    out += b"\xff\xc4" + struct.pack(">H", 2 + 2 * 18) + b"\x00" + one_symbol + b"\x10" + one_symbol
    sos = bytes([components]) + b"".join(bytes([c + 1, 0x00]) for c in range(components)) + b"\x00\x3f\x00"
    out += b"\xff\xda" + struct.pack(">H", 2 + len(sos)) + sos
    blocks = ((width + 7) // 8) * ((height + 7) // 8) * components
    bits = "00" * blocks
    bits += "1" * (-len(bits) % 8)
    out += bytes(int(bits[i:i + 8], 2) for i in range(0, len(bits), 8))
    return out + b"\xff\xd9"


def tga(kind, width, height, depth, pixels):
    return struct.pack("<BBBHHBHHHHBB", 0, 0, kind, 0, 0, 0, 0, 0, width, height, depth, 0) + pixels


def dds(width, height, fourcc, mips, data):
    header = bytearray(128)
    header[0:4] = b"DDS "
    struct.pack_into("<I", header, 12, height)
    struct.pack_into("<I", header, 16, width)
    struct.pack_into("<I", header, 20, len(data) if mips < 2 else len(data) // 4)
    struct.pack_into("<I", header, 28, mips)
    header[84:88] = fourcc
    return bytes(header) + data


def main():
    os.makedirs(HERE, exist_ok=True)
    color = jpeg(16, 8, 3)
    grey = jpeg(16, 8, 1)
    split = len(color) * 256 // (len(color) + len(grey)) + 1
    seeds = {
        "png_rgba": b"\0" + png(2, 2, 6, [b"\xff\0\0\xff\0\xff\0\x80", b"\0\0\xff\0\x0a\x14\x1e\x28"]),
        "png_grey": b"\0" + png(3, 1, 0, [b"\0\x80\xff"]),
        "jpeg_color": b"\1" + color,
        "jpeg_grey": b"\1" + grey,
        "jpeg_pair": b"\2" + bytes([split]) + color + grey,
        "tga_raw": b"\3" + tga(2, 2, 2, 24, bytes(range(12))),
        "tga_rle": b"\3" + tga(10, 3, 1, 32, b"\x81\x09\x08\x07\x06\x00\x01\x02\x03\x04"),
        "dds_dxt1": b"\4" + dds(8, 8, b"DXT1", 1, bytes(32)),
        "dds_dxt5_mips": b"\4" + dds(8, 8, b"DXT5", 4, bytes(64 + 16 + 16 + 16 + 16 * 4)),
    }
    for name, data in seeds.items():
        with open(os.path.join(HERE, name), "wb") as f:
            f.write(data)


if __name__ == "__main__":
    main()
