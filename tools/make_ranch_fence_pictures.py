#!/usr/bin/env python3
"""Draws the pictures of the ranch's gate, mail boxes, gutter, garden beds,
roads and spring (content/ranch/fence): the gate's eleven-frame swing (frame
0 closed, frame 10 open, as a sheet with its frame table), one mail box per
look, the gutter, the two beds, the road and path pieces, and the spring's
pond, stones and the sprites of its buying show. Run from anywhere; the files
are committed."""
import math
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from make_content_pictures import write_png, mix  # noqa: E402

OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "content", "ranch", "fence")
CLEAR = b"\x00\x00\x00\x00"
LOOKS = {
    "Mex": ((196, 120, 64), (236, 200, 140)),
    "Eur": ((150, 150, 156), (226, 226, 220)),
    "Amer": ((170, 60, 52), (240, 236, 226)),
}


def rgba(c, a=255):
    return bytes((int(c[0]), int(c[1]), int(c[2]), max(0, min(255, int(a)))))


def gate(frame, x, y, frames):
    # Two posts and two wings that turn away as the gate opens.
    w, h = 185, 110
    wood, light = (150, 104, 60), (206, 164, 110)
    if x < 12 or x >= w - 12:
        return rgba(mix(wood, (60, 40, 20), 0.3)) if y > 8 else rgba(light)
    open_share = frame / float(frames - 1)
    half = (w - 24) / 2.0
    wing = half * math.cos(open_share * math.pi / 2)
    if y < 30 or y > h - 6:
        return CLEAR
    left = 12 <= x < 12 + wing
    right = w - 12 - wing <= x < w - 12
    if left or right:
        u = (x - 12) if left else (w - 13 - x)
        if (y // 16) % 2 == 0 or u % 14 < 4:
            return rgba(light if (y // 16) % 2 == 0 else wood)
    return CLEAR


def sheet(name, frames, fw, fh, draw):
    path = os.path.join(OUT, name)
    write_png(path + ".png", fw * frames, fh, lambda x, y: draw(x // fw, x % fw, y, frames))
    with open(path + ".xml", "w") as f:
        f.write('<Frames count="%d" frameWidth="%d" frameHeight="%d">\n' % (frames, fw, fh))
        for i in range(frames):
            f.write('  <frame x="%d" y="0" width="%d" height="%d" innerX="0" innerY="0"/>\n' % (i * fw, fw, fh))
        f.write("</Frames>\n")


def mail_box(body, trim):
    def pixel(x, y):
        if abs(x - 14) < 3 and y >= 22:
            return rgba((110, 80, 50))
        if 2 <= x < 27 and 4 <= y < 22:
            if y < 8:
                return rgba(trim)
            return rgba(body if x != 14 else mix(body, (0, 0, 0), 0.4))
        if 27 <= x < 30 and 4 <= y < 12:
            return rgba((220, 40, 40))
        return CLEAR
    return pixel


def gutter(x, y):
    w, h = 240, 36
    if y < 6 or y >= h - 6:
        return rgba((130, 92, 56))
    if x < 4 or x >= w - 4:
        return rgba((110, 80, 50))
    ripple = 0.5 + 0.5 * math.sin(x / 9.0 + y / 3.0)
    return rgba(mix((70, 130, 200), (120, 180, 235), ripple))


def bed(soil, trim):
    def pixel(x, y):
        if x < 3 or x >= 67 or y < 3 or y >= 57:
            return rgba(trim)
        return rgba(mix(soil, (60, 40, 24), 0.35) if (y // 9) % 2 else soil)
    return pixel


def road(body, trim):
    def pixel(x, y):
        stone = ((x // 20) + (y // 15)) % 2
        if x % 20 < 2 or y % 15 < 2:
            return rgba(mix(body, (0, 0, 0), 0.35))
        return rgba(body if stone else mix(body, trim, 0.35))
    return pixel


def path_piece(body, trim):
    def pixel(x, y):
        if y % 18 < 3:
            return rgba(mix(body, (0, 0, 0), 0.3))
        return rgba(mix(body, trim, 0.25 * ((y // 18) % 2)))
    return pixel


def pond(x, y):
    w, h = 91, 50
    d = ((x - w / 2.0) / (w / 2.0)) ** 2 + ((y - h / 2.0) / (h / 2.0)) ** 2
    if d > 1.0:
        return CLEAR
    ripple = 0.5 + 0.5 * math.sin(math.hypot(x - 45, (y - 25) * 1.8) / 4.0)
    return rgba(mix((50, 110, 190), (110, 170, 230), ripple))


def stones(body, trim):
    def pixel(x, y):
        w, h = 111, 70
        d = ((x - w / 2.0) / (w / 2.0)) ** 2 + ((y - h / 2.0) / (h / 2.0)) ** 2
        inner = ((x - w / 2.0) / 46.0) ** 2 + ((y - h / 2.0) / 25.0) ** 2
        if d > 1.0 or inner < 1.0:
            return CLEAR
        return rgba(mix(body, trim, 0.5 + 0.5 * math.sin(math.atan2(y - 35, x - 55) * 9)))
    return pixel


def main():
    os.makedirs(OUT, exist_ok=True)
    sheet("gate", 11, 185, 110, gate)
    write_png(os.path.join(OUT, "MailBoxOld.png"), 30, 48, mail_box((120, 120, 110), (150, 150, 140)))
    write_png(os.path.join(OUT, "Gutter.png"), 240, 36, gutter)
    write_png(os.path.join(OUT, "SpringWater.png"), 91, 50, pond)
    write_png(os.path.join(OUT, "SpringDrop.png"), 12, 12,
              lambda x, y: rgba((150, 200, 255), max(0, 255 - 50 * math.hypot(x - 6, y - 6))))
    write_png(os.path.join(OUT, "SpringFlash.png"), 64, 64,
              lambda x, y: rgba((220, 240, 255), max(0, 220 - 7 * math.hypot(x - 32, y - 32))))
    for look, (body, trim) in LOOKS.items():
        write_png(os.path.join(OUT, "MailBoxP0" + look + ".png"), 30, 48, mail_box(body, trim))
        for n in range(2):
            write_png(os.path.join(OUT, "Bed%d%s.png" % (n, look)), 70, 60, bed(mix((120, 84, 50), body, 0.2), trim))
        write_png(os.path.join(OUT, "Road" + look + ".png"), 160, 90, road(mix((190, 170, 140), body, 0.3), trim))
        write_png(os.path.join(OUT, "Path" + look + ".png"), 36, 110, path_piece(mix((180, 160, 130), body, 0.3), trim))
        write_png(os.path.join(OUT, "SpringStones" + look + ".png"), 111, 70, stones(body, trim))


if __name__ == "__main__":
    main()
