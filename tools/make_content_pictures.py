#!/usr/bin/env python3
"""Draws the pictures of the first content folder: the background of the
first layer, the three cursor looks, the pictures of the widget layer, the
particle pictures, the game cursor's kinds, the splash pictures beside the
content folder, the match-3 pictures, the pictures of the shared game
controls, the customers' figure, the hub's widgets and its shop. Plain PNG and JPEG
writing, no imaging library needed. Run from the repository root."""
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


def heart_mask(x, y):
    # A heart of 128 x 112 for a mask emitter, in two alpha levels: a golden
    # rim, fully opaque, around a pink fill at alpha 100. Particles start on
    # the rim about two and a half times as often as on the fill.
    u = (x - 63.5) / 48.0
    v = (60.5 - y) / 48.0
    def inside(a, b):
        return (a * a + b * b - 1) ** 3 - a * a * b ** 3 <= 0
    if not inside(u, v):
        return b"\0\0\0\0"
    rim = 0.14
    if all(inside(u + du, v + dv) for du, dv in ((rim, 0), (-rim, 0), (0, rim), (0, -rim))):
        return bytes((236, 120, 160, 100))
    return bytes((255, 210, 90, 255))


def particle_pictures(root):
    folder = os.path.join(root, "particles")
    write_png(os.path.join(folder, "drop.png"), 32, 32, soft_disc(0.25, 1.0))
    write_png(os.path.join(folder, "spark.png"), 32, 32, soft_disc(0.3, 1.0))
    write_png(os.path.join(folder, "stars.png"), 256, 128, star_sheet)
    write_png(os.path.join(folder, "heart_mask.png"), 128, 112, heart_mask)


# ---- JPEG pictures (baseline, 4:2:0, Huffman tables made for each picture) ----

JPEG_ZIGZAG = [0, 1, 8, 16, 9, 2, 3, 10, 17, 24, 32, 25, 18, 11, 4, 5, 12, 19, 26, 33, 40, 48, 41, 34, 27, 20, 13,
               6, 7, 14, 21, 28, 35, 42, 49, 56, 57, 50, 43, 36, 29, 22, 15, 23, 30, 37, 44, 51, 58, 59, 52, 45,
               38, 31, 39, 46, 53, 60, 61, 54, 47, 55, 62, 63]
JPEG_LUMA = [16, 11, 10, 16, 24, 40, 51, 61, 12, 12, 14, 19, 26, 58, 60, 55, 14, 13, 16, 24, 40, 57, 69, 56,
             14, 17, 22, 29, 51, 87, 80, 62, 18, 22, 37, 56, 68, 109, 103, 77, 24, 35, 55, 64, 81, 104, 113, 92,
             49, 64, 78, 87, 103, 121, 120, 101, 72, 92, 95, 98, 112, 100, 103, 99]
JPEG_CHROMA = [17, 18, 24, 47, 99, 99, 99, 99, 18, 21, 26, 66, 99, 99, 99, 99, 24, 26, 56, 99, 99, 99, 99, 99,
               47, 66, 99, 99, 99, 99, 99, 99] + [99] * 32
JPEG_COS = [[math.cos((2 * x + 1) * u * math.pi / 16) * (math.sqrt(0.5) if u == 0 else 1.0) / 2
             for x in range(8)] for u in range(8)]


