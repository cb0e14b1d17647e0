#!/usr/bin/env python3
"""Makes the hostile test clips from the clips beside it (see README.md):

  huge_65536.ogg, huge_16384.ogg   quad420.ogg whose Theora header declares a
                                   frame and picture of that size
  one_bad_packet.ogg               tests/data/sound/video.ogg (20 pictures
                                   that all differ, with sound) with the
                                   fifth coded picture marked as a header
                                   packet, which the decoder rejects
  bad_run.ogg                      the same with every picture from the
                                   third on marked so

Each changed page gets its checksum computed again, so the Ogg layer accepts
it. The huge clips are also seeds of the ogg_stream fuzz target."""
import os
import shutil
import struct

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.normpath(os.path.join(HERE, "..", "..", ".."))


def crc_table():
    table = []
    for i in range(256):
        r = i << 24
        for _ in range(8):
            r = ((r << 1) ^ 0x04C11DB7) if r & 0x80000000 else (r << 1)
        table.append(r & 0xFFFFFFFF)
    return table


TABLE = crc_table()


def page_crc(page):
    crc = 0
    for b in page:
        crc = ((crc << 8) ^ TABLE[((crc >> 24) & 0xFF) ^ b]) & 0xFFFFFFFF
    return crc


def pages(data):
    """(offset, header length, body length, serial, flags, lacing values)."""
    at = 0
    while at < len(data):
        assert data[at:at + 4] == b"OggS"
        flags = data[at + 5]
        serial = struct.unpack_from("<I", data, at + 14)[0]
        count = data[at + 26]
        lacing = list(data[at + 27:at + 27 + count])
        header = 27 + count
        yield at, header, sum(lacing), serial, flags, lacing
        at += header + sum(lacing)


def reseal(data, at, length):
    data[at + 22:at + 26] = b"\0\0\0\0"
    struct.pack_into("<I", data, at + 22, page_crc(bytes(data[at:at + length])))


def theora_serial(data):
    for at, header, _, serial, _, _ in pages(data):
        if data[at + header:at + header + 7] == b"\x80theora":
            return serial
    raise SystemExit("no Theora stream")


def huge(source, target, size):
    data = bytearray(open(source, "rb").read())
    serial = theora_serial(data)
    for at, header, body, page_serial, _, _ in pages(data):
        if page_serial == serial:
            p = at + header  # the identification header opens the stream's first page
            struct.pack_into(">HH", data, p + 10, size // 16, size // 16)
            data[p + 14:p + 17] = size.to_bytes(3, "big")
            data[p + 17:p + 20] = size.to_bytes(3, "big")
            data[p + 20] = data[p + 21] = 0
            reseal(data, at, header + body)
            break
    open(target, "wb").write(data)


def bad_pictures(source, target, pictures):
    data = bytearray(open(source, "rb").read())
    serial = theora_serial(data)
    packet = 0          # packets of the Theora stream begun so far
    starting = True     # the next segment begins a packet
    marked = 0
    for at, header, body, page_serial, flags, lacing in pages(data):
        if page_serial != serial:
            continue
        offset = at + header
        starting = starting and not (flags & 1)
        changed = False
        for value in lacing:
            # Three header packets, then the coded pictures.
            if starting:
                packet += 1
                if packet - 3 in pictures and value > 0:
                    data[offset] |= 0x80
                    changed = True
                    marked += 1
            starting = value < 255
            offset += value
        if changed:
            reseal(data, at, header + body)
    if marked != len(pictures):
        raise SystemExit("the clip has too few pictures")
    open(target, "wb").write(data)


huge(os.path.join(HERE, "quad420.ogg"), os.path.join(HERE, "huge_65536.ogg"), 65536)
huge(os.path.join(HERE, "quad420.ogg"), os.path.join(HERE, "huge_16384.ogg"), 16384)
pictures = os.path.join(ROOT, "tests", "data", "sound", "video.ogg")
bad_pictures(pictures, os.path.join(HERE, "one_bad_packet.ogg"), {5})
bad_pictures(pictures, os.path.join(HERE, "bad_run.ogg"), set(range(3, 21)))
seeds = os.path.join(ROOT, "tests", "fuzz", "seeds", "ogg_stream")
for name in ("huge_65536.ogg", "huge_16384.ogg"):
    shutil.copyfile(os.path.join(HERE, name), os.path.join(seeds, name))
