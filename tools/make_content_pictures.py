#!/usr/bin/env python3
"""Draws the pictures of the first content folder: the background of the
first layer, the three cursor looks, the pictures of the widget layer and the
particle pictures. Plain PNG writing, no imaging library needed. Run from the
repository root."""
import math
import os
import struct
import zlib


def write_png(path, width, height, pixel):
    rows = bytearray()
    for y in range(height):
        rows.append(0)
        for x in range(width):
            rows.extend(pixel(x, y))
    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)
    data = b"\x89PNG\r\n\x1a\n"
    data += chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0))
    data += chunk(b"IDAT", zlib.compress(bytes(rows), 9))
    data += chunk(b"IEND", b"")
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as f:
        f.write(data)


def mix(a, b, t):
    return tuple(int(round(a[i] + (b[i] - a[i]) * t)) for i in range(len(a)))


def background(x, y):
    # Sky above rolling green hills, a warm sun in the upper right.
    w, h = 1024, 768
    hill = 470 + 40 * math.sin(x / 140.0) + 18 * math.sin(x / 47.0 + 1.3)
    if y < hill:
        c = mix((118, 178, 232), (214, 234, 248), y / hill)
        d = math.hypot(x - 800, y - 150)
        if d < 70:
            c = (255, 226, 120)
        elif d < 110:
            c = mix((255, 236, 170), c, (d - 70) / 40.0)
    else:
        t = (y - hill) / (h - hill)
        c = mix((120, 186, 84), (62, 122, 46), t)
        # furrows of a field in the lower left
        if x < 520 and y > 560 and (y // 14) % 2 == 0:
            c = mix(c, (150, 110, 70), 0.55)
    return bytes(c) + b"\xff"


def cursor(colour):
    def pixel(x, y):
        # An arrow whose tip is the top-left pixel.
        inside = x <= y * 0.62 and y < 26 and x < 18
        border = inside and (x == 0 or y == 25 or x >= y * 0.62 - 1.2)
        if border:
            return b"\x20\x20\x20\xff"
        if inside:
            return bytes(colour) + b"\xff"
        return b"\0\0\0\0"
    return pixel


# ---- the widget layer ------------------------------------------------------

CLEAR = b"\0\0\0\0"


def rounded(width, height, radius, x, y):
    """Whether (x, y) lies inside a rectangle with rounded corners."""
    cx = min(max(x, radius), width - 1 - radius)
    cy = min(max(y, radius), height - 1 - radius)
    return (x - cx) ** 2 + (y - cy) ** 2 <= radius * radius


def plate(width, height, radius, top, bottom, rim, rim_width=3):
    """A rounded plate shaded from top to bottom with a rim; clear corners."""
    def pixel(x, y):
        if not rounded(width, height, radius, x, y):
            return CLEAR
        inner = (rim_width <= x < width - rim_width and rim_width <= y < height - rim_width
                 and rounded(width - 2 * rim_width, height - 2 * rim_width, max(radius - rim_width, 1),
                             x - rim_width, y - rim_width))
        if not inner:
            return bytes(rim) + b"\xff"
        return bytes(mix(top, bottom, y / max(height - 1, 1))) + b"\xff"
    return pixel


def triangle(width, height, colour, up):
    """An arrow on a round plate, pointing up or down."""
    base = plate(width, height, 10, (236, 224, 190), (200, 180, 130), (120, 90, 50), 2)

    def pixel(x, y):
        t = (y - height * 0.28) / (height * 0.44)
        if not up:
            t = 1.0 - t
        half = t * width * 0.28
        if 0.0 <= t <= 1.0 and abs(x - width / 2) <= half:
            return bytes(colour) + b"\xff"
        return base(x, y)
    return pixel


def disc(size, inner, outer, alpha=255):
    def pixel(x, y):
        d = math.hypot(x - (size - 1) / 2.0, y - (size - 1) / 2.0) / (size / 2.0)
        if d > 1.0:
            return CLEAR
        return bytes(mix(inner, outer, d)) + bytes([alpha])
    return pixel


def leaf(x, y):
    # A leaf pointing right with a darker vein; clear around it.
    size = 64
    u = x / (size - 1.0)
    v = (y - size / 2.0) / (size / 2.0)
    half = math.sin(math.pi * u) * 0.55
    if abs(v) > half:
        return CLEAR
    if abs(v) < 0.06 and u < 0.95:
        return b"\x3c\x6e\x28\xff"
    return bytes(mix((120, 190, 80), (70, 140, 50), u)) + b"\xff"


def check_box(on):
    def pixel(x, y):
        inside = 3 <= x < 29 and 3 <= y < 29
        if not (0 <= x < 32 and 0 <= y < 32):
            return CLEAR
        if not on:
            if inside:
                return b"\xf6\xee\xd8\xff"
            return b"\x78\x5a\x32\xff"
        # The tick only; drawn over the box.
        d1 = abs((y - 14) - (x - 8)) if 8 <= x <= 14 else 99
        d2 = abs((y - 20) + (x - 14)) if 14 <= x <= 25 else 99
        if min(d1, d2) <= 2:
            return b"\x2e\x8c\x32\xff"
        return CLEAR
    return pixel


def bar_front(x, y):
    # A left cap of 12 pixels, the fill, and a right cap of 12 pixels.
    if not rounded(320, 24, 10, x, y):
        return CLEAR
    if x < 12 or x >= 308:
        return b"\x6c\x4a\x2a\xff"
    return bytes(mix((250, 200, 70), (220, 130, 40), y / 23.0)) + b"\xff"


def widget_pictures(root):
    """The pictures of the widget layer, in textures/widgets."""
    out = os.path.join(root, "widgets")
    paper = ((250, 240, 214), (226, 206, 160), (120, 88, 48))
    write_png(os.path.join(out, "board.png"), 880, 620, plate(880, 620, 48, *paper, rim_width=6))
    write_png(os.path.join(out, "field.png"), 320, 40, plate(320, 40, 12, (255, 252, 240), (240, 232, 210),
                                                            (150, 120, 80), 2))
    greens = {
        "normal": ((120, 196, 90), (70, 140, 50)),
        "active": ((160, 226, 120), (96, 170, 70)),
        "pressed": ((70, 140, 50), (50, 110, 40)),
        "deactive": ((170, 170, 160), (130, 130, 120)),
    }
    for look, (top, bottom) in greens.items():
        write_png(os.path.join(out, "button_%s.png" % look), 200, 56, plate(200, 56, 20, top, bottom, (40, 70, 30)))
    blues = {
        "normal": ((120, 170, 220), (70, 120, 190)),
        "active": ((150, 200, 240), (90, 150, 215)),
        "pressed": ((70, 120, 190), (50, 90, 160)),
        "deactive": ((170, 170, 176), (130, 130, 136)),
    }
    for look, (top, bottom) in blues.items():
        write_png(os.path.join(out, "old_%s.png" % look), 160, 48, plate(160, 48, 8, top, bottom, (30, 50, 90)))
    for name, colour in (("normal", (110, 80, 40)), ("active", (190, 120, 40)), ("pressed", (80, 50, 20)),
                         ("deactive", (185, 175, 160))):
        write_png(os.path.join(out, "arrow_up_%s.png" % name), 48, 40, triangle(48, 40, colour, True))
        write_png(os.path.join(out, "arrow_down_%s.png" % name), 48, 40, triangle(48, 40, colour, False))
    write_png(os.path.join(out, "check_off.png"), 32, 32, check_box(False))
    write_png(os.path.join(out, "check_on.png"), 32, 32, check_box(True))
    write_png(os.path.join(out, "slider_track.png"), 300, 24,
              lambda x, y: (b"\xb4\xa0\x78\xff" if 8 <= y < 16 else CLEAR))
    write_png(os.path.join(out, "slider_fill.png"), 300, 24,
              lambda x, y: (b"\x5a\xa0\x3c\xff" if 8 <= y < 16 else CLEAR))
    write_png(os.path.join(out, "knob.png"), 24, 24, disc(24, (255, 250, 235), (190, 160, 110)))
    write_png(os.path.join(out, "knob_active.png"), 24, 24, disc(24, (255, 255, 250), (230, 180, 90)))
    write_png(os.path.join(out, "knob_pressed.png"), 24, 24, disc(24, (220, 200, 160), (150, 120, 70)))
    write_png(os.path.join(out, "knob_shadow.png"), 24, 24,
              lambda x, y: disc(24, (0, 0, 0), (0, 0, 0), 70)(x + 2, y + 2) if x < 22 and y < 22 else CLEAR)
    write_png(os.path.join(out, "bar_back.png"), 320, 24,
              lambda x, y: (b"\x50\x3c\x28\xff" if rounded(320, 24, 10, x, y) else CLEAR))
    write_png(os.path.join(out, "bar_front.png"), 320, 24, bar_front)
    write_png(os.path.join(out, "leaf.png"), 64, 64, leaf)
    write_png(os.path.join(out, "list_back.png"), 300, 160, plate(300, 160, 16, (120, 92, 56), (96, 70, 40),
                                                                  (70, 50, 28), 3))


def soft_disc(core, edge):
    # A round particle: opaque white in the middle fading out towards the
    # rim; `core` and `edge` are fractions of the radius.
    def pixel(x, y):
        d = math.hypot(x - 15.5, y - 15.5) / 16.0
        if d >= edge:
            return b"\xff\xff\xff\0"
        a = 1.0 if d <= core else 1.0 - (d - core) / (edge - core)
        return b"\xff\xff\xff" + bytes([int(round(255 * a * a))])
    return pixel


def star_sheet(x, y):
    # Eight 64 x 64 frames, four to a row, left to right and top to bottom:
    # a five-pointed star that turns a fifth of a turn and pulses over the
    # eight frames.
    frame = (y // 64) * 4 + x // 64
    cx, cy = x % 64 - 31.5, y % 64 - 31.5
    r = math.hypot(cx, cy)
    turn = frame * (2 * math.pi / 5) / 8
    a = math.atan2(cy, cx) - turn
    pulse = 0.8 + 0.2 * math.cos(frame * 2 * math.pi / 8)
    spike = abs(math.cos(a * 5 / 2))
    outline = (10 + 18 * spike ** 3) * pulse
    if r > outline + 1.5:
        return b"\0\0\0\0"
    t = min(1.0, r / max(outline, 1.0))
    c = mix((255, 255, 240), (255, 200, 70), t)
    alpha = 255 if r <= outline else int(255 * (outline + 1.5 - r) / 1.5)
    return bytes(c) + bytes([alpha])


def particle_pictures(root):
    folder = os.path.join(root, "particles")
    write_png(os.path.join(folder, "drop.png"), 32, 32, soft_disc(0.25, 1.0))
    write_png(os.path.join(folder, "spark.png"), 32, 32, soft_disc(0.3, 1.0))
    write_png(os.path.join(folder, "stars.png"), 256, 128, star_sheet)


def main():
    root = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "content", "textures")
    write_png(os.path.join(root, "background.png"), 1024, 768, background)
    write_png(os.path.join(root, "cur_normal.png"), 32, 32, cursor((250, 250, 250)))
    write_png(os.path.join(root, "cur_active.png"), 32, 32, cursor((255, 214, 90)))
    write_png(os.path.join(root, "cur_press.png"), 32, 32, cursor((240, 150, 60)))
    widget_pictures(root)
    particle_pictures(root)


if __name__ == "__main__":
    main()