def jpeg_quant(table, quality):
    scale = 5000 // quality if quality < 50 else 200 - 2 * quality
    return [min(255, max(1, (q * scale + 50) // 100)) for q in table]


def jpeg_block(samples, quant):
    """The quantised coefficients of an 8x8 block (row-major samples), in zigzag order."""
    rows = [[sum(c * v for c, v in zip(JPEG_COS[u], samples[y * 8:y * 8 + 8])) for u in range(8)]
            for y in range(8)]
    coeffs = [0] * 64
    for u in range(8):
        column = [rows[y][u] for y in range(8)]
        for v in range(8):
            coeffs[v * 8 + u] = sum(c * s for c, s in zip(JPEG_COS[v], column))
    return [int(round(coeffs[z] / quant[z])) for z in JPEG_ZIGZAG]


def jpeg_category(value):
    value = abs(value)
    size = 0
    while value:
        size += 1
        value >>= 1
    return size


def jpeg_symbols(block, previous_dc):
    """(dc symbol, dc bits) and [(ac symbol, bits)] of one block; bits as (value, length)."""
    diff = block[0] - previous_dc
    size = jpeg_category(diff)
    dc = (size, (diff if diff >= 0 else diff + (1 << size) - 1, size))
    ac = []
    run = 0
    for k in range(1, 64):
        value = block[k]
        if value == 0:
            run += 1
            continue
        while run > 15:
            ac.append((0xF0, (0, 0)))
            run -= 16
        size = jpeg_category(value)
        ac.append(((run << 4) | size, (value if value >= 0 else value + (1 << size) - 1, size)))
        run = 0
    if run:
        ac.append((0x00, (0, 0)))
    return dc, ac


def jpeg_table(counts):
    """Code lengths for the symbols counted, at most 16 bits, no code of all ones."""
    freq = [counts.get(i, 0) for i in range(256)] + [1]
    size = [0] * 257
    others = [-1] * 257
    while True:
        live = sorted((f, -i) for i, f in enumerate(freq) if f > 0)
        if len(live) < 2:
            break
        c1, c2 = -live[0][1], -live[1][1]
        freq[c1] += freq[c2]
        freq[c2] = 0
        size[c1] += 1
        while others[c1] >= 0:
            c1 = others[c1]
            size[c1] += 1
        others[c1] = c2
        size[c2] += 1
        while others[c2] >= 0:
            c2 = others[c2]
            size[c2] += 1
    bits = [0] * 33
    for length in size:
        if length:
            bits[length] += 1
    for i in range(32, 16, -1):
        while bits[i] > 0:
            j = i - 2
            while bits[j] == 0:
                j -= 1
            bits[i] -= 2
            bits[i - 1] += 1
            bits[j + 1] += 2
            bits[j] -= 1
    i = 16
    while bits[i] == 0:
        i -= 1
    bits[i] -= 1
    values = [s for _, s in sorted((size[s], s) for s in range(256) if size[s])]
    codes = {}
    code = 0
    k = 0
    for length in range(1, 17):
        for _ in range(bits[length]):
            codes[values[k]] = (code, length)
            code += 1
            k += 1
        code <<= 1
    return bits[1:17], values, codes


def write_jpeg(path, width, height, pixel, quality=88):
    """A baseline JPEG of a picture whose sides are multiples of 16."""
    ys, cbs, crs = [], [], []
    for y in range(height):
        row_y, row_cb, row_cr = [], [], []
        for x in range(width):
            r, g, b = pixel(x, y)
            row_y.append(0.299 * r + 0.587 * g + 0.114 * b - 128)
            row_cb.append(-0.168736 * r - 0.331264 * g + 0.5 * b)
            row_cr.append(0.5 * r - 0.418688 * g - 0.081312 * b)
        ys.append(row_y)
        cbs.append(row_cb)
        crs.append(row_cr)
    luma_q = jpeg_quant(JPEG_LUMA, quality)
    chroma_q = jpeg_quant(JPEG_CHROMA, quality)
    luma_qz = [luma_q[z] for z in JPEG_ZIGZAG]
    chroma_qz = [chroma_q[z] for z in JPEG_ZIGZAG]
    blocks = []   # (component, coefficients) in scan order
    for my in range(0, height, 16):
        for mx in range(0, width, 16):
            for by, bx in ((0, 0), (0, 8), (8, 0), (8, 8)):
                samples = [ys[my + by + j][mx + bx + i] for j in range(8) for i in range(8)]
                blocks.append((0, jpeg_block(samples, luma_q)))
            for comp, plane in ((1, cbs), (2, crs)):
                samples = [sum(plane[my + 2 * j + dy][mx + 2 * i + dx] for dy in (0, 1) for dx in (0, 1)) / 4
                           for j in range(8) for i in range(8)]
                blocks.append((comp, jpeg_block(samples, chroma_q)))
    previous = [0, 0, 0]
    symbols = []
    counts = [{}, {}, {}, {}]   # luma dc, luma ac, chroma dc, chroma ac
    for comp, block in blocks:
        dc, ac = jpeg_symbols(block, previous[comp])
        previous[comp] = block[0]
        kind = 0 if comp == 0 else 2
        counts[kind][dc[0]] = counts[kind].get(dc[0], 0) + 1
        for symbol, _ in ac:
            counts[kind + 1][symbol] = counts[kind + 1].get(symbol, 0) + 1
        symbols.append((kind, dc, ac))
    tables = [jpeg_table(c) for c in counts]

    out = bytearray()
    accumulator = 0
    filled = 0

    def put(value, length):
        nonlocal accumulator, filled
        accumulator = (accumulator << length) | (value & ((1 << length) - 1))
        filled += length
        while filled >= 8:
            byte = (accumulator >> (filled - 8)) & 0xFF
            out.append(byte)
            if byte == 0xFF:
                out.append(0)
            filled -= 8
        accumulator &= (1 << filled) - 1

    for kind, dc, ac in symbols:
        put(*tables[kind][2][dc[0]])
        put(*dc[1])
        for symbol, bits in ac:
            put(*tables[kind + 1][2][symbol])
            put(*bits)
    if filled:
        put((1 << (8 - filled)) - 1, 8 - filled)

    def segment(marker, body):
        return bytes([0xFF, marker]) + struct.pack(">H", len(body) + 2) + body

    data = b"\xff\xd8"
    data += segment(0xE0, b"JFIF\x00\x01\x01\x00\x00\x01\x00\x01\x00\x00")
    data += segment(0xDB, bytes([0]) + bytes(luma_qz) + bytes([1]) + bytes(chroma_qz))
    data += segment(0xC0, struct.pack(">BHHB", 8, height, width, 3) + bytes([1, 0x22, 0, 2, 0x11, 1, 3, 0x11, 1]))
    for klass_id, table in ((0x00, tables[0]), (0x10, tables[1]), (0x01, tables[2]), (0x11, tables[3])):
        data += segment(0xC4, bytes([klass_id]) + bytes(table[0]) + bytes(table[1]))
    data += segment(0xDA, bytes([3, 1, 0x00, 2, 0x11, 3, 0x11, 0, 63, 0]))
    data += bytes(out) + b"\xff\xd9"
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as f:
        f.write(data)


def clamp_colour(c):
    return tuple(max(0, min(255, int(round(v)))) for v in c)


def splash_lake(x, y):
    # Dusk over a still lake in a hollow between hills; the sun sinks into the water.
    # x may run past the 1024 columns of the screen (the side pictures continue it).
    horizon = 430
    sun_x, sun_y = 512, 360
    hill = horizon - 70 - 50 * math.cos((x - 512) / 260.0) - 14 * math.sin(x / 53.0)
    if y < hill:
        c = mix((38, 40, 96), (246, 150, 92), (y / hill) ** 1.4)
        d = math.hypot(x - sun_x, y - sun_y)
        if d < 58:
            c = (255, 222, 140)
        elif d < 130:
            c = mix((255, 200, 120), c, (d - 58) / 72.0)
    elif y < horizon:
        c = mix((52, 44, 70), (84, 64, 84), (y - hill) / max(1.0, horizon - hill))
    else:
        t = (y - horizon) / (768.0 - horizon)
        c = mix((200, 120, 96), (24, 30, 70), t ** 0.6)
        # The sun's glitter on the water, in broken lines.
        if abs(x - sun_x) < 70 * (1 - t) + 6 and int(y) % 9 < 3 and (int(x) // 11 + int(y)) % 3:
            c = mix(c, (255, 224, 160), 0.6 * (1 - t))
    return clamp_colour(c)


def splash_farm(x, y):
    # Morning on the farm: sky, rolling fields in stripes and a red barn.
    horizon = 380 + 30 * math.sin(x / 170.0)
    if y < horizon:
        c = mix((120, 180, 238), (226, 240, 250), y / horizon)
        for cx, cy, r in ((230, 130, 60), (300, 150, 46), (760, 90, 54), (820, 112, 40)):
            if math.hypot((x - cx) / 1.8, y - cy) < r:
                c = mix(c, (255, 255, 255), 0.85)
    else:
        t = (y - horizon) / (768.0 - horizon)
        c = mix((150, 196, 92), (70, 128, 46), t)
        if ((x + 2.2 * y) // 40) % 2 == 0 and x > 500:
            c = mix(c, (214, 184, 96), 0.55)
    # The barn with its roof.
    if 250 <= x < 470 and 300 <= y < 520:
        c = (168, 46, 38) if y >= 360 else c
        if y < 360 and abs(x - 360) < (y - 300) * 1.9 + 2:
            c = (120, 40, 34)
        if 320 <= x < 400 and 420 <= y < 520:
            c = (238, 226, 206) if (x - 320) % 40 < 4 or (y - 420) % 50 < 4 or abs((x - 320) % 40 - (y - 420) % 50) < 3 else (120, 32, 28)
    return clamp_colour(c)


def splash_night(x, y):
    # The farm asleep: a deep blue sky with stars and a moon over dark hills.
    hill = 520 + 36 * math.sin(x / 130.0 + 0.7) + 12 * math.sin(x / 41.0)
    if y < hill:
        c = mix((8, 12, 40), (38, 52, 104), y / hill)
        h = (x * 374761393 + y * 668265263) & 0xFFFFFFFF
        h = ((h ^ (h >> 13)) * 1274126177) & 0xFFFFFFFF
        if h % 1400 == 0:
            c = mix(c, (250, 250, 230), 0.5 + (h >> 20) % 50 / 100.0)
        d = math.hypot(x - 760, y - 170)
        if d < 52 and math.hypot(x - 780, y - 160) >= 46:
            c = (250, 246, 214)
        elif d < 90:
            c = mix((80, 90, 140), c, (d - 52) / 38.0) if d >= 52 else c
    else:
        c = mix((24, 40, 34), (8, 16, 14), (y - hill) / (768.0 - hill))
    # A farmhouse on the hill with one lit window.
    if 150 <= x < 250 and 500 <= y < 580 or 150 <= x < 250 and 460 <= y < 500 and abs(x - 200) < (y - 460) * 1.25:
        c = (14, 18, 24)
        if 186 <= x < 208 and 524 <= y < 550:
            c = (255, 214, 120)
    return clamp_colour(c)


def splash_pictures():
    # Splash pictures beside the content folder; the first one has its own
    # side pictures for wide screens, the others are mirrored at the sides.
    folder = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "screenbranding")
    write_jpeg(os.path.join(folder, "splash1.jpg"), 1024, 768, splash_lake)
    write_jpeg(os.path.join(folder, "splash1_left.jpg"), 208, 768, lambda x, y: splash_lake(x - 208, y))
    write_jpeg(os.path.join(folder, "splash1_right.jpg"), 208, 768, lambda x, y: splash_lake(x + 1024, y))
    write_jpeg(os.path.join(folder, "splash2.jpg"), 1024, 768, splash_farm)
    write_jpeg(os.path.join(folder, "splash3.jpg"), 1024, 768, splash_night)


# ---- the game cursor's kinds (frames side by side) ----


def cursor_frames(size, frames, draw):
    """A picture of `frames` frames of size x size, side by side; draw(frame, x, y) gives RGBA bytes."""
    return lambda x, y: draw(x // size, x % size, y)


def arrow(colour, shift=0):
    def pixel(x, y):
        y -= shift
        x -= shift // 2
        inside = 0 <= x <= y * 0.62 and 0 <= y < 26 and x < 18
        if inside and (x == 0 or y == 25 or x >= y * 0.62 - 1.2):
            return b"\x20\x20\x20\xff"
        if inside:
            return bytes(colour) + b"\xff"
        return b"\0\0\0\0"
    return pixel


def hand(closed):
    # A palm with four fingers that curl in as the hand closes (0 open, 1 closed).
    def pixel(x, y):
        cx, cy = 16, 20
        palm = math.hypot((x - cx) / 1.1, y - cy) < 8
        finger = False
        for k in range(4):
            fx = 9 + 4.6 * k
            top = 4 + 8 * closed + (2 if k in (0, 3) else 0)
            if abs(x - fx) < 1.9 and top <= y < cy:
                finger = True
        thumb = abs((x - 6) - (y - 16) * 0.6) < 2 and 14 <= y < 22 and closed < 0.7
        if palm or finger or thumb:
            edge = not (math.hypot((x - cx) / 1.1, y - cy) < 6.8) and palm and not finger
            return b"\x50\x34\x20\xff" if edge else b"\xf2\xcc\xa6\xff"
        return b"\0\0\0\0"
    return pixel


def gear(angle):
    def pixel(x, y):
        dx, dy = x - 15.5, y - 15.5
        r = math.hypot(dx, dy)
        a = math.atan2(dy, dx) - angle
        tooth = (math.cos(8 * a) > 0.3)
        outer = 14 if tooth else 11
        if r < 4:
            return b"\0\0\0\0"
        if r < outer:
            shade = 150 + int(60 * math.cos(a + angle - 0.8))
            return bytes((shade, shade, min(255, shade + 20))) + b"\xff"
        return b"\0\0\0\0"
    return pixel


def finger(tap):
    def pixel(x, y):
        y -= tap
        index = abs(x - 12) < 2.6 and 2 <= y < 18
        fist = 8 <= x < 26 and 15 <= y < 30 and math.hypot(x - 17, y - 22) < 11
        if index or fist:
            edge = (index and abs(x - 12) >= 1.6) or (fist and math.hypot(x - 17, y - 22) >= 9.8)
            return b"\x50\x34\x20\xff" if edge else b"\xf2\xcc\xa6\xff"
        return b"\0\0\0\0"
    return pixel


def game_cursor_pictures(root):
    folder = os.path.join(root, "cursors")
    write_png(os.path.join(folder, "pointer.png"), 32, 32, arrow((255, 246, 220)))
    click_colours = [(255, 246, 220), (255, 224, 150), (255, 190, 90), (240, 150, 60)]
    write_png(os.path.join(folder, "click.png"), 128, 32,
              cursor_frames(32, 4, lambda f, x, y: arrow(click_colours[f], f)(x, y)))
    write_png(os.path.join(folder, "take.png"), 128, 32, cursor_frames(32, 4, lambda f, x, y: hand(f / 3.0)(x, y)))
    write_png(os.path.join(folder, "gear.png"), 256, 32,
              cursor_frames(32, 8, lambda f, x, y: gear(f * math.pi / 32)(x, y)))
    write_png(os.path.join(folder, "finger.png"), 64, 32, cursor_frames(32, 2, lambda f, x, y: finger(2 * f)(x, y)))
# ---- the match-3 board -------------------------------------------------------------

# The board settings (content/match3setting.xml) use 45 x 45 cells, frame
# pictures whose quads are given there, and the frame ranges of the chip
# animations drawn here: chips 0 still, 1-7 glint, 8-15 active; bombs 0-7
# still, 8-15 active; the splash 0-3 still, 4-7 waking, 8-11 active, 12-15
# calming down.
CELL = 45
CHIP = 44
CHIP_COLOURS = [
    ((236, 70, 60), (150, 24, 20)),     # 1 tomato red
    ((250, 150, 40), (190, 84, 10)),    # 2 carrot orange
    ((250, 222, 70), (196, 150, 20)),   # 3 corn yellow
    ((120, 204, 80), (50, 120, 30)),    # 4 cabbage green
    ((160, 90, 200), (82, 34, 120)),    # 5 plum purple
    ((80, 150, 236), (26, 70, 160)),    # 6 berry blue
    ((250, 140, 190), (190, 60, 120)),  # 7 radish pink
    ((196, 150, 100), (120, 80, 44)),   # 8 potato brown
]


def board(x, y):
    # 14 x 12 squares of soil and grass in a light checker, darker at the rim.
    cx, cy = x // CELL, y // CELL
    base = (178, 150, 100) if (cx + cy) % 2 == 0 else (160, 132, 86)
    u, v = (x % CELL) / (CELL - 1.0), (y % CELL) / (CELL - 1.0)
    edge = min(u, v, 1.0 - u, 1.0 - v)
    c = mix((126, 100, 62), base, min(1.0, edge * 8.0))
    grain = 6 * math.sin(x * 0.7 + y * 0.3) * math.sin(y * 0.21)
    return bytes(max(0, min(255, int(k + grain))) for k in c) + b"\xff"


def tile(top, bottom, rim):
    # A rounded tile filling a cell, lit from the top left.
    def pixel(x, y):
        if not rounded(CELL, CELL, 7, x, y):
            return CLEAR
        if not rounded(CELL - 4, CELL - 4, 5, x - 2, y - 2) or x < 2 or y < 2:
            return bytes(rim) + b"\xff"
        c = mix(top, bottom, (x + y) / (2.0 * CELL))
        if math.hypot(x - 14, y - 13) < 6:
            c = mix(c, (255, 255, 255), 0.5)
        return bytes(c) + b"\xff"
    return pixel


def ice(x, y):
    # A pale, half-clear ice sheet with a few cracks.
    if not rounded(CELL, CELL, 6, x, y):
        return CLEAR
    crack = abs((x - 8) * 0.8 - (y - 5)) < 1.0 or abs((x - 30) + (y - 40) * 0.6) < 1.0
    if crack:
        return b"\xf4\xfc\xff\xe6"
    c = mix((200, 236, 255), (140, 196, 240), y / (CELL - 1.0))
    return bytes(c) + b"\xa0"


def crate(variant):
    # A wooden box: planks across (1), upright (2) or with a cross brace (3).
    def pixel(x, y):
        if x < 3 or y < 3 or x > CELL - 4 or y > CELL - 4:
            return b"\x5a\x3a\x1e\xff"
        if variant == 1:
            seam = y % 13 == 0
        elif variant == 2:
            seam = x % 13 == 0
        else:
            seam = abs(x - y) < 2 or abs(x + y - (CELL - 1)) < 2
        if seam:
            return b"\x6e\x48\x24\xff"
        grain = 10 * math.sin((x if variant != 2 else y) * 0.9)
        c = (int(186 + grain), int(132 + grain * 0.7), 70)
        return bytes(c) + b"\xff"
    return pixel


def frame_sheet(colour, dark, alpha=255):
    # The board frame: a band 10 pixels wide just inside the edges of the big
    # quad (24, 24, 80, 80) and of the small quad (150, 49, 30, 30). Quads are
    # in texture pixels counted from the bottom row.
    big, small, band = (24, 24, 80, 80), (150, 49, 30, 30), 10
    height = 128

    def in_band(q, x, y, radius):
        qx, qy, qw, qh = q
        if not (qx <= x < qx + qw and qy <= y < qy + qh):
            return None
        lx, ly = x - qx, y - qy
        if not rounded(qw, qh, radius, lx, ly):
            return None
        d = min(lx, ly, qw - 1 - lx, qh - 1 - ly)
        return d if d < band else None

    def pixel(x, py):
        y = height - 1 - py
        d = in_band(big, x, y, 10)
        if d is None:
            d = in_band(small, x, y, 4)
        if d is None:
            return CLEAR
        c = mix(colour, dark, abs(d - band / 2.0) / (band / 2.0))
        return bytes(c) + bytes([alpha])
    return pixel


def chip_frame(colour, frame, shape):
    # One 44 x 44 frame of a colour chip: a round, leaf-topped or long piece
    # with a highlight; frames 1-7 sweep a glint over it, 8-15 make it swell.
    light, dark = colour
    scale = 1.0 + (0.08 * math.sin((frame - 8) * math.pi / 4) if frame >= 8 else 0.0)
    glint = (frame - 1) / 6.0 if 1 <= frame <= 7 else None

    def pixel(x, y):
        cx, cy = (x - 21.5) / scale, (y - 23.5) / scale
        if shape == 0:
            r = math.hypot(cx, cy) / 17.0
        elif shape == 1:
            r = math.hypot(cx / 1.0, cy / 0.82) / 17.0
        else:
            r = math.hypot(cx / 0.78, cy / 1.05) / 17.0
        if r > 1.0:
            if shape != 2 and -3 < cx < 3 and -21 < cy < -14:
                return b"\x3c\x8c\x2c\xff"   # a stalk
            return CLEAR
        c = mix(light, dark, max(0.0, r * 0.9 + (cx + cy) / 80.0))
        if math.hypot(cx + 6, cy + 6) < 4.5:
            c = mix(c, (255, 255, 255), 0.6)
        if glint is not None:
            band = abs((cx - cy) / 40.0 + 1.0 - 2.0 * glint)
            if band < 0.15:
                c = mix(c, (255, 255, 255), 0.7 * (1.0 - band / 0.15))
        return bytes(c) + b"\xff"
    return pixel


def sheet(frame_pixel):
    # Sixteen 44 x 44 frames, four to a row, left to right, top row first.
    def pixel(x, y):
        frame = (y // CHIP) * 4 + x // CHIP
        return frame_pixel(frame)(x % CHIP, y % CHIP)
    cache = {}

    def cached(x, y):
        frame = (y // CHIP) * 4 + x // CHIP
        if frame not in cache:
            cache[frame] = frame_pixel(frame)
        return cache[frame](x % CHIP, y % CHIP)
    return cached


def bomb_frame(level):
    # A dark ball with a fuse; the spark flickers while still and flares when
    # active. Bigger levels have more bands.
    def make(frame):
        active = frame >= 8
        spark = 3.0 + (frame % 4) * (1.5 if active else 0.6)

        def pixel(x, y):
            cx, cy = x - 21.5, y - 25.5
            r = math.hypot(cx, cy)
            sx, sy = x - 30.0, y - 6.0
            if math.hypot(sx, sy) < spark:
                return bytes(mix((255, 250, 200), (255, 140, 20), math.hypot(sx, sy) / spark)) + b"\xff"
            if 26 <= x <= 29 and 9 <= y <= 14:
                return b"\x8c\x6e\x46\xff"
            if r > 15.0:
                return CLEAR
            c = mix((90, 90, 100), (20, 20, 26), r / 15.0)
            if level >= 2 and abs(cy) < 2:
                c = (200, 40, 40)
            if level >= 3 and abs(cx) < 2:
                c = (200, 40, 40)
            if math.hypot(cx + 5, cy + 5) < 3:
                c = mix(c, (255, 255, 255), 0.5)
            return bytes(c) + b"\xff"
        return pixel
    return make


def splash_frame(frame):
    # A straw hive; it wakes (4-7), hums with bees (8-11) and calms (12-15).
    if frame < 4:
        wake = 0.0
    elif frame < 8:
        wake = (frame - 3) / 4.0
    elif frame < 12:
        wake = 1.0
    else:
        wake = (16 - frame) / 4.0
    wobble = 1.5 * wake * math.sin(frame * 1.7)

    def pixel(x, y):
        cx, cy = x - 21.5 - wobble, y - 24.0
        if cy < -14 or cy > 17 or abs(cx) > 17 * math.sqrt(max(0.0, 1.0 - ((cy - 17) / 31.0) ** 2)):
            for k in range(3):
                a = frame * 0.8 + k * 2.1
                bx, by = 21.5 + 17 * math.cos(a), 14 + 10 * math.sin(a)
                if wake > 0.3 and math.hypot(x - bx, y - by) < 2.5:
                    return b"\x28\x22\x10\xff"
            return CLEAR
        ring = int((cy + 14) // 6) % 2
        c = (226, 178, 70) if ring == 0 else (196, 146, 52)
        if abs(cx) < 4 and 8 < cy < 15:
            c = (60, 40, 20)
        return bytes(mix(c, (255, 230, 120), 0.3 * wake)) + b"\xff"
    return pixel


def turned_coin(squeeze, light, dark, ring):
    # A gold coin seen turned about its upright axis: squeeze is how much of
    # its width shows (1 facing the player).
    def pixel(x, y):
        cx, cy = (x - 21.5) / max(squeeze, 0.12), y - 21.5
        r = math.hypot(cx, cy)
        if r > 16:
            return CLEAR
        c = mix(light, dark, r / 16.0)
        if 11 < r < 13:
            c = ring
        return bytes(c) + b"\xff"
    return pixel


def price_coin(x, y):
    # The coin before a price in the shop's tool-tips, facing the player.
    return turned_coin(1.0, (255, 232, 110), (200, 150, 30), (180, 130, 20))(x + 5, y + 5)


def coin_frame(frame):
    # A gold coin turning about its upright axis.
    return turned_coin(abs(math.cos(frame * math.pi / 8)), (255, 232, 110), (200, 150, 30), (180, 130, 20))


def match3_pictures(root):
    """The board, cell, frame and chip pictures of the match-3 board, in
    content/match3."""
    out = os.path.join(root, "..", "match3")
    write_png(os.path.join(out, "board.png"), 14 * CELL, 12 * CELL, board)
    write_png(os.path.join(out, "golden_tile.png"), CELL, CELL, tile((255, 226, 110), (214, 160, 30), (150, 104, 10)))
    write_png(os.path.join(out, "silver_tile.png"), CELL, CELL, tile((236, 240, 246), (166, 176, 190), (110, 116, 130)))
    write_png(os.path.join(out, "ace.png"), CELL, CELL, ice)
    for n in (1, 2, 3):
        write_png(os.path.join(out, "box_tile%d.png" % n), CELL, CELL, crate(n))
    write_png(os.path.join(out, "frame.png"), 256, 128, frame_sheet((170, 120, 64), (92, 58, 26)))
    write_png(os.path.join(out, "shade.png"), 256, 128, frame_sheet((0, 0, 0), (0, 0, 0), 90))
    write_png(os.path.join(out, "grass.png"), 256, 128, frame_sheet((120, 200, 80), (50, 116, 34)))
    for n, colour in enumerate(CHIP_COLOURS, start=1):
        write_png(os.path.join(out, "chip%d.png" % n), 4 * CHIP, 4 * CHIP,
                  sheet(lambda frame, colour=colour, n=n: chip_frame(colour, frame, n % 3)))
    for level in (1, 2, 3):
        write_png(os.path.join(out, "bomb%d.png" % level), 4 * CHIP, 4 * CHIP, sheet(bomb_frame(level)))
    write_png(os.path.join(out, "splash.png"), 4 * CHIP, 4 * CHIP, sheet(splash_frame))
    match3_coin_sheet(out)


# 5 x 7 letters of the lettered pictures (the banner of a won level, the
# maker's name): one string per row, top row first.
LETTERS = {
    "A": ["01110", "10001", "10001", "11111", "10001", "10001", "10001"],
    "B": ["11110", "10001", "10001", "11110", "10001", "10001", "11110"],
    "D": ["11110", "10001", "10001", "10001", "10001", "10001", "11110"],
    "E": ["11111", "10000", "10000", "11110", "10000", "10000", "11111"],
    "L": ["10000", "10000", "10000", "10000", "10000", "10000", "11111"],
    "N": ["10001", "11001", "10101", "10011", "10001", "10001", "10001"],
    "O": ["01110", "10001", "10001", "10001", "10001", "10001", "01110"],
    "R": ["11110", "10001", "10001", "11110", "10100", "10010", "10001"],
    "T": ["11111", "00100", "00100", "00100", "00100", "00100", "00100"],
    "V": ["10001", "10001", "10001", "10001", "10001", "01010", "00100"],
    "W": ["10001", "10001", "10001", "10101", "10101", "11011", "10001"],
    "!": ["00100", "00100", "00100", "00100", "00100", "00000", "00100"],
    " ": ["00000"] * 7,
}

# The words on the banner of a won level, in those letters drawn 4 times as
# large.
BANNER_WORDS = "WELL DONE!"
BANNER_SCALE = 4
BANNER_LEFT = (400 - (6 * len(BANNER_WORDS) - 1) * BANNER_SCALE) // 2
BANNER_TOP = 55 - 7 * BANNER_SCALE // 2


def banner_letter(x, y):
    """Whether (x, y) of the banner lies on a letter of its words."""
    col, row = (x - BANNER_LEFT) // BANNER_SCALE, (y - BANNER_TOP) // BANNER_SCALE
    if x < BANNER_LEFT or y < BANNER_TOP or row >= 7 or col >= 6 * len(BANNER_WORDS):
        return False
    glyph, c = LETTERS[BANNER_WORDS[col // 6]], col % 6
    return c < 5 and glyph[row][c] == "1"


def ribbon(x, y):
    # The banner of a won level: a red ribbon with folded, notched ends and a
    # golden border, its words in gold along its middle between two golden
    # beads.
    w, h = 400, 110
    body = 60 <= x < w - 60 and 20 <= y < h - 20
    end = (x < 70 or x >= w - 70) and 34 <= y < h - 6
    if end:
        dx = x if x < 70 else w - 1 - x
        if dx < 26 - abs(y - (34 + h - 6) / 2.0) * 0.7:
            end = False  # the notch
    if not body and not end:
        return CLEAR
    if not body:
        c = mix((150, 20, 30), (100, 10, 20), (y - 34) / 70.0)
        return bytes(c) + b"\xff"
    rim = y < 26 or y >= h - 26
    if rim:
        return bytes(mix((255, 220, 100), (200, 150, 30), (y % 6) / 5.0)) + b"\xff"
    c = mix((226, 50, 50), (170, 24, 34), (y - 26) / 58.0)
    if banner_letter(x, y):
        return bytes(mix((255, 240, 160), (230, 170, 40), (y - BANNER_TOP) / 28.0)) + b"\xff"
    if banner_letter(x - 2, y - 2):
        return bytes(mix(c, (90, 10, 16), 0.7)) + b"\xff"  # the letters' shadow
    bead = min(math.hypot(x - 66, y - h / 2.0), math.hypot(x - (w - 67), y - h / 2.0))
    if bead < 6:
        c = mix((255, 236, 150), (214, 160, 30), bead / 6.0)
    return bytes(c) + b"\xff"


def star(size):
    # A five-pointed golden star with a dark rim and a light centre.
    def pixel(x, y):
        cx, cy = x - (size - 1) / 2.0, (size - 1) / 2.0 - y
        r = math.hypot(cx, cy) / (size / 2.0)
        a = math.atan2(cy, cx) - math.pi / 2
        k = math.cos(math.pi / 5) / math.cos((a % (2 * math.pi / 5)) - math.pi / 5)
        outline = 0.42 + (k - 0.42) * (0.5 + 0.5 * math.cos(5 * a))
        if r > outline:
            return CLEAR
        if r > outline - 0.08:
            return b"\x9a\x62\x0a\xff"
        return bytes(mix((255, 246, 180), (240, 180, 30), r / outline)) + b"\xff"
    return pixel


def sparkle(size):
    # A white four-pointed glint fading to clear.
    def pixel(x, y):
        cx, cy = abs(x - (size - 1) / 2.0), abs(y - (size - 1) / 2.0)
        d = (cx * cy) ** 0.5 + 0.15 * math.hypot(cx, cy)
        alpha = max(0.0, 1.0 - d / (size * 0.18))
        return b"\xff\xfa\xdc" + bytes([int(255 * alpha)])
    return pixel


def level_complete_pictures(root):
    """The sprites of the level-complete effect, in content/match3."""
    out = os.path.join(root, "..", "match3")
    write_png(os.path.join(out, "complete_banner.png"), 400, 110, ribbon)
    write_png(os.path.join(out, "complete_star.png"), 72, 72, star(72))
    write_png(os.path.join(out, "complete_sparkle.png"), 40, 40, sparkle(40))


# ---- the shared game controls: hand buttons, tool-tip frames, side bars ----

PARCHMENT_TOP, PARCHMENT_BOTTOM, INK = (252, 244, 222), (236, 220, 184), (110, 78, 42)


def frame(width, height, radius, top, bottom, rim, shelf=0, shelf_colour=(196, 160, 104)):
    """A tool-tip frame: a rounded parchment plate whose lowest `shelf` rows
    form a darker band (for a price under the text)."""
    base = plate(width, height, radius, top, bottom, rim, 3)

    def pixel(x, y):
        c = base(x, y)
        if c != CLEAR and shelf and 3 <= y - (height - shelf) and y < height - 3 and 3 <= x < width - 3:
            return bytes(mix(shelf_colour, bottom, (y - (height - shelf)) / float(shelf))) + b"\xff"
        return c
    return pixel


def pointer(width, height, direction, fill=PARCHMENT_TOP, rim=INK):
    """A pointer triangle with an ink rim: "down", "up" or "right" is where its tip points."""
    def pixel(x, y):
        if direction == "right":
            along, across, length, span = x, y, width, height
        else:
            along, across, length, span = (y if direction == "down" else height - 1 - y), x, height, width
        t = along / float(length - 1)
        half = (1.0 - t) * span / 2.0
        d = abs(across - (span - 1) / 2.0)
        if d > half:
            return CLEAR
        if d > half - 2.0:
            return bytes(rim) + b"\xff"
        return bytes(fill) + b"\xff"
    return pixel


def side_bar(mirror):
    """A strip of upright planks with a carved edge towards the screen."""
    def pixel(x, y):
        if mirror:
            x = 207 - x
        plank = x // 52
        grain = 0.5 + 0.5 * math.sin(y / 23.0 + plank * 1.7 + math.sin(x / 9.0))
        c = mix((120, 82, 46), (156, 110, 64), grain * 0.7 + (plank % 2) * 0.15)
        if x % 52 in (0, 1):
            c = (78, 52, 28)
        if x >= 196:
            c = mix(c, (60, 40, 22), (x - 196) / 11.0)
        return bytes(c) + b"\xff"
    return pixel


def eye_button(top, bottom, rim, pupil):
    base = plate(72, 48, 14, top, bottom, rim, 3)

    def pixel(x, y):
        c = base(x, y)
        if c == CLEAR:
            return c
        d = ((x - 35.5) / 22.0) ** 2 + ((y - 23.5) / 11.0) ** 2
        if d <= 1.0:
            if math.hypot(x - 35.5, y - 23.5) < 7:
                return bytes(pupil) + b"\xff"
            return b"\xfa\xfa\xf4\xff"
        return c
    return pixel


# The dialogue and tutorial bubble leaves its first columns, on the side of
# the speaker's portrait, clear: the portrait's ring (64 in radius, centred 42
# left of the bubble picture's edge, moved up to 16 further right while its
# speaker talks) then stands beside the bubble's rim, never behind it.
BUBBLE_CLEAR = 44


def bubble(width, height, radius, top, bottom, rim, clear=BUBBLE_CLEAR):
    base = frame(width - clear, height, radius, top, bottom, rim)

    def pixel(x, y):
        return CLEAR if x < clear else base(x - clear, y)
    return pixel


def control_pictures(root):
    """The pictures of the shared game controls, in textures/controls, and
    the four wooden panels of the frame around every screen."""
    out = os.path.join(root, "controls")
    wood = ((150, 104, 60), (110, 74, 40), (70, 46, 24))
    write_png(os.path.join(out, "left_panel.png"), 28, 768, plate(28, 768, 6, *wood, 3))
    write_png(os.path.join(out, "right_panel.png"), 28, 768, plate(28, 768, 6, *wood, 3))
    write_png(os.path.join(out, "top_panel.png"), 968, 27, plate(968, 27, 6, *wood, 3))
    write_png(os.path.join(out, "bottom_panel.png"), 968, 27, plate(968, 27, 6, *wood, 3))
    write_png(os.path.join(out, "button_normal.png"), 140, 44, plate(140, 44, 16, (150, 206, 110), (90, 150, 60),
                                                                       (52, 90, 34)))
    write_png(os.path.join(out, "button_active.png"), 140, 44, plate(140, 44, 16, (184, 232, 140), (120, 184, 80),
                                                                       (52, 90, 34)))
    write_png(os.path.join(out, "button_pressed.png"), 140, 44, plate(140, 44, 16, (96, 150, 64), (130, 190, 90),
                                                                        (40, 70, 26)))
    write_png(os.path.join(out, "eye_normal.png"), 72, 48, eye_button((236, 224, 190), (200, 180, 130), INK,
                                                                        (60, 110, 170)))
    write_png(os.path.join(out, "eye_active.png"), 72, 48, eye_button((250, 242, 214), (222, 202, 150), INK,
                                                                        (70, 140, 210)))
    write_png(os.path.join(out, "eye_pressed.png"), 72, 48, eye_button((200, 180, 130), (236, 224, 190), INK,
                                                                         (40, 80, 130)))
    write_png(os.path.join(out, "eye_disable.png"), 72, 48, eye_button((200, 200, 196), (160, 160, 156),
                                                                         (100, 100, 98), (130, 130, 130)))
    write_png(os.path.join(out, "tooltip.png"), 64, 64, frame(64, 64, 14, PARCHMENT_TOP, PARCHMENT_BOTTOM, INK))
    write_png(os.path.join(out, "quest_tooltip.png"), 32, 32, frame(32, 32, 8, (246, 238, 250), (222, 208, 236),
                                                                      (96, 70, 120)))
    # 160 x 160: the dialogue bubble's slices (83 + 35 across, 90 + 35 down) fit in it.
    write_png(os.path.join(out, "hint_window.png"), 160, 160, bubble(160, 160, 14, (240, 248, 252),
                                                                       (210, 228, 240), (60, 90, 120)))
    # The help overlay's boxes: the same plate without the clear side.
    write_png(os.path.join(out, "help_window.png"), 160, 160, frame(160, 160, 14, (240, 248, 252),
                                                                      (210, 228, 240), (60, 90, 120)))
    write_png(os.path.join(out, "hint_market.png"), 64, 128, frame(64, 128, 14, PARCHMENT_TOP, PARCHMENT_BOTTOM,
                                                                     INK, shelf=60))
    write_png(os.path.join(out, "hint_pointer_down.png"), 28, 18, pointer(28, 18, "down"))
    write_png(os.path.join(out, "hint_pointer_up.png"), 28, 18, pointer(28, 18, "up"))
    write_png(os.path.join(out, "hint_pointer_right.png"), 18, 28, pointer(18, 28, "right"))
    write_png(os.path.join(out, "left_bar.png"), 208, 768, side_bar(False))
    write_png(os.path.join(out, "right_bar.png"), 208, 768, side_bar(True))


def blob(width, height, fill, rim, shape="round"):
    """A filled shape with a darker rim on a clear ground: "round" is an
    ellipse, "box" a rounded box."""
    def pixel(x, y):
        u = (x + 0.5) / width * 2 - 1
        v = (y + 0.5) / height * 2 - 1
        if shape == "round":
            d = u * u + v * v
            edge = 1 - 4.0 / min(width, height)
        else:
            d = max(abs(u), abs(v))
            edge = 1 - 3.0 / min(width, height)
        if d > 1:
            return b"\x00\x00\x00\x00"
        return bytes(rim if d > edge else fill) + b"\xff"
    return pixel


def customer_pictures():
    """The pictures of the customer figures, their baskets and the
    collector's table, in content/customers."""
    out = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "content", "customers")
    skin, shirt, trousers, ink = (238, 196, 160), (70, 120, 200), (90, 70, 50), (40, 30, 20)
    wicker, wicker_dark = (200, 150, 80), (130, 90, 40)
    pictures = {
        "body.png": (60, 90, blob(60, 90, shirt, ink, "box")),
        "legs.png": (50, 60, blob(50, 60, trousers, ink, "box")),
        "arm.png": (16, 50, blob(16, 50, shirt, ink, "box")),
        "hand.png": (18, 18, blob(18, 18, skin, ink)),
        "head.png": (48, 48, blob(48, 48, skin, ink)),
        "head_happy.png": (48, 48, blob(48, 48, (250, 206, 170), (200, 60, 60))),
        "backpack.png": (40, 50, blob(40, 50, (120, 150, 60), ink, "box")),
        "straps.png": (40, 50, blob(40, 50, (90, 110, 40), ink, "box")),
        "cart.png": (120, 40, blob(120, 40, (150, 100, 60), ink, "box")),
        "basket_back.png": (60, 40, blob(60, 40, wicker_dark, ink, "box")),
        "basket_front.png": (60, 20, blob(60, 20, wicker, wicker_dark, "box")),
        "table.png": (40, 30, blob(40, 30, (230, 220, 190), ink, "box")),
        "empty.png": (2, 2, lambda x, y: b"\x00\x00\x00\x00"),
    }
    for name, (w, h, pixel) in pictures.items():
        write_png(os.path.join(out, name), w, h, pixel)


def waggon_wheel_picture():
    """The waggon's wheel: a rim with four spokes, so that its turning shows."""
    out = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "content", "customers")
    size, wood, ink = 60, (150, 100, 60), (60, 40, 20)

    def pixel(x, y):
        u, v = x + 0.5 - size / 2, y + 0.5 - size / 2
        r = (u * u + v * v) ** 0.5
        if r > size / 2:
            return CLEAR
        if r > size / 2 - 5 or r < 5 or abs(u) < 2 or abs(v) < 2:
            return bytes(ink if r > size / 2 - 2 else wood) + b"\xff"
        return CLEAR
    write_png(os.path.join(out, "waggon_ring.png"), size, size, pixel)


def customer_bubble_pictures():
    """The customers' speech bubble: a frame and an inside, both 210 x 63 with
    rounded corners that stay as they are while the middle stretches, a tail
    pointing down-left, and the table the normal-level customers take from."""
    out = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "content", "customers")
    w, h, corner = 210, 63, 14
    ink, paper = (70, 50, 30), (255, 250, 232)

    def inside_corner(x, y, inset):
        cx = min(max(x + 0.5, corner), w - corner)
        cy = min(max(y + 0.5, corner), h - corner)
        return ((x + 0.5 - cx) ** 2 + (y + 0.5 - cy) ** 2) ** 0.5 <= corner - inset

    def frame(x, y):
        if not inside_corner(x, y, 0):
            return CLEAR
        return bytes(ink) + b"\xff" if not inside_corner(x, y, 3) else CLEAR

    def inner(x, y):
        if not inside_corner(x, y, 3):
            return CLEAR
        return bytes(paper) + b"\xf0"

    def tail(x, y):
        # A triangle from its top edge (wide) down to a point at the left.
        t = y / 15.0
        left, right = 2 + 2 * t, 22 - 18 * t
        if left <= x <= right:
            edge = x - left < 2 or right - x < 2
            return bytes(ink if edge else paper) + b"\xff"
        return CLEAR
    write_png(os.path.join(out, "bubble_frame.png"), w, h, frame)
    write_png(os.path.join(out, "bubble_inner.png"), w, h, inner)
    write_png(os.path.join(out, "bubble_tail.png"), 24, 16, tail)

    tw, th = 560, 120
    top, leg = (176, 122, 70), (120, 78, 40)

    def table(x, y):
        # Logical y grows upwards; picture rows go down: the top board at
        # the upper rows, two legs below it.
        if y < 30:
            return bytes(top if (x // 70) % 2 == 0 else (166, 114, 64)) + b"\xff"
        if (30 <= x < 54 or tw - 54 <= x < tw - 30) and y < th:
            return bytes(leg) + b"\xff"
        return CLEAR
    table_out = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "content", "match3", "table")
    write_png(os.path.join(table_out, "math3table.png"), tw, th, table)


def rope(width, height, light, dark):
    """A twisted cord hanging down: diagonal light and dark strands."""
    def pixel(x, y):
        if x < 1 or x >= width - 1:
            return CLEAR
        return bytes(light if ((x + y) // 4) % 2 == 0 else dark) + b"\xff"
    return pixel


def egg(width, height, top, bottom, spot):
    """An egg, wider below, with a few spots."""
    def pixel(x, y):
        u = (x - (width - 1) / 2.0) / (width / 2.0)
        v = (y - height * 0.58) / (height * 0.42 if y >= height * 0.58 else height * 0.58)
        if u * u + v * v > 1.0:
            return CLEAR
        for sx, sy, r in ((0.38, 0.35, 5), (0.62, 0.55, 4), (0.45, 0.72, 3)):
            if math.hypot(x - width * sx, y - height * sy) <= r:
                return bytes(spot) + b"\xff"
        return bytes(mix(top, bottom, y / (height - 1.0))) + b"\xff"
    return pixel


def padlock(x, y):
    """A padlock: a grey shackle over a brass body; clear around it."""
    if 8 <= x < 58 and 6 <= y < 60 and y >= 28:
        if (x - 33) ** 2 + (y - 42) ** 2 <= 16:
            return b"\x3c\x2a\x10\xff"
        return bytes(mix((236, 196, 80), (170, 120, 40), (y - 28) / 32.0)) + b"\xff"
    d = math.hypot(x - 33, y - 28)
    if y < 28 and 13 <= d <= 19:
        return b"\x9a\x9a\xa4\xff"
    return CLEAR


def chicken_frame(fat, frame, kind):
    """One frame of a chicken: body, head, comb and beak, moved a little by
    the frame and the kind of movement (fall, walk, look, ruffle ...)."""
    w, h = 130, 100
    body = (250, 246, 236) if fat else (200, 140, 80)
    rx, ry = (34, 26) if fat else (24, 30)
    bob = int(3 * math.sin(frame * math.pi / 2)) + (-8 * (frame % 2) if kind == "Jump" else 0)
    lean = {"Go": 4, "GoLeft": -6, "GoRight": 6, "See": 0, "Up": 0}.get(kind, 0) * (frame % 2)
    head_dx = {"SeeLeftStart": -10, "SeeLeftVersus1": -12, "SeeLeftVersus2": -14, "SeeRightStart": 10,
               "SeeRightVersus1": 12, "SeeRightVersus2": 14, "Scratch": 6,
               "Look": (-8, 0, 8, 0)[frame % 4]}.get(kind, 0)
    head_dy = 8 if kind in ("See", "Up") else (-6 if kind == "Scratch" and frame % 2 else 0)
    ruffle = kind in ("Tousle", "Stroke") and frame % 2 == 1
    cx, cy = 65 + lean, 60 + bob
    hx, hy = cx + head_dx + (rx - 6), cy - ry - 8 - head_dy

    def pixel(x, y):
        if (x - hx) ** 2 + (y - hy + 10) ** 2 <= 16 or (x - hx - 4) ** 2 + (y - hy + 8) ** 2 <= 9:
            return b"\xd2\x28\x28\xff"
        if hx + 8 <= x <= hx + 16 and abs(y - hy) <= 16 - (x - hx):
            return b"\xf0\xb0\x30\xff"
        if (x - hx) ** 2 + (y - hy) ** 2 <= 81:
            if (x - hx - 3) ** 2 + (y - hy + 2) ** 2 <= 3:
                return b"\x20\x18\x10\xff"
            return bytes(body) + b"\xff"
        sx = rx + (4 if ruffle else 0)
        if ((x - cx) / float(sx)) ** 2 + ((y - cy) / float(ry)) ** 2 <= 1.0:
            shade = 0.25 * max(0.0, (y - cy) / float(ry))
            return bytes(mix(body, (150, 120, 90), shade)) + b"\xff"
        if y > cy + ry - 2 and y < h - 4 and (abs(x - cx + 8) <= 1 or abs(x - cx - 8) <= 1):
            return b"\xf0\xb0\x30\xff"
        return CLEAR
    return w, h, pixel


def chicken_sheet(out, name, fat, kind, frames=4):
    """A streaming animation as a sprite sheet: frames side by side in one
    picture and its frame table."""
    pictures = [chicken_frame(fat, f, kind) for f in range(frames)]
    w, h = pictures[0][0], pictures[0][1]

    def pixel(x, y):
        return pictures[x // w][2](x % w, y)
    write_png(os.path.join(out, name + ".png"), w * frames, h, pixel)
    with open(os.path.join(out, name + ".xml"), "w") as f:
        f.write('<Frames count="%d" frameWidth="%d" frameHeight="%d">\n' % (frames, w, h))
        for i in range(frames):
            f.write('  <frame x="%d" y="0" width="%d" height="%d" innerX="0" innerY="0"/>\n' % (i * w, w, h))
        f.write("</Frames>\n")


CHICKEN_KINDS = ["Fall", "Scratch", "Go", "GoLeft", "GoRight", "See", "SeeLeftStart", "SeeLeftVersus1",
                 "SeeLeftVersus2", "Up", "Tousle", "Stroke", "Stand"]


def hub_pictures(root):
    """The pictures of the hub's widgets and their options layer, in
    textures/hub, and the chickens' animations in textures/hub/chickens."""
    out = os.path.join(root, "hub")
    write_png(os.path.join(out, "options_board.png"), 320, 270, plate(320, 270, 18, (196, 150, 96), (150, 104, 60),
                                                                       (92, 60, 30), 5))
    # The in-game menu's board: a title and three buttons one above another.
    write_png(os.path.join(out, "menu_board.png"), 340, 300, plate(340, 300, 22, (196, 150, 96), (150, 104, 60),
                                                                   (92, 60, 30), 5))
    write_png(os.path.join(out, "caption_board.png"), 260, 100, plate(260, 100, 20, PARCHMENT_TOP,
                                                                       PARCHMENT_BOTTOM, INK, 4))
    for side in ("left", "right"):
        for layer, light, dark in (("Front", (214, 180, 120), (160, 120, 70)),
                                   ("Back", (150, 120, 80), (110, 84, 52))):
            write_png(os.path.join(out, "%s%sCord.png" % (side, layer)), 8, 240, rope(8, 240, light, dark))
            write_png(os.path.join(out, "%s%sCordNew.png" % (side, layer)), 8, 480,
                      rope(8, 480, mix(light, (120, 170, 90), 0.5), mix(dark, (60, 110, 50), 0.5)))
    write_png(os.path.join(out, "box_normal.png"), 40, 40, plate(40, 40, 8, (246, 238, 216), (226, 210, 176),
                                                                   (120, 90, 50), 3))
    write_png(os.path.join(out, "box_active.png"), 40, 40, plate(40, 40, 8, (255, 250, 230), (240, 224, 190),
                                                                   (170, 120, 50), 3))

    def tick(colour):
        def pixel(x, y):
            d1 = abs((y - 20) - (x - 8)) if 8 <= x <= 16 else 99
            d2 = abs((y - 28) + (x - 16)) if 16 <= x <= 34 else 99
            return bytes(colour) + b"\xff" if min(d1, d2) <= 3 else CLEAR
        return pixel
    write_png(os.path.join(out, "tick_normal.png"), 40, 40, tick((46, 140, 50)))
    write_png(os.path.join(out, "tick_active.png"), 40, 40, tick((80, 190, 70)))
    write_png(os.path.join(out, "egg_normal.png"), 106, 130, egg(106, 130, (252, 246, 230), (222, 204, 170),
                                                                  (176, 140, 100)))
    write_png(os.path.join(out, "egg_active.png"), 106, 130, egg(106, 130, (255, 252, 240), (240, 222, 186),
                                                                  (196, 150, 100)))
    write_png(os.path.join(out, "egg_pressed.png"), 106, 130, egg(106, 130, (230, 218, 196), (250, 240, 214),
                                                                   (150, 120, 90)))
    write_png(os.path.join(out, "chicken_panel.png"), 340, 110, plate(340, 110, 14, (170, 120, 70), (120, 80, 44),
                                                                       (70, 46, 24), 4))
    write_png(os.path.join(out, "lock.png"), 66, 60, padlock)
    write_png(os.path.join(out, "nail.png"), 12, 14, disc(12, (200, 200, 210), (90, 90, 100)))
    write_png(os.path.join(out, "money_space.png"), 120, 40, plate(120, 40, 12, (255, 240, 180), (240, 200, 90),
                                                                    (200, 150, 40), 2))
    write_png(os.path.join(out, "sign_money.png"), 32, 32, disc(32, (255, 230, 120), (210, 160, 40)))
    for i, colour in enumerate(((200, 70, 60), (70, 120, 200), (90, 170, 80))):
        write_png(os.path.join(out, "slot_icon%d.png" % (i + 1)), 48, 48, plate(48, 48, 10, mix(colour, (255, 255, 255),
                                                                                                0.4), colour,
                                                                                 mix(colour, (0, 0, 0), 0.5), 3))
    chickens = os.path.join(out, "chickens")
    for fat, who in ((True, "Fat"), (False, "Long")):
        # The long chicken also stands on the statistics panel, which has it
        # jump and look about.
        for kind in CHICKEN_KINDS + ([] if fat else ["Jump", "Look"]):
            k = kind.replace("Left", "Right") if (not fat and kind.startswith("See") and "Left" in kind) else kind
            chicken_sheet(chickens, "ChickenPanel%s_%s" % (who, k), fat, k)


def strike_line(x, y):
    """A red ink stroke, slightly thicker in the middle."""
    half = 1.5 + 1.5 * math.sin(math.pi * x / 63.0)
    if abs(y - 3.5) <= half:
        return bytes((190, 30, 24)) + b"\xff"
    return CLEAR


def menu_icon(top, bottom, rim):
    base = plate(48, 40, 12, top, bottom, rim, 3)

    def pixel(x, y):
        c = base(x, y)
        if c != CLEAR and 12 <= x <= 35 and y in (12, 13, 19, 20, 26, 27):
            return bytes(rim) + b"\xff"
        return c
    return pixel


def help_icon(top, bottom, rim):
    base = plate(48, 40, 12, top, bottom, rim, 3)

    def pixel(x, y):
        c = base(x, y)
        if c == CLEAR:
            return c
        d = math.hypot(x - 23.5, y - 15.5)
        if (6 <= d <= 9 and (y < 16 or x > 24)) or (22 <= x <= 25 and 22 <= y <= 25) or (22 <= x <= 25 and y >= 29 and y <= 32):
            return bytes(rim) + b"\xff"
        return c
    return pixel


def ispy_screen_pictures(root):
    """The shopping list, the panels and the hint jar of the hidden-object
    screen, in textures/ispy_screen."""
    out = os.path.join(root, "ispy_screen")
    write_png(os.path.join(out, "list_panel.png"), 700, 100, plate(700, 100, 18, (122, 88, 54), (94, 64, 38),
                                                                     (60, 40, 22)))
    write_png(os.path.join(out, "strike.png"), 64, 8, strike_line)
    write_png(os.path.join(out, "menu_panel.png"), 130, 100, plate(130, 100, 18, (150, 108, 64), (110, 74, 40),
                                                                     (70, 46, 24)))
    write_png(os.path.join(out, "jar_panel.png"), 130, 100, plate(130, 100, 18, (150, 108, 64), (110, 74, 40),
                                                                    (70, 46, 24)))
    write_png(os.path.join(out, "title.png"), 224, 36, plate(224, 36, 14, (236, 224, 190), (200, 180, 130), INK))
    for name, icon in (("menu", menu_icon), ("help", help_icon)):
        write_png(os.path.join(out, name + "_normal.png"), 48, 40, icon((236, 224, 190), (200, 180, 130), INK))
        write_png(os.path.join(out, name + "_active.png"), 48, 40, icon((252, 244, 222), (226, 206, 160), INK))
        write_png(os.path.join(out, name + "_pressed.png"), 48, 40, icon((200, 180, 130), (236, 224, 190), INK))


def figure_sheet(out, name, frames, frame_pixel, w, h):
    """A streaming animation as a sprite sheet: frame_pixel(frame, x, y)."""
    write_png(os.path.join(out, name + ".png"), w * frames, h, lambda x, y: frame_pixel(x // w, x % w, y))
    with open(os.path.join(out, name + ".xml"), "w") as f:
        f.write('<Frames count="%d" frameWidth="%d" frameHeight="%d">\n' % (frames, w, h))
        for i in range(frames):
            f.write('  <frame x="%d" y="0" width="%d" height="%d" innerX="0" innerY="0"/>\n' % (i * w, w, h))
        f.write("</Frames>\n")


def interface_hen(kind):
    """A hen on the timer: its head bobs, turns or tucks by the kind."""
    w, h = 60, 56

    def pixel(frame, x, y):
        phase = math.sin(frame / 4.0 * 2 * math.pi)
        bob = {"Mashet": 4 * phase, "Walk": 2 * phase, "Watch": 0, "WatchDown": -5 * abs(phase),
               "Sleep": -6, "ToSleep": -3 * (frame / 3.0), "UnderWing": -4, "Neytral": phase}.get(kind, 0)
        hx, hy = 42 + (3 * phase if kind == "Watch" else 0), 18 + bob
        if (x - hx) ** 2 + (y - hy) ** 2 <= 64:
            if abs(x - hx - 3) <= 1 and abs(y - hy + 1) <= 1 and kind != "Sleep":
                return b"\x20\x18\x10\xff"
            return b"\xf6\xf0\xe2\xff"
        if 48 <= x - (hx - 42) <= 54 and abs(y - hy) <= 2:
            return b"\xf0\xb0\x30\xff"
        if ((x - 28) / 22.0) ** 2 + ((y - 34) / 15.0) ** 2 <= 1.0:
            wing = kind == "UnderWing" and x < 26
            return bytes(mix((236, 228, 210), (190, 170, 140), 0.6 if wing else (y - 20) / 40.0)) + b"\xff"
        if abs(y - hy + 10) <= 3 and abs(x - hx + 2) <= 2:
            return b"\xd8\x30\x28\xff"
        if y > 48 and (abs(x - 22 - (phase * 2 if kind == "Walk" else 0)) <= 1 or abs(x - 34) <= 1):
            return b"\xf0\xb0\x30\xff"
        return CLEAR
    return pixel, w, h


def interface_farmer(kind):
    """The farmer: hat, face, shirt and arms, posed by the kind."""
    w, h = 120, 200

    def pixel(frame, x, y):
        phase = math.sin(frame / 4.0 * 2 * math.pi)
        raise_arm = {"Hlopaet": 30 + 20 * phase, "Vo": 50, "VoPole": 60, "ToVoPole": 30 * frame / 3.0,
                     "Handle": 10 + 5 * phase, "ToHandle": 10 * frame / 3.0, "Podborodok": 45,
                     "ToPodborodok": 15 * frame / 3.0, "Thank": 25 + 10 * phase}.get(kind, 0)
        lean = {"ToPole": 6 * frame / 3.0, "WatchPole": 6, "ShopPole": 6 + 2 * phase}.get(kind, 0)
        head_turn = 4 * phase if kind in ("Head", "WatchPole", "Typing") else 0
        cx = 60 + lean
        if abs(x - cx - head_turn) <= 26 and 18 <= y <= 26:
            return b"\xa8\x7a\x3a\xff"
        if abs(x - cx - head_turn) <= 14 and 4 <= y < 18:
            return b"\xb8\x8a\x48\xff"
        if (x - cx - head_turn) ** 2 + (y - 40) ** 2 <= 196:
            if abs(y - 38) <= 1 and abs(abs(x - cx - head_turn) - 5) <= 1:
                return b"\x30\x20\x18\xff"
            return b"\xf0\xc8\xa0\xff"
        if abs(x - cx) <= 22 and 54 <= y <= 130:
            check = ((x // 8) + (y // 8)) % 2
            return b"\xc0\x40\x38\xff" if check else b"\xa0\x30\x2c\xff"
        if abs(x - cx) <= 18 and 130 < y <= 196:
            return b"\x3c\x50\x90\xff"
        for side in (-1, 1):
            lift = raise_arm if side == 1 else raise_arm * 0.4
            ax = cx + side * 28
            if abs(x - ax) <= 5 and 58 - lift <= y <= 120 - lift:
                return b"\xc0\x40\x38\xff"
        if "Pole" in kind and abs(x - 112) <= 3:
            return b"\x8a\x64\x3a\xff"
        return CLEAR
    return pixel, w, h


INTERFACE_HEN = ["Neytral", "Mashet", "UnderWing", "Walk", "Watch", "WatchDown", "ToSleep", "Sleep"]
INTERFACE_FARMER = ["Neytral", "Hlopaet", "Typing", "ToPole", "WatchPole", "ShopPole", "ToVoPole", "VoPole", "Vo",
                    "ToHandle", "Handle", "ToPodborodok", "Podborodok", "Head", "Thank"]


def clock_sign():
    """The plate hanging beside the timer jar, 106 x 76: a board with a clock
    face painted on it (the jar shows the time, the sign says what it is)."""
    base = plate(106, 76, 10, PARCHMENT_TOP, PARCHMENT_BOTTOM, INK, 4)

    def pixel(x, y):
        dx, dy = x - 52.5, y - 40.5
        r = math.hypot(dx, dy)
        if r <= 26:
            if r > 23:
                return bytes(INK) + b"\xff"
            a = math.atan2(dy, dx)
            # Twelve marks, a short hand to three and a long one to twelve.
            if r > 18 and abs(((a / (2 * math.pi) * 12) % 1.0) - 0.5) > 0.42:
                return bytes(INK) + b"\xff"
            if 0 <= dx <= 14 and abs(dy) <= 1.5 or 0 >= dy >= -19 and abs(dx) <= 1.5 or r <= 3:
                return bytes((150, 40, 30)) + b"\xff"
            return bytes((255, 252, 236)) + b"\xff"
        return base(x, y)
    return pixel


def vegetables_sign():
    """The vegetables panel, 210 x 80: a wooden sign with a row of painted
    vegetables (the colours of the chips)."""
    base = plate(210, 80, 14, (196, 150, 96), (150, 104, 60), (92, 60, 30), 4)
    colours = ((236, 70, 60), (250, 150, 40), (250, 222, 70), (120, 204, 80), (160, 90, 200))

    def pixel(x, y):
        for i, colour in enumerate(colours):
            dx, dy = x - (29 + 38 * i), y - 42
            if dx * dx / 196.0 + dy * dy / 256.0 <= 1.0:
                return bytes(mix(colour, (0, 0, 0), 0.25) if dx + dy > 12 else colour) + b"\xff"
            if abs(dx) <= 2 and -24 <= dy <= -15:
                return b"\x50\x8c\x3c\xff"
        return base(x, y)
    return pixel


def signed_disc(size, inner, outer, glyph):
    """A disc with a light sign of the shop's buttons on it."""
    base = disc(size, inner, outer)

    def pixel(x, y):
        c = base(x, y)
        u, v = (x - (size - 1) / 2.0) / (size / 2.0), (y - (size - 1) / 2.0) / (size / 2.0)
        if c != CLEAR and math.hypot(u, v) < 0.85 and glyph_cover(glyph, u, v):
            return b"\xfa\xf4\xe4\xff"
        return c
    return pixel


def match3_interface_pictures(root):
    """The match-3 level interface: the left panel and its
    buttons, the vegetables panel, the tree leaves, the timer corner (backdrops,
    jar contents, marker, cap, plate) and the hen's and farmer's animations,
    in content/match3/interface."""
    out = os.path.join(root, "..", "match3", "interface")
    write_png(os.path.join(out, "left_up_panel.png"), 260, 110, plate(260, 110, 16, (196, 150, 96), (150, 104, 60),
                                                                       (92, 60, 30), 5))
    write_png(os.path.join(out, "left_up_add_panel.png"), 208, 110, plate(208, 110, 16, (170, 130, 84),
                                                                           (130, 90, 52), (92, 60, 30), 5))
    write_png(os.path.join(out, "vegetables_panel.png"), 210, 80, vegetables_sign())
    # The menu, help and eye buttons: discs with their signs (the eye button
    # shows the eye its tip names).
    for name, colour, glyph in (("menu", (200, 70, 60), "menu"), ("help", (70, 120, 200), "hint"),
                                ("eye", (90, 170, 80), "eye")):
        for state, t in (("normal", 0.0), ("active", 0.35), ("pressed", -0.3)):
            c = mix(colour, (255, 255, 255), t) if t >= 0 else mix(colour, (0, 0, 0), -t)
            write_png(os.path.join(out, "%s_%s.png" % (name, state)), 52, 52,
                      signed_disc(52, mix(c, (255, 255, 255), 0.3), c, glyph))
    for i, colour in enumerate(((110, 180, 70), (80, 150, 60), (140, 200, 90))):
        def tree_leaf(x, y, colour=colour):
            u, v = x / 79.0, (y - 24) / 24.0
            half = math.sin(math.pi * u) * 0.6
            if abs(v) > half:
                return CLEAR
            return bytes(mix(colour, mix(colour, (0, 0, 0), 0.3), u)) + b"\xff"
        write_png(os.path.join(out, "leaf%d.png" % (i + 1)), 80, 48, tree_leaf)
    write_png(os.path.join(out, "under_timer.png"), 230, 420, plate(230, 420, 30, (120, 90, 60), (90, 64, 40),
                                                                     (60, 40, 22), 6))
    write_png(os.path.join(out, "under_timer_relax.png"), 230, 420, plate(230, 420, 30, (110, 150, 90),
                                                                           (80, 120, 64), (50, 80, 40), 6))

    def contents(x, y):
        return bytes(mix((250, 220, 90), (220, 140, 40), y / 299.0)) + b"\xff"
    write_png(os.path.join(out, "timer.png"), 120, 300, contents)
    write_png(os.path.join(out, "timer_end.png"), 24, 24, disc(24, (255, 250, 220), (230, 170, 40)))
    write_png(os.path.join(out, "timer_end_glow.png"), 24, 24, disc(24, (255, 120, 80), (220, 40, 20)))
    write_png(os.path.join(out, "timer_cap.png"), 150, 30, plate(150, 30, 8, (200, 200, 210), (130, 130, 140),
                                                                  (80, 80, 90), 3))
    write_png(os.path.join(out, "timer_plate.png"), 106, 76, clock_sign())
    write_png(os.path.join(out, "timer_plate_end.png"), 76, 40, plate(76, 40, 8, (250, 110, 80), (210, 50, 30),
                                                                       (140, 30, 20), 3))
    # The farmer's counter board, under the level's money (its figures are
    # printed over it, up to five digits).
    write_png(os.path.join(out, "under_count.png"), 136, 44, plate(136, 44, 10, PARCHMENT_TOP, PARCHMENT_BOTTOM,
                                                                    INK, 3))
    figures = os.path.join(out, "figures")
    for kind in INTERFACE_HEN:
        pixel, w, h = interface_hen(kind)
        figure_sheet(figures, "Match3Chicken_" + kind, 4, pixel, w, h)
    for kind in INTERFACE_FARMER:
        pixel, w, h = interface_farmer(kind)
        figure_sheet(figures, "Fermer_" + kind, 4, pixel, w, h)


def editor_button(kind):
    """A 44 x 44 toolbar picture of the level editor: a rounded tile with a
    sign of its tool."""
    body = {"new": (236, 236, 220), "open": (236, 206, 120), "save": (120, 170, 236),
            "delete": (226, 96, 86), "clock": (236, 236, 236), "blue": (96, 150, 226),
            "golden": (250, 214, 90), "silver": (200, 206, 216), "born": (150, 220, 120),
            "box": (176, 124, 70), "ace": (180, 230, 250), "coin": (246, 196, 40),
            "play": (110, 200, 110)}
    chips = dict(("chip%d" % n, c[0]) for n, c in enumerate(CHIP_COLOURS, start=1))
    fill = body.get(kind) or chips.get(kind, (200, 200, 200))

    def pixel(x, y):
        cx, cy = x - 21.5, y - 21.5
        if max(abs(cx), abs(cy)) > 21 or math.hypot(max(abs(cx) - 15, 0), max(abs(cy) - 15, 0)) > 6:
            return (0, 0, 0, 0)
        c = mix(fill, (40, 40, 40), 0.35) if max(abs(cx), abs(cy)) > 19 else fill
        r = math.hypot(cx, cy)
        if kind.startswith("chip") and r < 12:
            c = mix(fill, (255, 255, 255), 0.5 * (1 - r / 12))
        elif kind == "coin" and 9 < r < 12:
            c = (170, 120, 20)
        elif kind == "box" and (abs(cx) < 2 or abs(cy) < 2 or abs(abs(cx) - abs(cy)) < 1.5):
            c = (110, 70, 30)
        elif kind == "ace" and abs(abs(cx) - abs(cy)) < 1.5 and r < 14:
            c = (255, 255, 255)
        elif kind == "born" and r < 8:
            c = (250, 250, 230)
        elif kind == "clock" and (r < 14 and r > 11 or (abs(cx) < 1.5 and -10 < cy < 1) or (abs(cy) < 1.5 and 0 < cx < 8)):
            c = (40, 40, 40)
        elif kind == "play" and -8 < cx < 10 and abs(cy) < (10 - cx) * 0.55:
            c = (250, 250, 250)
        elif kind == "delete" and abs(abs(cx) - abs(cy)) < 2 and r < 13:
            c = (255, 255, 255)
        elif kind == "new" and abs(cx) < 10 and abs(cy) < 13 and not (cx > 4 and cy > 7):
            c = (255, 255, 255) if abs(cx) < 9 and abs(cy) < 12 else (90, 90, 90)
        elif kind == "save" and abs(cx) < 11 and abs(cy) < 11:
            c = (40, 60, 110) if cy > 4 else (240, 240, 250)
        elif kind == "open" and abs(cx) < 13 and -9 < cy < 7:
            c = (200, 150, 60) if cy > 3 else (250, 220, 140)
        return c + (255,)
    return pixel


def periphery_pictures(root):
    """The level editor's toolbar (content/textures/match3/editor) and the
    intro movie's skip button (content/textures/periphery)."""
    out = os.path.join(root, "match3", "editor")
    for kind in ("new", "open", "save", "delete", "clock", "blue", "golden", "silver", "born", "box",
                 "ace", "coin", "play", "chip1", "chip2", "chip3", "chip4", "chip5"):
        write_png(os.path.join(out, kind + ".png"), 44, 44, editor_button(kind))
    out = os.path.join(root, "periphery")
    for state, top, bottom in (("normal", (250, 226, 150), (206, 150, 60)),
                               ("active", (255, 240, 180), (236, 180, 80)),
                               ("pressed", (206, 150, 60), (160, 110, 40))):
        def skip(x, y, top=top, bottom=bottom):
            cx, cy = x - 63.5, y - 23.5
            if abs(cx) > 62 or abs(cy) > 22 or math.hypot(max(abs(cx) - 44, 0), max(abs(cy) - 4, 0)) > 18:
                return (0, 0, 0, 0)
            c = mix(top, bottom, y / 47.0)
            # two arrows pointing right
            for ax in (-12, 10):
                if 0 < cx - ax < 16 and abs(cy) < (16 - (cx - ax)) * 0.7:
                    c = (70, 40, 20)
            return c + (255,)
        write_png(os.path.join(out, "skip_%s.png" % state), 128, 48, skip)


# ---- the ranch scene ------------------------------------------------------------------


def rain_streaks(x, y):
    """Thin light streaks slanting down to the left, on clear ground; the
    picture tiles in both directions."""
    for k in range(5):
        phase = (x + y // 3 + k * 23) % 64
        if phase == 0 and ((y + k * 37) % 96) < 40:
            return (210, 220, 235, 150)
    return (0, 0, 0, 0)


def ranch_logo(x, y):
    """A round sign with a green field and a red barn roof."""
    cx, cy, r = 100, 90, 86
    d = math.hypot(x - cx, y - cy)
    if d > r:
        return (0, 0, 0, 0)
    if d > r - 6:
        return (110, 70, 36, 255)
    if y > 110:
        return (96, 160, 70, 255)
    if 50 < y <= 110 and abs(x - cx) < (y - 50) * 0.9:
        return (180, 50, 40, 255)
    return (150, 200, 240, 255)


def maker_logo():
    """The screensaver's plaque at the lower right: the maker's name in ink
    on parchment, underlined."""
    width, height, scale, word = 150, 60, 3, "BREVANT"
    base = plate(width, height, 14, PARCHMENT_TOP, PARCHMENT_BOTTOM, INK, 3)
    left = (width - (len(word) * 6 - 1) * scale) // 2
    top = 14

    def pixel(x, y):
        u, v = x - left, y - top
        if 0 <= v < 7 * scale and 0 <= u < len(word) * 6 * scale:
            k, i, j = u // (6 * scale), (u // scale) % 6, v // scale
            if i < 5 and LETTERS[word[k]][j][i] == "1":
                return bytes(INK) + b"\xff"
        if top + 7 * scale + 5 <= y < top + 7 * scale + 8 and left <= x < width - left:
            return bytes(INK) + b"\xff"
        return base(x, y)
    return pixel


def ranch_pictures(root):
    """The ranch scene's own pictures in textures/ranch: the two logos and
    the rain."""
    out = os.path.join(root, "ranch")
    write_png(os.path.join(out, "logo.png"), 200, 181, ranch_logo)
    write_png(os.path.join(out, "maker_logo.png"), 150, 60, maker_logo())
    write_png(os.path.join(out, "rain.png"), 128, 128, rain_streaks)


def puddle_pictures(root):
    """The ranch's two puddles (content/Puddles.xml): flat grey-blue ovals
    with a lighter rim, fading out at the edge."""
    out = os.path.join(root, "ranch")

    def oval(width, height):
        def pixel(x, y):
            dx = (x + 0.5 - width / 2) / (width / 2)
            dy = (y + 0.5 - height / 2) / (height / 2)
            d = dx * dx + dy * dy
            if d >= 1.0:
                return (0, 0, 0, 0)
            alpha = int(220 * min(1.0, (1.0 - d) * 4))
            light = 40 if d > 0.7 else 0
            return (90 + light, 110 + light, 140 + light, alpha)
        return pixel

    write_png(os.path.join(out, "puddle0.png"), 120, 48, oval(120, 48))
    write_png(os.path.join(out, "puddle1.png"), 84, 36, oval(84, 36))


def flying_pictures(root):
    """What flies over the ranch or lies on it: a dart with a red tail, a
    grey pebble and the dog's bone."""
    out = os.path.join(root, "ranch")

    def dart(x, y):
        if 7 <= y <= 8 and 2 <= x <= 21:
            return (120, 90, 60, 255)
        if 22 <= x <= 25 and abs(y + 0.5 - 8) <= (26 - x) * 0.6:
            return (200, 200, 210, 255)
        if x <= 5 and abs(y + 0.5 - 8) <= 4 - x * 0.5:
            return (210, 40, 40, 255)
        return (0, 0, 0, 0)

    def pebble(x, y):
        dx = (x + 0.5 - 7) / 7
        dy = (y + 0.5 - 6) / 6
        d = dx * dx + dy * dy
        if d >= 1.0:
            return (0, 0, 0, 0)
        shade = 150 - int(40 * d)
        return (shade, shade, shade - 8, 255)

    def bone(x, y):
        def knob(cx, cy):
            return (x + 0.5 - cx) ** 2 + (y + 0.5 - cy) ** 2 <= 12
        if 6 <= x <= 25 and 5 <= y <= 10 or any(knob(cx, cy) for cx in (4, 27) for cy in (5, 11)):
            return (240, 232, 210, 255)
        return (0, 0, 0, 0)

    write_png(os.path.join(out, "dart.png"), 28, 16, dart)
    write_png(os.path.join(out, "stone.png"), 14, 12, pebble)
    write_png(os.path.join(out, "bone.png"), 32, 16, bone)


def match3_tutorial_pictures(root):
    """The match-3 tutorial: the window frame, the arrow with its shadow, the
    hint's glow, the plain-cell highlight, the check box and the button."""
    out = os.path.join(root, "..", "match3", "tutorial")
    os.makedirs(out, exist_ok=True)
    write_png(os.path.join(out, "hint_window.png"), 128, 128,
              frame(128, 128, 22, PARCHMENT_TOP, PARCHMENT_BOTTOM, INK))

    def arrow_shape(x, y):
        # Pointing down inside a 64 x 256 half: the tip near the bottom.
        cx = 31.5
        if 150 <= y <= 236:
            half = (236 - y) * 0.42
            return abs(x - cx) <= half, abs(x - cx) > half - 3
        if 30 <= y < 150:
            return abs(x - cx) <= 12, abs(x - cx) > 9 or y < 33
        return False, False

    def arrow(x, y):
        inside, rim = arrow_shape(x % 64, y)
        if not inside:
            return CLEAR
        if x >= 64:
            return b"\0\0\0\x70"
        return bytes((120, 60, 20) if rim else (250, 160, 40)) + b"\xff"
    write_png(os.path.join(out, "arrow.png"), 128, 256, arrow)

    def glow(x, y):
        d = ((x - 15.5) ** 2 + (y - 15.5) ** 2) ** 0.5 / 16.0
        a = max(0.0, 1.0 - d) ** 1.5
        return b"\xff\xff\xff" + bytes((int(255 * a),))
    write_png(os.path.join(out, "light.png"), 32, 32, glow)
    write_png(os.path.join(out, "cell_simple.png"), 44, 44,
              plate(44, 44, 8, (255, 250, 210), (240, 220, 150), (255, 255, 255), 2))
    write_png(os.path.join(out, "check_box.png"), 32, 32,
              plate(32, 32, 5, (255, 255, 255), (230, 224, 210), INK, 2))

    def tick(x, y):
        on = abs(y - (30 - x * 0.9)) < 3 and x > 12 or abs(y - (x + 6)) < 3 and 4 < x <= 14
        return bytes((40, 140, 40)) + b"\xff" if on else CLEAR
    write_png(os.path.join(out, "tick.png"), 32, 32, tick)
    write_png(os.path.join(out, "ok.png"), 64, 40, plate(64, 40, 10, (150, 210, 110), (90, 160, 60), INK, 2))
    write_png(os.path.join(out, "ok_active.png"), 64, 40, plate(64, 40, 10, (180, 235, 140), (110, 190, 80), INK, 2))


# ---- the ranch objects -----------------------------------------------------------------

# The unbought look of the ranch: every object standing there before the
# player buys its purchase. Name, size and how it is drawn; the purchases'
# objects get an aura too (the glow of the marking, also their hit mask).
RANCH_OBJECTS = [
    ("RoadOld", 512, 90, "road", False), ("RoadOld2", 512, 90, "road", False),
    ("RoadDirt", 160, 90, "road", True),
    ("GrassLeft", 110, 260, "grass", False), ("GrassRight", 124, 260, "grass", False),
    ("GrassDown", 420, 50, "grass", False),
    ("BedsOld", 150, 70, "beds", True), ("SpringOld", 110, 80, "well", True),
    ("FenceOld", 300, 60, "fence", True), ("StoreOld", 120, 110, "shed", True),
    ("KennelOld", 80, 70, "shed", True), ("BushOld", 90, 80, "bush", True),
    ("FlowerbedOld", 110, 60, "beds", True), ("HiveOld", 60, 70, "crate", True),
    ("BenchOld", 100, 40, "crate", True), ("BridgeOld", 140, 50, "planks", True),
    ("CoopOld", 110, 100, "shed", True), ("WindmillOld", 100, 140, "shed", True),
    ("SprinklerOld", 40, 50, "bush", True), ("FruitGardenOld", 150, 120, "bush", True),
    ("DartboardOld", 60, 80, "crate", True), ("LanternOld", 30, 90, "crate", True),
    ("CowhouseOld", 124, 150, "shed", True), ("BowerOld", 130, 120, "shed", True),
    ("HouseOld", 220, 190, "shed", True),
]
RANCH_AURA_MARGIN = 6


def ranch_inside(kind, width, height, x, y):
    """How far (x, y) lies inside the object's outline, in pixels (negative
    outside)."""
    if kind in ("bush", "well"):
        u = (x + 0.5 - width / 2.0) / (width / 2.0)
        v = (y + 0.5 - height / 2.0) / (height / 2.0)
        return (1.0 - math.hypot(u, v)) * min(width, height) / 2.0
    if kind == "shed":
        # A box under a roof that takes the upper third.
        roof = height / 3.0
        box = min(x + 0.5, width - x - 0.5, height - y - 0.5, y + 0.5 - roof)
        slope = (y + 0.5) - roof * (1.0 - min(x + 0.5, width - x - 0.5) / (width / 2.0))
        return max(box, min(slope, height - y - 0.5, x + 0.5, width - x - 0.5))
    return min(x + 0.5, width - x - 0.5, y + 0.5, height - y - 0.5)


def ranch_object(kind, width, height):
    weathered = (150, 130, 104)

    def pixel(x, y):
        d = ranch_inside(kind, width, height, x, y)
        if d < 0:
            return CLEAR
        if kind == "road":
            rut = (y * 7 // height) in (2, 4)
            c = mix((176, 146, 104), (150, 120, 82), y / height)
            return bytes(mix(c, (120, 92, 60), 0.45) if rut else c) + bytes([230 if d > 4 else int(230 * d / 4)])
        if kind == "grass":
            tuft = (x * 13 + y * 7) % 29 < 6
            c = mix((116, 150, 70), (84, 120, 52), y / height)
            return bytes(mix(c, (150, 170, 90), 0.6) if tuft else c) + bytes([255 if d > 3 else int(255 * d / 3)])
        if d < 2.5:
            return bytes((74, 58, 40)) + b"\xff"
        if kind == "beds":
            return bytes((112, 84, 56) if (y // 8) % 2 else (136, 104, 70)) + b"\xff"
        if kind == "well":
            inner = ranch_inside(kind, width, height, x, y) > min(width, height) / 5.0
            return bytes((90, 120, 140) if inner else (140, 136, 128)) + b"\xff"
        if kind == "fence":
            post = x % 50 < 8
            rail = (height // 4 < y < height // 4 + 8) or (height * 2 // 3 < y < height * 2 // 3 + 8)
            return bytes(weathered) + b"\xff" if post or rail else CLEAR
        if kind == "bush":
            leafy = (x * 5 + y * 11) % 17 < 5
            return bytes((120, 128, 74) if leafy else (98, 110, 62)) + b"\xff"
        if kind == "planks":
            return bytes(mix(weathered, (110, 92, 70), 0.5 if (x // 14) % 2 else 0.0)) + b"\xff"
        if kind == "shed":
            roof = height / 3.0
            if y + 0.5 < roof + 3:
                return bytes((128, 84, 70)) + b"\xff"
            door = abs(x + 0.5 - width / 2.0) < width / 8.0 and y > height * 0.6
            return bytes((84, 66, 48) if door else mix(weathered, (126, 108, 86), (x // 10) % 2 * 0.5)) + b"\xff"
        return bytes(mix(weathered, (122, 102, 78), y / height)) + b"\xff"
    return pixel


def ranch_aura(kind, width, height):
    """A warm glow over the outline that fades out over the margin."""
    m = RANCH_AURA_MARGIN

    def pixel(x, y):
        d = ranch_inside(kind, width, height, x - m, y - m)
        if kind == "fence":
            d = min(x, width + 2 * m - 1 - x, y, height + 2 * m - 1 - y) - m
        if d <= -m:
            return CLEAR
        a = 180 if d >= 0 else int(180 * (1.0 + d / m))
        return bytes((255, 236, 160, max(a, 1)))
    return pixel


def ranch_object_pictures():
    """The pictures of the ranch objects in content/ranch/objects, each
    purchase's one with its aura."""
    out = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "content", "ranch", "objects")
    for name, width, height, kind, aura in RANCH_OBJECTS:
        write_png(os.path.join(out, name + ".png"), width, height, ranch_object(kind, width, height))
        if aura:
            m = RANCH_AURA_MARGIN
            write_png(os.path.join(out, name + "_aura.png"), width + 2 * m, height + 2 * m,
                      ranch_aura(kind, width, height))


# The bought looks of the beds, the spring and the fence: the unbought
# outline in the colours of the three styles.
BOUGHT_GROUND = [("Beds", 150, 70, "beds"), ("Spring", 110, 80, "well"), ("Fence", 300, 60, "fence")]
BOUGHT_STYLES = [("P1Mex", (214, 150, 84)), ("P2Eur", (132, 150, 196)), ("P3Amer", (190, 70, 60))]


def bought_ground_pictures():
    out = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "content", "ranch", "bought")
    for name, width, height, kind in BOUGHT_GROUND:
        plain = ranch_object(kind, width, height)
        for style, colour in BOUGHT_STYLES:
            def pixel(x, y, plain=plain, colour=colour):
                p = plain(x, y)
                if p[3] == 0:
                    return p
                return bytes(mix(tuple(p[:3]), colour, 0.55)) + p[3:4]
            write_png(os.path.join(out, name + style + ".png"), width, height, pixel)


def match3_presentation_pictures(root):
    """The explosion streak's badge and the bee that carries chips off (body
    left, wings right), in content/match3."""
    out = os.path.join(root, "..", "match3")

    def boom(x, y):
        cx, cy = x - 31.5, y - 31.5
        r = math.hypot(cx, cy)
        a = math.atan2(cy, cx)
        # a star burst of ten points
        edge = 22 + 8 * math.cos(a * 10)
        if r > edge:
            return (0, 0, 0, 0)
        c = mix((255, 244, 150), (236, 96, 30), r / 30.0)
        if r > edge - 2.5:
            c = (120, 40, 10)
        return c + (255,)
    write_png(os.path.join(out, "boom.png"), 64, 64, boom)

    def bee(x, y):
        if x < 32:
            cx, cy = (x - 15.5) / 13.0, (y - 15.5) / 9.0
            if cx * cx + cy * cy > 1:
                hx, hy = x - 27.5, y - 15.5
                if hx * hx + hy * hy > 25:
                    return (0, 0, 0, 0)
                return (40, 30, 20, 255)
            stripe = int((x - 2) / 5) % 2
            return ((250, 200, 40) if stripe == 0 else (50, 36, 20)) + (255,)
        cx, cy = (x - 47.5) / 12.0, (y - 12.5) / 10.0
        if cx * cx + cy * cy > 1:
            return (0, 0, 0, 0)
        return (220, 236, 250, 170)
    write_png(os.path.join(out, "bee.png"), 64, 32, bee)


def vegetable_table_pictures(root):
    """The vegetables lying on the customers' table ("veg1"-"veg8", after the
    chip colours), and the money jar's back, front and shade, in content/match3/table. The
    coins the jar throws are "chip_coin" (match3_coin_sheet)."""
    out = os.path.join(root, "..", "match3", "table")
    os.makedirs(out, exist_ok=True)
    for n, (light, dark) in enumerate(CHIP_COLOURS, start=1):
        def veg(x, y, light=light, dark=dark, n=n):
            cx, cy = (x - 18.5) / 15.0, (y - 23.0) / (14.0 if n % 2 else 16.0)
            r = math.hypot(cx, cy)
            if r <= 1.0:
                c = mix(light, dark, min(1.0, r * 0.8 + max(0.0, cy) * 0.3))
                if math.hypot(cx + 0.35, cy + 0.35) < 0.25:
                    c = mix(c, (255, 255, 255), 0.45)
                if r > 0.88:
                    c = mix(c, (0, 0, 0), 0.35)
                return bytes(c) + b"\xff"
            # a tuft of leaves on top
            if y < 10 and abs(x - 18.5) < 9 - y * 0.6 and (x + y) % 5 != 0:
                return bytes(mix((90, 170, 60), (40, 100, 30), y / 10.0)) + b"\xff"
            return CLEAR
        write_png(os.path.join(out, "veg%d.png" % n), 38, 40, veg)

    W, H = 154, 80

    def glass_x(y):
        # half width of the jar at row y (0 top): a low pot with a neck
        if y < 10:
            return 34
        if y < 16:
            return 34 + (y - 10) * 5
        return 66 - max(0, y - 62) * 1.2

    def back(x, y):
        hw = glass_x(y)
        dx = abs(x - 76.5)
        if dx > hw or y > 76:
            return CLEAR
        if dx > hw - 3 or y > 73:
            return bytes((150, 190, 200, 230))
        return bytes(mix((120, 160, 170), (80, 110, 120), y / 80.0) + (120,))

    def front(x, y):
        hw = glass_x(y)
        dx = abs(x - 76.5)
        if dx > hw or y > 76:
            return CLEAR
        if y < 6 and dx > hw - 6:
            return bytes((200, 170, 110, 255))   # the rim of the neck
        if dx > hw - 2:
            return bytes((210, 240, 250, 200))
        if 18 < y < 60 and 0 < (x - 76.5 + hw) < 8:
            return bytes((255, 255, 255, 110))   # a highlight on the glass
        return bytes((200, 230, 240, 40))
    write_png(os.path.join(out, "banka_money_back.png"), W, H, back)
    write_png(os.path.join(out, "banka_money_front.png"), W, H, front)

    def jar_shade(x, y):
        r = math.hypot((x - 76.5) / 72.0, (y - 72.0) / 8.0)
        if r > 1.0:
            return CLEAR
        return bytes((0, 0, 0, int(110 * (1.0 - r))))
    write_png(os.path.join(out, "banka_money_shade.png"), W, H, jar_shade)


def spinning_coin_frame(frame):
    # Frames 0-17 are the board's coin as coin_frame draws it; 18-35 turn it
    # once and a half for the coins that fly and settle:
    # edge on at 18 and 30, facing the player at 24, where a landed coin rests.
    if frame < 18:
        return coin_frame(frame)
    return turned_coin(abs(math.cos((frame - 24) * math.pi / 12)), (255, 238, 130), (210, 160, 40), (186, 136, 24))


def match3_coin_sheet(out):
    """The coin chip's 36 frames, six to a row."""
    cache = {}

    def pixel(x, y):
        frame = (y // CHIP) * 6 + x // CHIP
        if frame not in cache:
            cache[frame] = spinning_coin_frame(frame)
        return cache[frame](x % CHIP, y % CHIP)
    write_png(os.path.join(out, "chip_coin.png"), 6 * CHIP, 6 * CHIP, pixel)


def bonus_star(x, y):
    # A five-pointed golden star with a paler middle, 64 x 64.
    cx, cy = x - 31.5, y - 31.5
    r = math.hypot(cx, cy)
    a = math.atan2(cy, cx)
    # The edge runs between the inner and the outer radius five times round.
    k = abs(((a + math.pi / 2) * 5 / (2 * math.pi)) % 1.0 - 0.5) * 2
    edge = 13 + (30 - 13) * (1 - k)
    if r > edge:
        return CLEAR
    c = mix((255, 246, 170), (236, 168, 20), min(1.0, r / edge))
    if r > edge - 2.5:
        c = (170, 110, 10)
    return bytes(c) + b"\xff"


def match3_statistics_pictures(root):
    """The pictures of the end-of-level statistics, in content/match3/statistics
    (its coin shower turns "chip_coin")."""
    out = os.path.join(root, "..", "match3", "statistics")
    os.makedirs(out, exist_ok=True)
    write_png(os.path.join(out, "bonus_star.png"), 64, 64, bonus_star)
    # The same star, 28 x 28, before each row of figures.
    write_png(os.path.join(out, "row_star.png"), 28, 28, lambda x, y: bonus_star(x * 64 // 28, y * 64 // 28))
    # The golden cell, 28 x 28, before the collector level's count of cleared golden cells.
    golden = tile((255, 226, 110), (214, 160, 30), (150, 104, 10))
    write_png(os.path.join(out, "row_gold.png"), 28, 28, lambda x, y: golden(x * CELL // 28, y * CELL // 28))
    # 452 high: the chicken of the panel stands on its top edge.
    write_png(os.path.join(out, "panel.png"), 560, 452, plate(560, 452, 24, PARCHMENT_TOP, PARCHMENT_BOTTOM, INK, 5))
    # A bonus level's chicken stands 75 lower: its panel is the same picture
    # with a plate 377 high at the bottom (the shade's hole stays the first
    # panel's, so the clear strip above it is shaded like the screen).
    bonus = plate(560, 377, 24, PARCHMENT_TOP, PARCHMENT_BOTTOM, INK, 5)
    write_png(os.path.join(out, "bonus_panel.png"), 560, 452, lambda x, y: CLEAR if y < 75 else bonus(x, y - 75))
    # The shade's hole under the panels (drawn at the shade's half alpha):
    # black but where the bonus panel's plate lies, so that the strip above
    # that plate and the corners round either panel are shaded like the
    # rest of the screen (the other panel covers the strip).
    write_png(os.path.join(out, "shade_hole.png"), 560, 452,
              lambda x, y: b"\0\0\0\xff" if y < 75 or bonus(x, y - 75) == CLEAR else CLEAR)
# ---- the statistics screen: its arrows and buttons ------------------------------------------

def stat_arrow(colour, left, opacity=1.0):
    """A round arrow button, 40 x 40, pointing left or right; a lower
    opacity makes it faint."""
    alpha = bytes((int(255 * opacity),))

    def pixel(x, y):
        d = math.hypot(x - 19.5, y - 19.5)
        if d > 19:
            return CLEAR
        if d > 16:
            return bytes(INK) + alpha
        ax = 39 - x if left else x
        if 12 <= ax <= 28 and abs(y - 19.5) <= (28 - ax) * 0.55:
            return bytes(INK) + alpha
        return bytes(colour) + alpha
    return pixel


def match3_statistics_screen_pictures(root):
    """The statistics screen's tips' arrows and the "next" button, in
    content/match3/statistics (its chicken is the hub's long chicken)."""
    out = os.path.join(root, "..", "match3", "statistics")
    os.makedirs(out, exist_ok=True)
    looks = (("normal", PARCHMENT_TOP), ("active", (255, 236, 170)), ("pressed", PARCHMENT_BOTTOM))
    for look, colour in looks:
        write_png(os.path.join(out, "arrow_left_%s.png" % look), 40, 40, stat_arrow(colour, True))
        write_png(os.path.join(out, "arrow_right_%s.png" % look), 40, 40, stat_arrow(colour, False))
        write_png(os.path.join(out, "next_%s.png" % look), 140, 44, stat_next(colour))
    # An arrow with no page to turn to is pale, so that it does not invite a click.
    write_png(os.path.join(out, "arrow_left_disabled.png"), 40, 40, stat_arrow(PARCHMENT_BOTTOM, True, 0.35))
    write_png(os.path.join(out, "arrow_right_disabled.png"), 40, 40, stat_arrow(PARCHMENT_BOTTOM, False, 0.35))
    write_png(os.path.join(out, "line.png"), 440, 6, lambda x, y: bytes(INK) + bytes((int(200 * (1 - abs(y - 2.5) / 3)),)))
    for k, colour in enumerate(((236, 200, 96), (196, 226, 140))):
        write_png(os.path.join(out, "caption%d.png" % (k + 1)), 320, 52, stat_caption(colour, k))


def stat_next(colour):
    """The statistics' "next" button, 140 x 44: a plate with a small green
    arrow at its right end; the word is written on it from the text table
    (Statistics.xml), left of the arrow."""
    base = plate(140, 44, 14, colour, PARCHMENT_BOTTOM, INK, 3)
    green, dark = (90, 160, 70), (40, 90, 30)

    def pixel(x, y):
        ax = x - 112
        if 0 <= ax <= 14 and abs(y - 21.5) <= (14 - ax) * 0.6:
            inner = 0 <= ax <= 11 and abs(y - 21.5) <= (11 - ax) * 0.6 - 1.5
            return bytes(green if inner else dark) + b"\xff"
        return base(x, y)
    return pixel


def stat_caption(colour, variant):
    """The ribbon over the statistics panel, 320 x 52, that carries the
    screen's title (statistics_layers.xml): a star at each end (two on the
    second look) and room for the words between them."""
    base = plate(320, 52, 18, colour, PARCHMENT_BOTTOM, INK, 3)
    centres = (26, 294) if variant == 0 else (22, 46, 274, 298)
    size = 17 if variant == 0 else 11

    def pixel(x, y):
        for cx in centres:
            dx, dy = x - cx, y - 25.5
            r = math.hypot(dx, dy)
            if r > size:
                continue
            a = math.atan2(dy, dx)
            k = abs(((a + math.pi / 2) * 5 / (2 * math.pi)) % 1.0 - 0.5) * 2
            edge = size * 0.4 + size * 0.6 * (1 - k)
            if r <= edge:
                return bytes((170, 110, 10) if r > edge - 1.5 else mix((255, 240, 150), (236, 168, 20), r / edge)) \
                    + b"\xff"
        return base(x, y)
    return pixel


# ---- the hub's shop: slots, cells, boards, buttons, strip and icons ----------------

WOOD = ((176, 126, 74), (128, 86, 46), (74, 48, 24))
SHOP_LOOKS = (("normal", 0.0), ("active", 0.25), ("pressed", -0.2))


def lit(colour, amount):
    """Lighter for a positive amount, darker for a negative one."""
    return mix(colour, (255, 255, 255) if amount > 0 else (0, 0, 0), abs(amount))


def slot_shadow(alpha):
    """The hit shape of a slot, 98 x 78: a soft dark plaque with round top
    corners and square bottom ones, set 3 pixels in from the left and the
    top; clear everywhere else."""
    def pixel(x, y):
        if x < 3 or y < 3 or x > 96 or y > 76:
            return CLEAR
        if y < 21:
            cx = min(max(x, 21), 78)
            if (x - cx) ** 2 + (y - 21) ** 2 > 18 * 18:
                return CLEAR
        return bytes((20, 14, 6, alpha))
    return pixel


def slot_tick(x, y):
    """The bought mark: a broad green tick with a dark edge, on clear."""
    def distance(px, py):
        d1 = abs((py - 44) - (px - 24)) / 1.414 if 22 <= px <= 42 else 99
        d2 = abs((py - 64) + (px - 42)) / 1.414 if 40 <= px <= 76 else 99
        return min(d1, d2)
    d = distance(x, y)
    if d <= 4.0:
        return b"\x3c\xa8\x3c\xff"
    if d <= 6.0:
        return b"\x1e\x50\x1e\xff"
    return CLEAR


def glyph_cover(glyph, u, v):
    """Whether the point (u, v) in -1..1 (v downwards) lies on a button's sign."""
    if glyph == "play":
        return -0.35 <= u <= 0.5 and abs(v) <= (0.5 - u) * 0.62
    if glyph == "back":
        return (-0.5 <= u <= 0.0 and abs(v) <= (u + 0.5) * 0.9) or (0.0 <= u <= 0.5 and abs(v) <= 0.16)
    if glyph == "skip":
        return any(a <= u <= a + 0.4 and abs(v) <= (a + 0.4 - u) * 1.1 for a in (-0.45, 0.0))
    if glyph == "design":
        if math.hypot(u, v) > 0.55 or math.hypot(u - 0.25, v - 0.2) < 0.13:
            return False
        return True
    if glyph == "hint":
        d = math.hypot(u, v + 0.2)
        return (0.2 <= d <= 0.34 and (v < -0.2 or u > 0.0)) or (abs(u) <= 0.09 and -0.05 <= v <= 0.25) or \
            math.hypot(u, v - 0.45) <= 0.1
    if glyph == "extras":
        a = math.atan2(v, u)
        r = math.hypot(u, v)
        return r <= 0.28 + 0.28 * (0.5 + 0.5 * math.cos(5 * (a + math.pi / 2)))
    if glyph == "more":
        return (abs(u) <= 0.12 and abs(v) <= 0.5) or (abs(v) <= 0.12 and abs(u) <= 0.5)
    if glyph == "trophy":
        return (abs(u) <= 0.4 and -0.5 <= v <= 0.0 and abs(u) <= 0.4 - (v + 0.5) * 0.3) or \
            (abs(u) <= 0.08 and 0.0 <= v <= 0.35) or (abs(u) <= 0.3 and 0.35 <= v <= 0.5)
    if glyph == "users":
        return math.hypot(u, v + 0.25) <= 0.22 or (v >= 0.1 and v <= 0.5 and abs(u) <= 0.45 - (0.5 - v) * 0.3)
    if glyph == "menu":
        return abs(u) <= 0.45 and any(abs(v - c) <= 0.08 for c in (-0.3, 0.0, 0.3))
    if glyph == "options":
        # A cog wheel with eight teeth and a hole.
        r = math.hypot(u, v)
        teeth = 0.44 if math.cos(8 * math.atan2(v, u)) > 0.0 else 0.33
        return 0.14 <= r <= teeth
    if glyph == "eye":
        # An almond outline with its pupil.
        if abs(u) > 0.6:
            return False
        half = 0.36 * (1.0 - (u / 0.6) ** 2)
        return (half - 0.1 <= abs(v) <= half) or math.hypot(u, v) <= 0.17
    if glyph == "close":
        return abs(u) <= 0.45 and abs(v) <= 0.45 and (abs(u - v) <= 0.12 or abs(u + v) <= 0.12)
    return False


def shop_button(glyph, amount, size=56):
    """A round wooden button with a light sign on it."""
    top, bottom, rim = (lit(c, amount) for c in ((214, 168, 104), (150, 100, 52), (82, 52, 24)))
    sign = lit((255, 246, 214), amount * 0.5)

    def pixel(x, y):
        r = math.hypot(x - (size - 1) / 2.0, y - (size - 1) / 2.0)
        if r > size / 2.0 - 0.5:
            return CLEAR
        if r > size / 2.0 - 4:
            return bytes(rim) + b"\xff"
        u, v = (x - (size - 1) / 2.0) / (size / 2.0), (y - (size - 1) / 2.0) / (size / 2.0)
        if glyph_cover(glyph, u, v):
            return bytes(sign) + b"\xff"
        return bytes(mix(top, bottom, y / (size - 1.0))) + b"\xff"
    return pixel


def strip_arrow(direction, amount, grey=False):
    """A tall arrow plate of the design strip, 36 x 60, pointing left or right."""
    base = plate(36, 60, 10, *(((200, 200, 196), (160, 160, 156), (100, 100, 98)) if grey else
                                tuple(lit(c, amount) for c in WOOD)), 3)

    def pixel(x, y):
        c = base(x, y)
        if c == CLEAR:
            return c
        u = x if direction == "right" else 35 - x
        if 10 <= u <= 26 and abs(y - 29.5) <= (26 - u) * 0.9:
            return bytes((120, 120, 116) if grey else lit((255, 240, 200), amount * 0.5)) + b"\xff"
        return c
    return pixel


def dog_head(fur, amount):
    """A dog's head on a round plate: ears, muzzle, eyes and nose."""
    fur = lit(fur, amount)
    ear = mix(fur, (40, 26, 14), 0.45)

    def pixel(x, y):
        if math.hypot(x - 29.5, y - 27.5) > 27.5:
            return CLEAR
        if math.hypot(x - 29.5, y - 27.5) > 25:
            return bytes(lit((82, 52, 24), amount)) + b"\xff"
        for ex in (14, 45):
            if ((x - ex) / 7.0) ** 2 + ((y - 24) / 14.0) ** 2 <= 1.0:
                return bytes(ear) + b"\xff"
        if ((x - 29.5) / 15.0) ** 2 + ((y - 27) / 17.0) ** 2 <= 1.0:
            if math.hypot(x - 29.5, y - 35) <= 3.5:
                return b"\x20\x14\x0c\xff"
            if math.hypot(x - 23, y - 22) <= 2.5 or math.hypot(x - 36, y - 22) <= 2.5:
                return b"\x20\x14\x0c\xff"
            if ((x - 29.5) / 8.0) ** 2 + ((y - 36) / 6.0) ** 2 <= 1.0:
                return bytes(lit(fur, 0.4)) + b"\xff"
            return bytes(fur) + b"\xff"
        return bytes(lit((236, 214, 170), amount)) + b"\xff"
    return pixel


# Each purchase's sign and colour; the three styles tint it warm, cool and bright.
SHOP_PURCHASES = [
    ("Beds", "rows", (120, 170, 70)), ("Spring", "drop", (80, 150, 220)), ("Fence", "pickets", (190, 150, 100)),
    ("Store", "house", (200, 90, 70)), ("Kennel", "house", (170, 120, 70)), ("Bush", "round", (70, 150, 60)),
    ("Road", "path", (170, 150, 120)), ("Flowerbed", "flowers", (220, 100, 150)), ("Hive", "dome", (230, 180, 60)),
    ("Bench", "bench", (150, 100, 60)), ("Bridge", "arch", (140, 110, 80)), ("Coop", "house", (220, 190, 110)),
    ("Windmill", "cross", (200, 200, 190)), ("Sprinkler", "drop", (90, 190, 200)),
    ("FruitGarden", "tree", (90, 160, 60)), ("Dartboard", "rings", (200, 60, 50)),
    ("Lantern", "lamp", (240, 200, 80)), ("Cowhouse", "house", (170, 60, 50)), ("Bower", "arch", (110, 160, 90)),
    ("House", "house", (220, 210, 190)),
]
SHOP_STYLES = ((230, 140, 60), (70, 110, 190), (220, 60, 60))


def icon_cover(sign, u, v):
    """Whether (u, v) in -1..1 (v downwards) lies on a purchase icon's sign."""
    if sign == "house":
        return (abs(u) <= 0.55 and 0.0 <= v <= 0.7) or (v < 0.0 and v >= -0.7 + abs(u) * 1.1 and abs(u) <= 0.7)
    if sign == "round":
        return math.hypot(u * 0.9, v - 0.05) <= 0.62
    if sign == "drop":
        return math.hypot(u, v - 0.25) <= 0.42 or (v < 0.25 and abs(u) <= (v + 0.7) * 0.45)
    if sign == "pickets":
        return (int((u + 1) * 5) % 2 == 0 and -0.5 + 0.15 * abs(math.sin(u * 8)) <= v <= 0.7) or abs(v - 0.2) <= 0.08
    if sign == "rows":
        return abs(u) <= 0.75 and any(abs(v - c) <= 0.12 for c in (-0.45, 0.0, 0.45))
    if sign == "path":
        return abs(u - 0.25 * math.sin(v * 3)) <= 0.18 + 0.15 * (v + 1)
    if sign == "flowers":
        return any(math.hypot(u - cx, v - cy) <= 0.22 for cx, cy in ((-0.4, -0.2), (0.0, -0.45), (0.4, -0.2))) or \
            (0.3 <= v <= 0.7 and abs(u) <= 0.7)
    if sign == "dome":
        return (v <= 0.6 and math.hypot(u, (v - 0.6) * 0.9) <= 0.7) and not (abs(u) <= 0.1 and 0.35 <= v)
    if sign == "bench":
        return (abs(u) <= 0.75 and -0.15 <= v <= 0.05) or (abs(u) <= 0.75 and -0.5 <= v <= -0.35) or \
            (abs(abs(u) - 0.6) <= 0.08 and -0.5 <= v <= 0.6)
    if sign == "arch":
        r = math.hypot(u, v - 0.5)
        return v <= 0.55 and 0.5 <= r <= 0.75 or (abs(abs(u) - 0.62) <= 0.12 and 0.5 <= v <= 0.7)
    if sign == "cross":
        a, b = (u + v + 0.25) / 1.414, (u - v - 0.25) / 1.414
        blade = (abs(a) <= 0.13 and abs(b) <= 0.62) or (abs(b) <= 0.13 and abs(a) <= 0.62)
        return blade or (abs(u) <= 0.1 and v >= -0.25)
    if sign == "tree":
        return math.hypot(u, v + 0.2) <= 0.5 or (abs(u) <= 0.1 and v >= 0.0 and v <= 0.7)
    if sign == "rings":
        r = math.hypot(u, v)
        return r <= 0.7 and int(r / 0.175) % 2 == 0
    if sign == "lamp":
        return (abs(u) <= 0.3 and -0.45 <= v <= 0.1) or (abs(u) <= 0.08 and 0.1 <= v <= 0.75) or \
            (abs(u) <= 0.3 and -0.6 <= v <= -0.45 and abs(u) <= 0.3 - (-0.45 - v) * 1.5)
    return False


def purchase_icon(sign, colour, style):
    """A purchase's icon, 64 x 56: its sign in its colour, tinted by the
    style, with a dark edge, on clear."""
    fill = mix(colour, style, 0.35)
    edge = mix(fill, (30, 20, 10), 0.6)

    def pixel(x, y):
        u, v = (x - 31.5) / 28.0, (y - 27.5) / 24.0
        if icon_cover(sign, u, v):
            near = all(icon_cover(sign, u + du, v + dv) for du, dv in ((0.07, 0), (-0.07, 0), (0, 0.08), (0, -0.08)))
            if not near:
                return bytes(edge) + b"\xff"
            return bytes(mix(lit(fill, 0.3), fill, (v + 1) / 2.0)) + b"\xff"
        return CLEAR
    return pixel


def shop_pictures(root):
    """The pictures of the hub's shop in textures/shop: the slot cell, the
    slot shadows (their opaque pixels are the slots' hit areas), the bought
    mark, the price plate, the logo, the panel boards, the buttons, the
    design strip's arrows, runner and track, the dog buttons and the
    purchase icons in three styles."""
    out = os.path.join(root, "shop")
    write_png(os.path.join(out, "cell.png"), 92, 72, plate(92, 72, 12, (252, 244, 222), (226, 206, 166), INK, 3))
    write_png(os.path.join(out, "shadow_slot.png"), 98, 78, slot_shadow(110))
    write_png(os.path.join(out, "shadow_design_slot.png"), 98, 78, slot_shadow(90))
    write_png(os.path.join(out, "slot_tick.png"), 96, 76, slot_tick)
    write_png(os.path.join(out, "tooltip_money.png"), 34, 34, price_coin)
    write_png(os.path.join(out, "logo.png"), 360, 150, plate(360, 150, 40, (250, 226, 150), (214, 150, 70),
                                                             (110, 60, 20), 6))
    # The left board is wide enough for the money, which stands right of
    # the design button (the counter ends 285 units from the board's left).
    boards = {"shop_board": (430, 96), "design_board": (482, 104), "left_board": (340, 110),
              "right_board": (150, 100), "menu_board": (218, 72), "trophy_board": (100, 90),
              "menu_left": (240, 320), "menu_right": (240, 200), "users_board": (300, 90), "skip_board": (110, 80)}
    for name, (w, h) in boards.items():
        write_png(os.path.join(out, name + ".png"), w, h, plate(w, h, 16, *WOOD, 4))
    for glyph in ("play", "back", "design", "hint", "extras", "more", "skip", "trophy", "users", "menu", "close",
                  "options"):
        for look, amount in SHOP_LOOKS:
            write_png(os.path.join(out, "button_%s_%s.png" % (glyph, look)), 56, 56, shop_button(glyph, amount))
    for direction in ("left", "right"):
        for look, amount in SHOP_LOOKS:
            write_png(os.path.join(out, "arrow_%s_%s.png" % (direction, look)), 36, 60,
                      strip_arrow(direction, amount))
        write_png(os.path.join(out, "arrow_%s_disable.png" % direction), 36, 60, strip_arrow(direction, 0, True))
    for look, amount in SHOP_LOOKS:
        write_png(os.path.join(out, "runner_%s.png" % look), 28, 18, plate(28, 18, 8, lit((250, 220, 140), amount),
                                                                            lit((200, 150, 60), amount),
                                                                            (100, 64, 20), 2))
    write_png(os.path.join(out, "track.png"), 385, 8, plate(385, 8, 3, (90, 60, 30), (120, 84, 48), (60, 40, 20), 1))
    for k, fur in enumerate(((200, 150, 90), (120, 90, 60), (230, 220, 200))):
        for look, amount in SHOP_LOOKS:
            write_png(os.path.join(out, "dog%d_%s.png" % (k + 1, look)), 60, 56, dog_head(fur, amount))
    for name, sign, colour in SHOP_PURCHASES:
        for k, style in enumerate(SHOP_STYLES):
            write_png(os.path.join(out, "icon_%s%d.png" % (name.lower(), k + 1)), 64, 56,
                      purchase_icon(sign, colour, style))


# ---- the persons: Linda's stand, walk and glasses animations ------------------------

# A frame is 120 x 130; the feet stand at (60, 115) from the top left, so that
# Linda's drawing offset (-60, -15) puts them on her point, mirrored or not.
PERSON_W, PERSON_H = 120, 130
PERSON_SKIN = (240, 200, 166)
PERSON_HAIR = (122, 74, 38)
PERSON_DRESS = (198, 62, 72)
PERSON_DRESS_HEM = (150, 42, 54)
PERSON_LEGS = (72, 74, 112)
PERSON_SHOES = (84, 52, 30)
PERSON_RIM = (36, 34, 40)
PERSON_LENS = (208, 232, 246)
# How far each direction turns the figure to the left (0 front, 2 profile, 4 back).
PERSON_SIDE = (0.0, -0.55, -1.0, -0.55, 0.0)


def segment_distance(px, py, ax, ay, bx, by):
    """Distance from (px, py) to the segment a-b."""
    dx, dy = bx - ax, by - ay
    length = dx * dx + dy * dy
    t = 0.0 if length == 0 else max(0.0, min(1.0, ((px - ax) * dx + (py - ay) * dy) / length))
    return math.hypot(px - ax - t * dx, py - ay - t * dy)


def linda_shapes(kind, direction, frame, frames):
    """The shapes of one frame, back to front: (test(x, y), colour)."""
    side = PERSON_SIDE[direction]
    face = direction <= 2
    phase = frame / float(frames) * 2 * math.pi
    stride = math.sin(phase) if kind == "Walk" else 0.0
    bob = {"Walk": -abs(math.cos(phase)) * 1.5, "Ochki": round(math.sin(phase)) * 1.0}.get(kind, 0.0)
    # The glasses push: the near hand rises to the face and back down.
    lift = math.sin(frame / float(frames - 1) * math.pi) if kind == "Stand" else 0.0
    # A talk pose and how far she is into it: a transition goes from her
    # stand (frame 0) to the pose (its last frame); a pose sways a little.
    pose = kind.replace("To", "", 1) if kind.startswith("ToTalk") else kind if kind.startswith("Talk") else ""
    if kind.startswith("ToTalk"):
        amount = frame / float(frames - 1)
    elif pose:
        amount = 1.0
    else:
        amount = 0.0
    sway_arm = math.sin(phase) * 2.0 if kind.startswith("Talk") else 0.0
    cx, feet = 60.0, 115.0
    hip, shoulder, head_y = 84.0 + bob, 47.0 + bob, 27.0 + bob
    shapes = []

    def add(test, colour):
        shapes.append((test, colour))

    # The neck, under the hair seen from behind.
    hx = cx + side * 2
    add(lambda x, y: abs(x - hx) <= 3.0 and head_y + 8 <= y <= shoulder + 1, PERSON_SKIN)
    # Hair behind the head, and the ponytail on the far side.
    add(lambda x, y: ((x - (cx - side * 3)) / 12.5) ** 2 + ((y - head_y + 1) / 13.0) ** 2 <= 1.0, PERSON_HAIR)
    if direction != 0:
        tail_x = cx - side * 11 if side else cx
        tail_y = head_y + (6 if side else 12)
        add(lambda x, y: ((x - tail_x) / 4.5) ** 2 + ((y - tail_y) / 8.0) ** 2 <= 1.0, PERSON_HAIR)
    # Legs: a stride sideways in profile, a lifted foot seen from the front or the back.
    spread = 6.0 * (1.0 - abs(side)) + 1.5
    for k, sign in enumerate((-1, 1)):
        swing = stride * sign
        fx = cx + sign * spread + side * 0.0 - swing * 9.0 * abs(side)
        fy = feet - max(0.0, swing) * 4.0 * (1.0 - abs(side)) - (max(0.0, swing) * 2.0 if side else 0.0)
        hx0 = cx + sign * spread * 0.8
        add(lambda x, y, a=hx0, b=fx, c=fy: segment_distance(x, y, a, hip, b, c - 2) <= 3.6, PERSON_LEGS)
        shoe_x = fx + side * 3
        add(lambda x, y, a=shoe_x, c=fy: ((x - a) / 5.5) ** 2 + ((y - c + 1) / 3.2) ** 2 <= 1.0, PERSON_SHOES)
    # The dress: wider at the hem, swaying a little with the stride.
    top_half = 11.0 - 3.0 * abs(side)
    hem_half = 19.0 - 4.0 * abs(side)
    sway = stride * 2.0

    def dress(x, y):
        if y < shoulder or y > hip + 4:
            return False
        t = (y - shoulder) / (hip + 4 - shoulder)
        middle = cx + side * 1.5 + sway * t
        return abs(x - middle) <= top_half + (hem_half - top_half) * t * t

    add(dress, PERSON_DRESS)
    add(lambda x, y: dress(x, y) and y >= hip, PERSON_DRESS_HEM)
    # Arms: sleeves at the shoulder, skin below; they swing against the legs.
    for sign in (-1, 1):
        near = sign == (1 if side <= 0 else -1)
        if abs(side) == 1.0 and not near:
            continue
        sx = cx + sign * (top_half + 1.0) + side * 1.0
        swing = -stride * sign * (6.0 if side else 2.5)
        hand_x = sx + sign * 3.0 + swing * (1 if abs(side) < 1 else 1)
        hand_y = shoulder + 29.0
        if near and lift > 0:
            target_x, target_y = (hx + side * 6.0, head_y + 2.0) if face else (sx - sign * 2.0, head_y + 8.0)
            hand_x += (target_x - hand_x) * lift
            hand_y += (target_y - hand_y) * lift
        if amount > 0:
            # One: the near hand up beside the shoulder; Two: both hands out
            # at the waist, palms up; Three: both hands together at the chest.
            if pose == "TalkOne" and near:
                target_x, target_y = sx + sign * 13.0, shoulder + 2.0 + sway_arm
            elif pose == "TalkTwo":
                target_x, target_y = sx + sign * 15.0, shoulder + 20.0 - sway_arm
            elif pose == "TalkThree":
                target_x, target_y = cx + side * 5.0 + sign * 2.5, shoulder + 13.0 + sway_arm * 0.5
            else:
                target_x, target_y = hand_x, hand_y
            hand_x += (target_x - hand_x) * amount
            hand_y += (target_y - hand_y) * amount
        elbow_x, elbow_y = (sx + hand_x) / 2 + sign * 3.0 * (1 - lift), (shoulder + hand_y) / 2 + 2.0
        add(lambda x, y, a=sx, b=elbow_x, c=elbow_y: segment_distance(x, y, a, shoulder + 2, b, c) <= 3.3,
            PERSON_DRESS)
        add(lambda x, y, a=elbow_x, b=elbow_y, c=hand_x, d=hand_y: segment_distance(x, y, a, b, c, d) <= 2.8,
            PERSON_SKIN)
        add(lambda x, y, a=hand_x, b=hand_y: (x - a) ** 2 + (y - b) ** 2 <= 8.5, PERSON_SKIN)
    # The face on the near side of the head.
    if direction == 3:
        add(lambda x, y: ((x - (hx - 7.0)) / 2.5) ** 2 + ((y - head_y - 3) / 8.0) ** 2 <= 1.0, PERSON_SKIN)
    elif face:
        fx = hx + side * 3.0
        rx = 10.0 - 1.5 * abs(side)
        add(lambda x, y: ((x - fx) / rx) ** 2 + ((y - head_y - 1) / 11.0) ** 2 <= 1.0 and y > head_y - 6 + abs(
            x - fx) * 0.25, PERSON_SKIN)
        if direction == 2:
            add(lambda x, y: ((x - (fx - rx)) / 2.2) ** 2 + ((y - head_y - 2) / 2.5) ** 2 <= 1.0, PERSON_SKIN)
        mouth_x = fx + side * 3.0
        # Talking, the mouth opens on every other frame.
        mouth_h = 1.5 if kind.startswith("Talk") and frame % 2 else 0.5
        add(lambda x, y: abs(x - mouth_x) <= 2.0 - abs(side) and abs(y - head_y - 7) <= mouth_h, (170, 60, 60))
        # The glasses: two rims (one in profile) with a bridge and the temple to the ear.
        glasses_y = head_y + 1 - lift * 1.5
        lenses = [(fx - 4.5 + side * 2.0, 1.0), (fx + 4.5 + side * 2.0, 1.0 - 0.35 * abs(side))]
        if direction == 2:
            lenses = [(fx - 5.0, 0.8)]
        for lx, scale in lenses:
            add(lambda x, y, a=lx, s=scale: ((x - a) / (3.6 * s)) ** 2 + ((y - glasses_y) / 3.4) ** 2 <= 1.0,
                PERSON_RIM)
            add(lambda x, y, a=lx, s=scale: ((x - a) / (2.5 * s)) ** 2 + ((y - glasses_y) / 2.3) ** 2 <= 1.0,
                PERSON_LENS)
            add(lambda x, y, a=lx: abs(x - a) <= 0.6 and abs(y - glasses_y) <= 0.6, (40, 30, 24))
        if len(lenses) == 2:
            add(lambda x, y: lenses[0][0] + 3 <= x <= lenses[1][0] - 3 and abs(y - glasses_y + 1) <= 0.5,
                PERSON_RIM)
        if direction == 2 or direction == 1:
            ear = hx - side * 6.0
            add(lambda x, y: min(lenses[-1][0], ear) <= x <= max(lenses[-1][0], ear) and abs(y - glasses_y) <= 0.5
                and abs(x - lenses[-1][0]) > 2.5, PERSON_RIM)
        # The glint that crosses the lenses now and then while she stands.
        if kind == "Ochki" and frame in (2, 3):
            gx = lenses[0][0] - 1.0 + (frame - 2) * 1.5
            add(lambda x, y: abs(x - gx) <= 0.8 and abs(y - glasses_y + 1) <= 0.8, (255, 255, 255))
        # The fringe over the forehead.
        add(lambda x, y: ((x - fx) / (rx + 1)) ** 2 + ((y - head_y + 4) / 8.0) ** 2 <= 1.0 and y < head_y - 4
            + 2.0 * math.sin(x * 0.9), PERSON_HAIR)
    return shapes


def linda_animation(kind, direction, frames):
    """A frame_pixel for figure_sheet: the shapes of each frame, last on top."""
    cache = {}

    def pixel(frame, x, y):
        shapes = cache.get(frame)
        if shapes is None:
            shapes = cache[frame] = linda_shapes(kind, direction, frame, frames)
        px, py = x + 0.5, y + 0.5
        for test, colour in reversed(shapes):
            if test(px, py):
                return bytes(colour) + b"\xff"
        return CLEAR
    return pixel


# Linda's animations: the stand with its glint, the walk and the glasses push
# (played by count), the three talk poses and the transitions into them
# (played backwards to leave them), each for directions 0 to 4 (5 to 7 are
# drawn mirrored).
LINDA_ANIMATIONS = (("Ochki", 6), ("Walk", 8), ("Stand", 8), ("TalkOne", 6), ("TalkTwo", 6), ("TalkThree", 6),
                    ("ToTalkOne", 5), ("ToTalkTwo", 5), ("ToTalkThree", 5))


def person_pictures(only=None):
    """Linda's animations in content/persons (only the kinds named, when given)."""
    out = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "content", "persons")
    os.makedirs(out, exist_ok=True)
    for kind, frames in LINDA_ANIMATIONS:
        if only and kind not in only:
            continue
        for direction in range(5):
            figure_sheet(out, "Linda_%s%d" % (kind, direction), frames, linda_animation(kind, direction, frames),
                         PERSON_W, PERSON_H)


def talk_pictures():
    """The persons' talk bubble (frame, inner fill, tail), the thought
    cloud's three puffs and a dream picture, in content/persons."""
    out = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "content", "persons")
    os.makedirs(out, exist_ok=True)
    ink = (70, 44, 22)
    paper = (255, 248, 226)

    def rounded(w, h, inset, radius):
        # Signed distance to a rounded rectangle (negative inside).
        def d(x, y):
            cx, cy = x + 0.5, y + 0.5
            qx = abs(cx - w / 2.0) - (w / 2.0 - inset - radius)
            qy = abs(cy - h / 2.0) - (h / 2.0 - inset - radius)
            outside = math.hypot(max(qx, 0.0), max(qy, 0.0))
            return outside + min(max(qx, qy), 0.0) - radius
        return d

    def shape(dist, colour):
        def pixel(x, y):
            a = max(0.0, min(1.0, 0.5 - dist(x, y)))
            return colour + (int(255 * a),)
        return pixel

    # The frame is the whole bubble in ink; the fill, 4 px in, covers all
    # but the border, and the joint with the tail.
    write_png(os.path.join(out, "talk_frame.png"), 232, 70, shape(rounded(232, 70, 0, 20), ink))
    write_png(os.path.join(out, "talk_fill.png"), 232, 70, shape(rounded(232, 70, 4, 16), paper))

    def tail(x, y):
        # A triangle from the top edge down to a tip at the lower left,
        # paper with an ink border of 3 px.
        cx, cy = x + 0.5, y + 0.5
        ax, ay, bx, by, tx, ty = 6.0, 0.0, 40.0, 0.0, 4.0, 54.0
        def side(px, py, qx, qy):
            nx, ny = qy - py, px - qx
            n = math.hypot(nx, ny)
            return ((cx - px) * nx + (cy - py) * ny) / n
        inside = min(side(ax, ay, tx, ty), side(tx, ty, bx, by), cy - ay)
        if inside < -0.5:
            return (0, 0, 0, 0)
        if inside < 3.0:
            return ink + (255,)
        return paper + (255,)
    write_png(os.path.join(out, "talk_tail.png"), 46, 56, tail)

    def puff(w, h, bumps):
        def pixel(x, y):
            cx, cy = x + 0.5, y + 0.5
            best = 99.0
            for bx, by, r in bumps:
                best = min(best, math.hypot(cx - bx, cy - by) - r)
            if best > 0.5:
                return (0, 0, 0, 0)
            if best > -2.5:
                return ink + (255,)
            return paper + (240,)
        return pixel
    write_png(os.path.join(out, "dream_puff1.png"), 14, 12, puff(14, 12, [(7, 6, 5.5)]))
    write_png(os.path.join(out, "dream_puff2.png"), 24, 20, puff(24, 20, [(12, 10, 9)]))
    big = [(30, 44, 22), (55, 30, 24), (80, 44, 22), (55, 55, 22), (36, 28, 16), (76, 28, 16)]
    write_png(os.path.join(out, "dream_puff3.png"), 110, 80, puff(110, 80, big))

    def flower(x, y):
        cx, cy = x - 23.5, y - 23.5
        r = math.hypot(cx, cy)
        if r < 6:
            return (240, 190, 40, 255)
        angle = math.atan2(cy, cx)
        petal = 14 + 6 * math.cos(5 * angle)
        if r < petal:
            return (230, 90, 120, 255)
        return (0, 0, 0, 0)
    write_png(os.path.join(out, "dream_flower.png"), 48, 48, flower)


# ---- the ranch hand: his stand, walks, walks and stands with a thing in his hands ----

# A frame is 230 x 210; his feet stand at (110, 115) from the top left, so
# that his drawing offset (-110, -95) puts them on his point (and, mirrored,
# the offset (-120, -95)). Directions 5 to 7 of the walks and stands with a
# thing in hand are drawn as turned figures of their own.
VURIR_W, VURIR_H = 230, 210
VURIR_FEET = (110.0, 115.0)
VURIR_SKIN = (232, 186, 150)
VURIR_SHIRT = (196, 70, 52)
VURIR_OVERALLS = (62, 92, 150)
VURIR_BOOTS = (70, 46, 28)
VURIR_HAT = (226, 196, 96)
VURIR_HAT_BAND = (150, 60, 40)
VURIR_BEARD = (120, 84, 52)
# Where the thing hangs from his near hand, from his feet (x right, y up).
VURIR_HAND = (17.0, 36.0)


def vurir_side(direction):
    """How far he is turned to the left (0 front, -1 profile left...)."""
    if direction <= 4:
        return PERSON_SIDE[direction]
    return -PERSON_SIDE[8 - direction]


def vurir_shapes(kind, direction, frame, frames):
    """The shapes of one frame of the ranch hand, back to front."""
    side = vurir_side(direction)
    face = (direction if direction <= 4 else 8 - direction) <= 2
    phase = frame / float(frames) * 2 * math.pi
    walking = kind in ("Walk", "WalkWithObject")
    stride = math.sin(phase) if walking else 0.0
    bob = -abs(math.cos(phase)) * 1.5 if walking else math.sin(phase) * 0.6
    bend = math.sin(frame / float(max(1, frames - 1)) * math.pi) if kind == "Take" else 0.0
    holding = kind in ("WalkWithObject", "StayWithObject")
    cx, feet = VURIR_FEET
    hip = 82.0 + bob + bend * 8.0
    shoulder = 46.0 + bob + bend * 18.0
    head_y = 27.0 + bob + bend * 22.0
    lean = bend * 6.0 * (1 if side <= 0 else -1)
    shapes = []

    def add(test, colour):
        shapes.append((test, colour))

    hx = cx + side * 2 + lean
    # Legs in the overalls, boots.
    spread = 6.5 * (1.0 - abs(side)) + 1.5
    for sign in (-1, 1):
        swing = stride * sign
        fx = cx + sign * spread - swing * 9.0 * abs(side)
        fy = feet - max(0.0, swing) * 4.0 * (1.0 - abs(side)) - (max(0.0, swing) * 2.0 if side else 0.0)
        hx0 = cx + sign * spread * 0.8
        add(lambda x, y, a=hx0, b=fx, c=fy: segment_distance(x, y, a, hip, b, c - 3) <= 4.2, VURIR_OVERALLS)
        add(lambda x, y, a=fx + side * 3, c=fy: ((x - a) / 6.0) ** 2 + ((y - c + 2) / 3.6) ** 2 <= 1.0, VURIR_BOOTS)
    # The body: shirt, then the overalls' bib and straps over it.
    half = 13.0 - 4.0 * abs(side)

    def body(x, y):
        if y < shoulder or y > hip + 3:
            return False
        t = (y - shoulder) / (hip + 3 - shoulder)
        middle = cx + side * 1.5 + lean * (1 - t)
        return abs(x - middle) <= half + 1.5 * t

    add(body, VURIR_SHIRT)
    add(lambda x, y: body(x, y) and y >= shoulder + 14, VURIR_OVERALLS)
    if face:
        for sign in (-1, 1):
            sx = cx + side * 1.5 + lean + sign * (half - 4)
            add(lambda x, y, a=sx: abs(x - a) <= 1.6 and shoulder <= y <= shoulder + 15, VURIR_OVERALLS)
    # Arms: the near one holds the thing down at his side, else they swing.
    for sign in (-1, 1):
        near = sign == (1 if side <= 0 else -1)
        if abs(side) == 1.0 and not near:
            continue
        sx = cx + sign * (half + 1.0) + side * 1.0 + lean
        if holding and near:
            hand_x, hand_y = cx + (VURIR_HAND[0] if side <= 0 else -VURIR_HAND[0]), feet - VURIR_HAND[1] - 4
        else:
            swing = -stride * sign * (6.0 if side else 2.5)
            hand_x, hand_y = sx + sign * 3.0 + swing, shoulder + 30.0 + bend * 10.0
        elbow_x, elbow_y = (sx + hand_x) / 2 + sign * 2.0, (shoulder + hand_y) / 2 + 2.0
        add(lambda x, y, a=sx, b=elbow_x, c=elbow_y: segment_distance(x, y, a, shoulder + 2, b, c) <= 3.8,
            VURIR_SHIRT)
        add(lambda x, y, a=elbow_x, b=elbow_y, c=hand_x, d=hand_y: segment_distance(x, y, a, b, c, d) <= 3.2,
            VURIR_SHIRT)
        add(lambda x, y, a=hand_x, b=hand_y: (x - a) ** 2 + (y - b) ** 2 <= 10.0, VURIR_SKIN)
    # The head, the beard in front, the straw hat with its band.
    add(lambda x, y: abs(x - hx) <= 3.5 and head_y + 8 <= y <= shoulder + 1, VURIR_SKIN)
    add(lambda x, y: ((x - hx) / 10.5) ** 2 + ((y - head_y) / 11.5) ** 2 <= 1.0, VURIR_SKIN)
    if face:
        fx = hx + side * 3.0
        add(lambda x, y: ((x - fx) / 8.5) ** 2 + ((y - head_y - 6) / 6.0) ** 2 <= 1.0 and y > head_y + 3,
            VURIR_BEARD)
        for ex in ((fx - 4.0 + side * 2.0), (fx + 4.0 + side * 2.0)):
            if abs(side) == 1.0 and ex > fx:
                continue
            add(lambda x, y, a=ex: (x - a) ** 2 + (y - head_y + 1) ** 2 <= 2.0, (40, 30, 24))
    add(lambda x, y: ((x - hx) / 19.0) ** 2 + ((y - head_y + 8) / 3.5) ** 2 <= 1.0, VURIR_HAT)
    add(lambda x, y: ((x - hx) / 10.5) ** 2 + ((y - head_y + 13) / 7.5) ** 2 <= 1.0 and y <= head_y - 8,
        VURIR_HAT)
    add(lambda x, y: abs(x - hx) <= 10.0 and head_y - 11 <= y <= head_y - 8.5, VURIR_HAT_BAND)
    return shapes


def vurir_animation(kind, direction, frames):
    """A frame_pixel for figure_sheet; only the figure's box is tested."""
    cache = {}

    def pixel(frame, x, y):
        if not (70 <= x < 150 and 0 <= y < 122):
            return CLEAR
        shapes = cache.get(frame)
        if shapes is None:
            shapes = cache[frame] = vurir_shapes(kind, direction, frame, frames)
        px, py = x + 0.5, y + 0.5
        for test, colour in reversed(shapes):
            if test(px, py):
                return bytes(colour) + b"\xff"
        return CLEAR
    return pixel


# (animation base, figure kind, frames, directions)
VURIR_ANIMATIONS = (("Neytral", "Neytral", 4, 5), ("Vurir_Walk", "Walk", 8, 5),
                    ("WalkWithObject", "WalkWithObject", 8, 8), ("StayWithObject", "StayWithObject", 4, 8),
                    ("TakeVedro", "Take", 5, 5), ("TakeLeyka", "Take", 5, 5), ("TakeBox", "Take", 5, 5))


def carried_thing(kind, w, h):
    """The tools and goods he carries, as small pictures: (x, y) -> RGBA."""
    def pixel(x, y):
        cx, cy = x + 0.5, y + 0.5
        if kind == "Vedro":
            # A bucket: a tapered pail with a rim and a handle.
            if 6 <= cy <= 27 and abs(cx - w / 2.0) <= 7 + (27 - cy) * 0.12:
                return (120, 140, 160, 255) if cy > 9 else (90, 104, 122, 255)
            if cy < 8 and abs(math.hypot(cx - w / 2.0, (cy - 9) * 1.3) - 8.0) < 1.2:
                return (60, 60, 64, 255)
        elif kind == "Leyka":
            if 10 <= cy <= 27 and abs(cx - 12) <= 7:
                return (70, 150, 90, 255)
            if segment_distance(cx, cy, 18, 20, 27, 9) <= 1.6:
                return (70, 150, 90, 255)
            if cy < 11 and abs(math.hypot(cx - 12, (cy - 11) * 1.2) - 6.0) < 1.2:
                return (50, 100, 60, 255)
        elif kind == "Honey":
            if 8 <= cy <= 27 and abs(cx - w / 2.0) <= 7:
                return (230, 160, 40, 255) if cy > 11 else (250, 240, 220, 255)
        elif kind == "Box":
            if 6 <= cy <= 27 and 2 <= cx <= w - 2:
                return (160, 110, 60, 255) if (int(cx) + int(cy)) % 9 else (120, 80, 40, 255)
        elif kind == "Shovel":
            if abs(cx - w / 2.0) <= 1.2 and 2 <= cy <= 20:
                return (140, 100, 60, 255)
            if abs(cx - w / 2.0) <= 5 and 20 <= cy <= 28:
                return (150, 150, 156, 255)
        elif kind == "Grabli":
            if abs(cx - w / 2.0) <= 1.2 and 2 <= cy <= 22:
                return (140, 100, 60, 255)
            if abs(cx - w / 2.0) <= 9 and 22 <= cy <= 24 or (cy > 24 and cy < 28 and int(cx) % 3 == 0
                                                              and abs(cx - w / 2.0) <= 9):
                return (120, 120, 126, 255)
        return (0, 0, 0, 0)
    return pixel


VURIR_THINGS = ("Leyka", "Vedro", "Honey", "Box", "Shovel", "Grabli")


# His work animations, one direction each (5 to 7 drawn as turned figures of
# their own): through the barn door, the watering can raised and tipped, the
# shears, the spade and the grain thrown to the hens. (name, figure kind,
# frames, direction, tool)
VURIR_WORK = (("Vurir_EnterDoor1", "Walk", 8, 1, None), ("Vurir_EnterDoor5", "Walk", 8, 5, None),
              ("StayToWatercan1", "StayWithObject", 5, 1, "raise"), ("StayToWatercan7", "StayWithObject", 5, 7, "raise"),
              ("Watercan1", "StayWithObject", 8, 1, "pour"), ("Watercan7", "StayWithObject", 8, 7, "pour"),
              ("TakeShears1", "Take", 5, 1, None), ("Shears1", "StayWithObject", 8, 1, "shears"),
              ("TakeShovel1", "Take", 5, 1, None), ("Shovel1", "Take", 8, 1, "spade"),
              ("FeedHen7", "StayWithObject", 30, 7, "grain"))


def vurir_tool(tool, direction, frame, frames):
    """A test (x, y) -> colour or None for the thing in his near hand."""
    side = vurir_side(direction)
    sign = 1 if side <= 0 else -1
    cx, feet = VURIR_FEET
    hx, hy = cx + sign * VURIR_HAND[0], feet - VURIR_HAND[1] - 4
    t = frame / float(max(1, frames - 1))
    if tool == "raise":
        tilt = 0.6 * t
    elif tool == "pour":
        tilt = 0.6 + 0.08 * math.sin(frame / float(frames) * 2 * math.pi)
    else:
        tilt = 0.0
    can, dark = (70, 150, 90), (50, 100, 60)
    c, s_ = math.cos(tilt), math.sin(tilt)

    def local(x, y):
        # Into the thing's frame: u forward (away from him), v down.
        dx, dy = (x - hx) * sign, y - hy
        return dx * c + dy * s_, -dx * s_ + dy * c

    def test(x, y):
        if tool in ("raise", "pour"):
            u, v = local(x, y)
            if -2 <= u <= 12 and -2 <= v <= 12:
                return can
            if segment_distance(u, v, 12, 6, 24, -4) <= 1.6:
                return can
            if -1 <= u <= 11 and abs(v + 4) <= 1.0:
                return dark
        elif tool == "shears":
            open_ = abs(math.sin(frame / float(frames) * 2 * math.pi)) * 6
            for blade in (-1, 1):
                if segment_distance(x, y, hx, hy, hx + sign * 18, hy - 6 + blade * open_) <= 1.3:
                    return (170, 170, 180)
        elif tool == "spade":
            bite = math.sin(t * math.pi)
            tip_x, tip_y = hx + sign * (10 + 6 * bite), feet - 2 + 6 * bite - 10
            if segment_distance(x, y, hx, hy - 8, tip_x, tip_y) <= 1.3:
                return (140, 100, 60)
            if abs(x - tip_x) <= 5 and tip_y <= y <= tip_y + 8:
                return (150, 150, 156)
        elif tool == "grain":
            if 7 <= frame <= 25:
                k = (frame - 7) / 18.0
                for i in range(5):
                    gx = hx + sign * (8 + 40 * k + i * 4)
                    gy = hy - 10 + 60 * k * k + i * 3
                    if (x - gx) ** 2 + (y - gy) ** 2 <= 2.5:
                        return (240, 210, 120)
        return None
    return test


def vurir_work_animation(kind, direction, frames, tool):
    figure = vurir_animation(kind, direction, frames)
    tests = {}

    def pixel(frame, x, y):
        if tool is not None and 50 <= x < 180 and 0 <= y < 130:
            test = tests.get(frame)
            if test is None:
                test = tests[frame] = vurir_tool(tool, direction, frame, frames)
            colour = test(x + 0.5, y + 0.5)
            if colour is not None:
                return bytes(colour) + b"\xff"
        return figure(frame, x, y)
    return pixel


def vurir_work_pictures():
    """His work animations in content/persons."""
    out = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "content", "persons")
    os.makedirs(out, exist_ok=True)
    for name, kind, frames, direction, tool in VURIR_WORK:
        figure_sheet(out, name, frames, vurir_work_animation(kind, direction, frames, tool), VURIR_W, VURIR_H)


def vurir_pictures():
    """The ranch hand's animations and the things he carries, in
    content/persons; the cloud puffs of his thoughts and the watering can's
    drop."""
    out = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "content", "persons")
    os.makedirs(out, exist_ok=True)
    for base, kind, frames, directions in VURIR_ANIMATIONS:
        for direction in range(directions):
            figure_sheet(out, "%s%d" % (base, direction), frames, vurir_animation(kind, direction, frames),
                         VURIR_W, VURIR_H)
    for thing in VURIR_THINGS:
        picture = carried_thing(thing, 28, 30)
        write_png(os.path.join(out, "Hand%s.png" % thing), 28, 30, picture)

        # On the ground: beside the point where he stands to take it (8 px
        # right of it and 8 px in front), in a picture anchored like his
        # figure: the point is 110 px from its left and 95 px above its foot.
        def ground(x, y, p=picture):
            gx, gy = x - 118, y - (140 - 95 - 30 + 8)
            if 0 <= gx < 28 and 0 <= gy < 30:
                return p(gx, gy)
            return (0, 0, 0, 0)
        write_png(os.path.join(out, "Ground%s.png" % thing), 150, 140, ground)

    def drop(x, y):
        # A drop stretched along its flight (x), brighter at the head.
        d = ((x + 0.5 - 16) / 15.0) ** 2 + ((y + 0.5 - 8) / 6.0) ** 2
        if d > 1.0:
            return (0, 0, 0, 0)
        return (200, 225, 255, int(255 * min(1.0, (1.0 - d) * 2.5)))
    write_png(os.path.join(out, "kaplya.png"), 32, 16, drop)

    ink = (70, 44, 22)
    paper = (255, 248, 226)

    def puff(w, h, bumps):
        def pixel(x, y):
            cx, cy = x + 0.5, y + 0.5
            best = min(math.hypot(cx - bx, cy - by) - r for bx, by, r in bumps)
            if best > 0.5:
                return (0, 0, 0, 0)
            if best > -2.0:
                return ink + (255,)
            return paper + (235,)
        return pixel
    write_png(os.path.join(out, "cloud_small.png"), 12, 10, puff(12, 10, [(6, 5, 4.5)]))
    write_png(os.path.join(out, "cloud_middle.png"), 22, 18, puff(22, 18, [(11, 9, 8)]))
    big = [(28, 40, 20), (52, 28, 22), (76, 40, 20), (52, 50, 20), (34, 26, 14), (70, 26, 14)]
    write_png(os.path.join(out, "cloud_big.png"), 104, 74, puff(104, 74, big))


def owl(x, y):
    # The help overlay's owl, 48 by 48: a brown body with a pale belly, two
    # ear tufts, big round eyes, a small beak and two feet; clear around it.
    px, py = x + 0.5, y + 0.5
    feather, dark, belly = (150, 104, 60), (90, 60, 34), (236, 220, 184)
    orange, ink, white = (232, 150, 50), (40, 28, 16), (252, 250, 240)
    for ex in (17.0, 31.0):
        d = math.hypot(px - ex, py - 21.0)
        if d <= 2.6:
            return bytes(ink) + b"\xff"
        if d <= 5.6:
            return bytes(white) + b"\xff"
        if d <= 7.0:
            return bytes(dark) + b"\xff"
    if 25.0 <= py <= 31.0 and abs(px - 24.0) <= (31.0 - py) * 0.5:
        return bytes(orange) + b"\xff"
    for fx in (19.0, 29.0):
        if math.hypot((px - fx) / 3.5, (py - 45.0) / 2.2) <= 1.0:
            return bytes(orange) + b"\xff"
    body = math.hypot((px - 24.0) / 16.0, (py - 27.0) / 18.0)
    tuft = any(3.0 <= py <= 14.0 and abs(px - tx) <= (py - 3.0) * 0.45 for tx in (10.0, 38.0))
    if body <= 1.0 or tuft:
        if body > 0.9 or (tuft and body > 1.0 and abs(px - (10.0 if px < 24 else 38.0)) > (py - 3.0) * 0.45 - 1.2):
            return bytes(dark) + b"\xff"
        if math.hypot((px - 24.0) / 10.0, (py - 35.0) / 10.0) <= 1.0:
            return bytes(belly) + b"\xff"
        return bytes(feather) + b"\xff"
    return CLEAR


def help_pictures(root):
    """The help overlay's arrows and holes and the ranch fade's green panel,
    in textures/help."""
    out = os.path.join(root, "help")
    shaft, rim = (250, 214, 90), (150, 100, 30)

    def band(width, height, pointed, capped):
        # A yellow band along x; the head narrows to a point at its left end,
        # the cap rounds the right end.
        def pixel(x, y):
            half = height / 2.0
            dy = abs(y + 0.5 - half)
            reach = half - 1
            if pointed:
                reach = (half - 1) * min(1.0, (x + 0.5) / float(width))
            if capped:
                dx = x + 0.5
                reach = min(reach, (half - 1) * (1.0 - (1.0 - min(1.0, dx / float(width))) ** 2) ** 0.5)
            if dy > reach:
                return CLEAR
            return bytes(shaft if dy < reach - 2 else rim) + b"\xff"
        return pixel
    write_png(os.path.join(out, "arrow_shaft.png"), 32, 16, band(32, 16, False, False))
    write_png(os.path.join(out, "arrow_head.png"), 32, 16, band(32, 16, True, False))
    write_png(os.path.join(out, "arrow_cap.png"), 8, 16, band(8, 16, False, True))

    def corner(x, y):
        # A quarter ring as wide as the shaft, joining its two parts.
        d = ((x + 0.5) ** 2 + (y + 0.5 - 16) ** 2) ** 0.5
        if 1 <= d <= 15:
            return bytes(shaft if 3 <= d <= 13 else rim) + b"\xff"
        return CLEAR
    write_png(os.path.join(out, "arrow_corner.png"), 16, 16, corner)

    def hole(width, height, radius, feather):
        # Clear inside a rounded rectangle, darkening to the shade's black at its rim.
        def pixel(x, y):
            inner_w, inner_h = width / 2.0 - radius, height / 2.0 - radius
            qx = max(abs(x + 0.5 - width / 2.0) - inner_w, 0.0)
            qy = max(abs(y + 0.5 - height / 2.0) - inner_h, 0.0)
            d = (qx * qx + qy * qy) ** 0.5 - (radius - feather)
            a = max(0.0, min(1.0, d / float(feather)))
            return bytes((0, 0, 0, int(round(255 * a))))
        return pixel
    write_png(os.path.join(out, "hole_slots.png"), 440, 130, hole(440, 130, 30, 16))
    write_png(os.path.join(out, "hole_button.png"), 100, 100, hole(100, 100, 46, 16))
    write_png(os.path.join(out, "hole_panel.png"), 250, 130, hole(250, 130, 30, 16))
    write_png(os.path.join(out, "help_owl.png"), 48, 48, owl)
    write_png(os.path.join(out, "green_load_panel.png"), 300, 48,
              plate(300, 48, 16, (120, 190, 90), (60, 130, 50), (30, 80, 30), 3))


def main():
    root = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "content", "textures")
    write_png(os.path.join(root, "background.png"), 1024, 768, background)
    write_png(os.path.join(root, "cur_normal.png"), 32, 32, cursor((250, 250, 250)))
    write_png(os.path.join(root, "cur_active.png"), 32, 32, cursor((255, 214, 90)))
    write_png(os.path.join(root, "cur_press.png"), 32, 32, cursor((240, 150, 60)))
    widget_pictures(root)
    particle_pictures(root)
    game_cursor_pictures(root)
    splash_pictures()
    match3_pictures(root)
    level_complete_pictures(root)
    control_pictures(root)
    customer_pictures()
    waggon_wheel_picture()
    customer_bubble_pictures()
    hub_pictures(root)
    ispy_screen_pictures(root)
    match3_interface_pictures(root)
    match3_statistics_pictures(root)
    match3_statistics_screen_pictures(root)
    periphery_pictures(root)
    match3_tutorial_pictures(root)
    ranch_pictures(root)
    puddle_pictures(root)
    flying_pictures(root)
    ranch_object_pictures()
    bought_ground_pictures()
    match3_presentation_pictures(root)
    vegetable_table_pictures(root)
    shop_pictures(root)
    person_pictures()
    talk_pictures()
    vurir_pictures()
    vurir_work_pictures()
    help_pictures(root)


if __name__ == "__main__":
    main()
