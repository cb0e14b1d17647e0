#!/usr/bin/env python3
"""Makes the trophy room's pictures and data: the room's back wall with its
three shelves, the big (appear) and small (shelf) picture of each of the 21
trophies, the glow and the text ribbon of the appear layers, the green
font of the developer's trophy list (content/font/arial_green, the arial
glyphs tinted), the morpher database content/MorphersDB.xml (a 4 x 4 mesh
per trophy, the inner vertices on bent paths, and the morphing editor's
sample) and the trophies of
content/TrophyRoom_Settings.xml. Plain Python (zlib), no imaging library.
The files are committed; run this only to remake them."""
import math
import os
import struct
import zlib

HERE = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
CONTENT = os.path.join(HERE, "content")
OUT = os.path.join(CONTENT, "textures", "trophies")

# Index order of the player's trophy progress (content/TrophyRoom.lua).
NAMES = ["Frame1", "Frame2", "Frame3", "videoclip", "Frame4", "Chemistry", "Magic", "Sweet", "Globe", "Clock",
         "Fruits1", "Fruits2", "Fruits3", "plate_bee", "plate_bomb", "plate_fireworks", "Gold1", "Goldpot",
         "Chest", "TomatoGold", "Hive"]
TITLES = ["First ranch", "Second ranch", "Third ranch", "Film fan", "Fourth ranch", "Chemist", "Magician",
          "Sweet tooth", "Globetrotter", "Against the clock", "Fruit picker", "Fruit farmer", "Fruit master",
          "Bee plate", "Bomb plate", "Fireworks plate", "Gold coin", "Pot of gold", "Treasure chest",
          "Golden tomato", "Bee keeper"]
SIZE = 96


class Picture:
    def __init__(self, w, h, fill=(0, 0, 0, 0)):
        self.w, self.h = w, h
        self.px = [list(fill) for _ in range(w * h)]

    def set(self, x, y, c):
        if 0 <= x < self.w and 0 <= y < self.h:
            self.px[y * self.w + x] = list(c)

    def blend(self, x, y, c):
        if 0 <= x < self.w and 0 <= y < self.h:
            a = c[3] / 255.0
            d = self.px[y * self.w + x]
            out_a = a + d[3] / 255.0 * (1 - a)
            if out_a <= 0:
                return
            rgb = [int((c[i] * a + d[i] * d[3] / 255.0 * (1 - a)) / out_a) for i in range(3)]
            self.px[y * self.w + x] = rgb + [int(out_a * 255)]

    def rect(self, x0, y0, x1, y1, c):
        for y in range(max(0, y0), min(self.h, y1 + 1)):
            for x in range(max(0, x0), min(self.w, x1 + 1)):
                self.blend(x, y, c)

    def disc(self, cx, cy, r, c):
        for y in range(int(cy - r) - 1, int(cy + r) + 2):
            for x in range(int(cx - r) - 1, int(cx + r) + 2):
                if (x - cx) ** 2 + (y - cy) ** 2 <= r * r:
                    self.blend(x, y, c)

    def save(self, path):
        # Rows are stored top first; our y grows upwards.
        rows = []
        for y in range(self.h - 1, -1, -1):
            rows.append(b"\x00" + bytes(v for p in self.px[y * self.w:(y + 1) * self.w] for v in p))
        raw = b"".join(rows)

        def chunk(kind, data):
            return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

        png = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", self.w, self.h, 8, 6, 0, 0, 0))
        png += chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b"")
        with open(path, "wb") as f:
            f.write(png)


def read_png(path):
    """An 8-bit RGBA, non-interlaced PNG as (width, height, rows top first)."""
    data = open(path, "rb").read()
    pos, idat, w, h = 8, b"", 0, 0
    while pos < len(data):
        length = struct.unpack(">I", data[pos:pos + 4])[0]
        kind = data[pos + 4:pos + 8]
        body = data[pos + 8:pos + 8 + length]
        if kind == b"IHDR":
            w, h, depth, colour = struct.unpack(">IIBB", body[:10])
            assert depth == 8 and colour == 6, "only 8-bit RGBA"
        elif kind == b"IDAT":
            idat += body
        pos += 12 + length
    raw = zlib.decompress(idat)
    stride = w * 4
    rows, prev = [], bytearray(stride)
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
                pr = a if pa <= pb and pa <= pc else (b if pb <= pc else c)
                line[i] = (line[i] + pr) & 255
        rows.append(line)
        prev = line
    return w, h, rows


def green_font():
    w, h, rows = read_png(os.path.join(CONTENT, "font", "arial.png"))
    pic = Picture(w, h)
    for y, line in enumerate(rows):
        for x in range(w):
            a = line[x * 4 + 3]
            pic.px[(h - 1 - y) * w + x] = [60, 220, 60, a]
    pic.save(os.path.join(CONTENT, "font", "arial_green.png"))
    with open(os.path.join(CONTENT, "font", "arial.txt")) as src:
        metrics = src.read()
    with open(os.path.join(CONTENT, "font", "arial_green.txt"), "w") as dst:
        dst.write(metrics)


def colour_of(i):
    hue = (i * 0.137) % 1.0
    r = 0.5 + 0.5 * math.cos(2 * math.pi * hue)
    g = 0.5 + 0.5 * math.cos(2 * math.pi * (hue - 1 / 3))
    b = 0.5 + 0.5 * math.cos(2 * math.pi * (hue - 2 / 3))
    return (int(60 + 180 * r), int(60 + 180 * g), int(60 + 180 * b))


GOLD = (222, 178, 60)
DARK_GOLD = (150, 110, 30)


def shade(c, f):
    return tuple(max(0, min(255, int(v * f))) for v in c)


def draw_trophy(i, big):
    """Six shapes in turn: cup, plate, frame, medal, star, pot. The big
    picture is bright with a shine, the shelf picture gold with a coloured
    emblem."""
    p = Picture(SIZE, SIZE)
    body = colour_of(i) if big else GOLD
    emblem = GOLD if big else colour_of(i)
    kind = i % 6
    # A pedestal under every trophy.
    p.rect(22, 4, 73, 13, shade(DARK_GOLD, 1.0) + (255,))
    p.rect(26, 14, 69, 18, shade(DARK_GOLD, 1.2) + (255,))
    if kind == 0:  # cup
        p.rect(43, 19, 52, 40, shade(body, 0.8) + (255,))
        for y in range(40, 86):
            half = 12 + int(22 * math.sqrt((y - 40) / 46.0))
            p.rect(48 - half, y, 47 + half, y, shade(body, 0.75 + 0.3 * (y - 40) / 46.0) + (255,))
        p.disc(48, 62, 8, emblem + (255,))
    elif kind == 1:  # plate
        p.disc(48, 54, 34, shade(body, 0.8) + (255,))
        p.disc(48, 54, 27, body + (255,))
        p.disc(48, 54, 11, emblem + (255,))
    elif kind == 2:  # frame
        p.rect(16, 22, 79, 88, shade(body, 0.7) + (255,))
        p.rect(24, 30, 71, 80, (240, 232, 210, 255))
        p.disc(48, 55, 12, emblem + (255,))
    elif kind == 3:  # medal
        p.rect(38, 60, 57, 92, (200, 40, 40, 255))
        p.disc(48, 50, 28, shade(body, 0.8) + (255,))
        p.disc(48, 50, 21, body + (255,))
        p.disc(48, 50, 8, emblem + (255,))
    elif kind == 4:  # star
        for y in range(19, 92):
            for x in range(8, 88):
                dx, dy = x - 48, y - 54
                r = math.hypot(dx, dy)
                a = math.atan2(dy, dx)
                edge = 22 + 14 * math.cos(5 * (a - math.pi / 2))
                if r <= edge:
                    p.blend(x, y, shade(body, 0.7 + 0.4 * (1 - r / 36.0)) + (255,))
        p.disc(48, 54, 7, emblem + (255,))
    else:  # pot
        for y in range(19, 70):
            half = int(30 * math.sin(math.pi * (y - 14) / 62.0))
            p.rect(48 - half, y, 47 + half, y, shade(body, 0.7 + 0.4 * (y - 19) / 51.0) + (255,))
        p.rect(22, 70, 73, 78, shade(body, 1.1) + (255,))
        p.disc(48, 46, 9, emblem + (255,))
    if big:
        # A soft shine in the upper left.
        for y in range(SIZE):
            for x in range(SIZE):
                d = math.hypot(x - 34, y - 70)
                if d < 14 and p.px[y * SIZE + x][3] > 0:
                    p.blend(x, y, (255, 255, 255, int(110 * (1 - d / 14.0))))
    return p


def glow():
    p = Picture(SIZE, SIZE)
    for y in range(SIZE):
        for x in range(SIZE):
            d = math.hypot(x - 47.5, y - 47.5) / 48.0
            if d < 1:
                p.set(x, y, (255, 240, 160, int(200 * (1 - d) ** 2)))
    return p


def ribbon():
    p = Picture(96, 24)
    for y in range(24):
        for x in range(96):
            p.set(x, y, (170, 40, 40, 255) if 2 <= y <= 21 else (120, 20, 20, 255))
    return p


def back_wall():
    w, h = 1024, 768
    p = Picture(w, h)
    for y in range(h):
        for x in range(w):
            plank = (x // 64) % 2
            grain = 6 * math.sin(x * 0.21 + y * 0.013) + 4 * math.sin(y * 0.07 + x * 0.002)
            base = 104 + 10 * plank + grain
            p.px[y * w + x] = [int(base), int(base * 0.68), int(base * 0.42), 255]
    # Three shelves under the trophy rows (their pedestals stand on them).
    for top in SHELF_TOPS:
        for y in range(top - 14, top + 1):
            f = 0.8 + 0.4 * (y - top + 14) / 14.0
            for x in range(48, 976):
                p.px[y * w + x] = [int(150 * f), int(100 * f), int(56 * f), 255]
        # The shelf's shadow on the wall below it.
        for y in range(top - 24, top - 14):
            for x in range(52, 972):
                p.blend(x, y, (60, 38, 22, int(200 * (y - top + 24) / 10.0)))
    return p


# Places of the trophies: seven a row, three rows, as offsets from the
# screen centre (512, 384).
COLUMNS = [-375, -250, -125, 0, 125, 250, 375]
ROWS = [230, 40, -150]
SHELF_TOPS = [384 + r - 48 + 4 for r in ROWS]
KINDS = ["Alpha", "NotAlpha", "FromLeft", "FromRight", "FromTop", "FromBottom"]


def morpher_xml(i, name):
    """A 4 x 4 mesh over the 96 x 96 picture: the big picture's points move
    towards the shelf picture's slightly squeezed ones, the four inner
    points on bent paths."""
    lines = ['  <Morpher name="Morph_%s" src_texture_id="Trophy_%s_big" dst_texture_id="Trophy_%s_small" '
             'lifetime="1" source_fading="1" flip_h="0" flip_v="0" position="0,0">' % (name, name, name)]
    step = (SIZE - 1) / 3.0
    index = 0
    for row in range(4):
        for col in range(4):
            x, y = col * step, row * step
            inner = 0 < row < 3 and 0 < col < 3
            dx = (x - 48) * 0.08 if inner else 0
            dy = (y - 48) * 0.08 if inner else 0
            attrs = 'index="%d" src="%g,%g,0" dst="%g,%g,0"' % (index, round(x, 3), round(y, 3),
                                                                 round(x - dx, 3), round(y - dy, 3))
            if inner:
                attrs += ' p="0.5" q="%g"' % (0.15 if (row + col + i) % 2 else -0.15)
            lines.append("    <vertex %s/>" % attrs)
            index += 1
    triangles = []
    for row in range(3):
        for col in range(3):
            a = row * 4 + col
            triangles.append((a, a + 1, a + 5))
            triangles.append((a, a + 4, a + 5))
    for t in sorted(triangles):
        lines.append('    <triangle indices="%d,%d,%d"/>' % t)
    lines.append("  </Morpher>")
    return "\n".join(lines)


def sample_morph_xml():
    """The morphing editor's sample: the sun picture (MorphSample1, 256 x
    256, made by tools/make_morph_pictures.py) into the flower picture
    (MorphSample2) over a 3 x 3 mesh whose centre moves on a bent path."""
    lines = ['  <Morpher name="SampleMorph" src_texture_id="MorphSample1" dst_texture_id="MorphSample2" '
             'lifetime="2.5" source_fading="1" flip_h="0" flip_v="0" position="0,0">']
    index = 0
    for row in range(3):
        for col in range(3):
            x, y = col * 127.5, row * 127.5
            attrs = 'index="%d" src="%g,%g,0"' % (index, x, y)
            if row == 1 and col == 1:
                attrs += ' dst="150,110,0" p="0.5" q="0.2"'
            else:
                attrs += ' dst="%g,%g,0"' % (x, y)
            lines.append("    <vertex %s/>" % attrs)
            index += 1
    triangles = []
    for row in range(2):
        for col in range(2):
            a = row * 3 + col
            triangles.append((a, a + 1, a + 4))
            triangles.append((a, a + 3, a + 4))
    for t in sorted(triangles):
        lines.append('    <triangle indices="%d,%d,%d"/>' % t)
    lines.append("  </Morpher>")
    return "\n".join(lines)


def trophy_xml(i, name):
    px, py = COLUMNS[i % 7], ROWS[i // 7]
    kind = KINDS[i % len(KINDS)]
    mid_y = max(py, 0) + 140
    layers = [
        '      <Layer texName="TrophyGlow" pause="0" timeScale="1.5" stateAppear="Alpha">\n'
        '        <Pos x="0" y="0"/>\n'
        '        <CenterPos x="48" y="48"/>\n'
        '        <ScaleSpline><Key key="0.2"/><Key key="1.4"/><Key key="1.1"/></ScaleSpline>\n'
        '      </Layer>',
        '      <Layer texName="Trophy_%s_big" pause="0.3" timeScale="1.2" stateAppear="%s">\n'
        '        <Pos x="0" y="0"/>\n'
        '      </Layer>' % (name, kind),
    ]
    if i % 3 == 0:
        layers.append(
            '      <Layer texName="TrophyRibbon" pause="0.6" timeScale="1" stateAppear="Text" textID="TrophyWon"'
            ' text_angle="0" text_scale="0.6">\n'
            '        <text_pos x="48" y="6"/>\n'
            '        <Pos x="0" y="15"/>\n'
            '      </Layer>')
    if i % 4 == 1:
        layers.append(
            '      <Layer texName="TrophyGlow" pause="0.2" timeScale="0.8" stateAppear="NotAlpha" killEffect="true">\n'
            '        <Pos x="0" y="0"/>\n'
            '        <PosSpline x="-40" y="0"/><PosSpline x="0" y="30"/><PosSpline x="40" y="0"/>\n'
            '      </Layer>')
    return ('    <Trophy name="%s" timeScale="1" appear_scale="1.8" pause="%s">\n'
            '%s\n'
            '      <TrophyOptions appearSound="trophy_appear" ShiftY="%d" morphId="Morph_%s" textId="Trophy%s">\n'
            '        <Textures BigTextureId="Trophy_%s_big" SmallTextureId="Trophy_%s_small"/>\n'
            '        <shaking time="1" timeScale="7" shiftX="2" shiftY="2" shiftAngle="3"/>\n'
            '        <BigTexturePos x="0" y="0"/>\n'
            '        <SmallTexturePos x="0" y="0"/>\n'
            '        <FlySplines timeScale="0.7">\n'
            '          <FlyToPlace>\n'
            '            <key x="0" y="0" angle="0" scale="1"/>\n'
            '            <key x="%d" y="%d" angle="-12" scale="1.1"/>\n'
            '            <key x="%d" y="%d" angle="0" scale="1"/>\n'
            '          </FlyToPlace>\n'
            '          <FlyFromPlace>\n'
            '            <key x="%d" y="%d" angle="0" scale="1"/>\n'
            '            <key x="%d" y="%d" angle="12" scale="1.1"/>\n'
            '            <key x="0" y="0" angle="0" scale="1.1"/>\n'
            '          </FlyFromPlace>\n'
            '        </FlySplines>\n'
            '        <OnMouseEffect x="0" y="0" name="" pause="0"/>\n'
            '        <DescTexts><text x="0" y="360" textId="TrophyTitle%s"/>'
            '<text x="0" y="115" textId="TrophyDesc%s"/></DescTexts>\n'
            '        <ToolTip x="%d" y="%d"/>\n'
            '      </TrophyOptions>\n'
            '    </Trophy>' % (name, "0.5" if i == 1 else "0", "\n".join(layers), 6 if i % 2 else 0, name, name,
                               name, name, px // 2, mid_y, px, py, px, py, px // 2, mid_y,
                               name, name, 512 + px, 384 + py + 50))


# ---- the room around the trophies: panel, buttons, border, background items,
# bubble frames and the farmer -------------------------------------------------

WOOD = (132, 86, 46)
CREAM = (246, 236, 206)
INK = "#4A3418"


def rounded(p, x0, y0, x1, y1, r, c):
    for y in range(y0, y1 + 1):
        for x in range(x0, x1 + 1):
            cx = min(max(x, x0 + r), x1 - r)
            cy = min(max(y, y0 + r), y1 - r)
            if (x - cx) ** 2 + (y - cy) ** 2 <= r * r:
                p.blend(x, y, c)


def panel_picture():
    p = Picture(500, 400)
    rounded(p, 0, 0, 499, 399, 24, shade(WOOD, 0.8) + (255,))
    rounded(p, 12, 12, 487, 387, 16, CREAM + (255,))
    for y in range(12, 388):
        for x in range(12, 488):
            if p.px[y * 500 + x][3] and (x * 7 + y * 13) % 97 == 0:
                p.blend(x, y, (200, 180, 140, 90))
    return p


def button_picture(w, h, colour, mark):
    p = Picture(w, h)
    rounded(p, 0, 0, w - 1, h - 1, h // 3, shade(colour, 0.6) + (255,))
    rounded(p, 3, 3, w - 4, h - 4, h // 3 - 2, colour + (255,))
    rounded(p, 6, h // 2, w - 7, h - 7, h // 5, (255, 255, 255, 60))
    if mark == "check":
        for t in range(40):
            f = t / 39.0
            x0, y0 = (w * 0.35 + f * w * 0.1, h * 0.5 - f * h * 0.25) if f < 0.5 else \
                (w * 0.4 + (f - 0.5) * w * 0.35, h * 0.25 + (f - 0.5) * h * 0.9)
            p.disc(x0, y0, 3.2, (255, 255, 255, 255))
    else:  # an arrow pointing left
        cy = h / 2.0
        for x in range(int(w * 0.25), int(w * 0.8)):
            p.rect(x, int(cy - 5), x, int(cy + 5), (255, 246, 220, 255))
        for x in range(int(w * 0.12), int(w * 0.35)):
            half = int((x - w * 0.12) * 0.9)
            p.rect(x, int(cy - half), x, int(cy + half), (255, 246, 220, 255))
    return p


def plaque():
    p = Picture(200, 110)
    rounded(p, 0, 0, 199, 109, 18, shade(WOOD, 0.7) + (235,))
    rounded(p, 8, 8, 191, 101, 12, shade(WOOD, 1.1) + (255,))
    for x in (20, 180):
        p.disc(x, 88, 5, (90, 90, 96, 255))
        p.disc(x, 20, 5, (90, 90, 96, 255))
    return p


def window_picture():
    p = Picture(150, 130)
    p.rect(0, 0, 149, 129, shade(WOOD, 0.7) + (255,))
    for y in range(8, 122):
        sky = 1.0 - (y - 8) / 114.0
        p.rect(8, y, 141, y, (int(120 + 80 * sky), int(170 + 50 * sky), 230, 255))
    p.rect(72, 8, 77, 121, shade(WOOD, 0.7) + (255,))
    p.rect(8, 62, 141, 67, shade(WOOD, 0.7) + (255,))
    return p


def light_patch():
    p = Picture(150, 130)
    for y in range(130):
        for x in range(150):
            d = math.hypot((x - 75) / 75.0, (y - 65) / 65.0)
            if d < 1:
                p.set(x, y, (255, 244, 190, int(170 * (1 - d))))
    return p


def branch():
    p = Picture(170, 70)
    for x in range(0, 160):
        y = 35 + 8 * math.sin(x / 40.0)
        p.disc(x, y, 4 - 2.5 * x / 160.0, (96, 64, 36, 255))
        if x % 18 == 9:
            side = 1 if (x // 18) % 2 else -1
            p.disc(x + 4, y + side * 12, 8, (70, 140, 60, 255))
            p.disc(x + 6, y + side * 12, 5, (100, 175, 80, 255))
    return p


def lantern_base():
    p = Picture(40, 64)
    p.rect(4, 0, 35, 6, (60, 60, 66, 255))
    p.rect(4, 52, 35, 58, (60, 60, 66, 255))
    p.rect(14, 59, 25, 63, (60, 60, 66, 255))
    p.rect(4, 7, 6, 51, (60, 60, 66, 255))
    p.rect(33, 7, 35, 51, (60, 60, 66, 255))
    p.rect(7, 7, 32, 51, (255, 230, 170, 70))
    return p


def lantern_light():
    p = Picture(90, 200)
    for y in range(200):
        for x in range(90):
            d = math.hypot((x - 45) / 45.0, (y - 140) / 60.0)
            if d < 1:
                p.set(x, y, (255, 210, 120, int(110 * (1 - d) ** 1.5)))
    return p


def flame():
    p = Picture(16, 24)
    for y in range(24):
        half = 7 * math.sin(math.pi * (24 - y) / 26.0) * (1 - y / 30.0)
        for x in range(16):
            if abs(x - 7.5) <= half:
                f = y / 23.0
                p.set(x, y, (255, int(220 - 100 * f), int(90 - 80 * f), 255))
    return p


def bubble_frame(inner):
    # 232 x 70 with 25-pixel borders: the outer one a dark outline, the inner
    # one the cream face.
    p = Picture(232, 70)
    if inner:
        rounded(p, 6, 6, 225, 63, 16, CREAM + (255,))
    else:
        rounded(p, 0, 0, 231, 69, 22, shade(WOOD, 0.6) + (255,))
    return p


def bubble_tail():
    p = Picture(40, 40)
    for y in range(40):
        for x in range(40):
            # A wedge from the bubble's lower edge (y 35) down to (4, 2).
            if y <= 37 and x >= 4 + (y - 2) * 0.2 and x <= 6 + (y - 2) * 0.8:
                edge = x < 6 + (y - 2) * 0.2 or x > 4 + (y - 2) * 0.8
                p.set(x, y, shade(WOOD, 0.6) + (255,) if edge else CREAM + (255,))
    return p


def farmer_body():
    p = Picture(90, 130)
    rounded(p, 18, 0, 40, 50, 6, (70, 70, 120, 255))       # legs
    rounded(p, 50, 0, 72, 50, 6, (70, 70, 120, 255))
    rounded(p, 8, 44, 82, 126, 20, (190, 60, 50, 255))      # shirt
    for x in range(8, 83, 12):
        p.rect(x, 44, x + 2, 126, (160, 40, 36, 120))
    rounded(p, 20, 44, 70, 100, 10, (90, 120, 190, 255))    # dungarees
    p.disc(30, 94, 3, (230, 200, 80, 255))
    p.disc(60, 94, 3, (230, 200, 80, 255))
    return p


def farmer_head(mouth):
    p = Picture(64, 72)
    p.disc(32, 30, 26, (236, 190, 150, 255))
    p.rect(4, 44, 60, 52, (210, 170, 60, 255))              # hat brim
    rounded(p, 14, 50, 50, 70, 8, (220, 180, 70, 255))      # hat
    p.disc(22, 34, 3.5, (40, 30, 20, 255))
    p.disc(42, 34, 3.5, (40, 30, 20, 255))
    p.disc(32, 26, 4, (220, 150, 120, 255))
    if mouth == 0:
        p.rect(24, 14, 40, 16, (120, 50, 40, 255))
    else:
        h = 4 if mouth == 1 else 8
        rounded(p, 24, 16 - h, 40, 16, 3, (120, 40, 40, 255))
    return p


def farmer_arm(holding):
    p = Picture(30, 90)
    rounded(p, 6, 20, 24, 89, 8, (190, 60, 50, 255))
    p.disc(15, 16, 9, (236, 190, 150, 255))
    if holding == "cup":
        rounded(p, 4, 0, 26, 12, 3, (222, 178, 60, 255))
    elif holding == "finger":
        p.rect(13, 0, 17, 10, (236, 190, 150, 255))
    return p


def farmer_hat_feather():
    p = Picture(40, 40)
    for t in range(60):
        f = t / 59.0
        p.disc(6 + 28 * f, 4 + 30 * f * f, 4 * (1 - f) + 1, (60, 140, 200, 255))
    return p


ROOM_PICTURES = [
    ("TrophyPanel", "room_panel", panel_picture),
    ("TrophyOkNormal", "ok_normal", lambda: button_picture(100, 44, (90, 160, 70), "check")),
    ("TrophyOkActive", "ok_active", lambda: button_picture(100, 44, (120, 195, 90), "check")),
    ("TrophyOkPressed", "ok_pressed", lambda: button_picture(100, 44, (70, 130, 55), "check")),
    ("TrophyBackNormal", "back_normal", lambda: button_picture(130, 56, (170, 110, 60), "arrow")),
    ("TrophyBackActive", "back_active", lambda: button_picture(130, 56, (200, 140, 80), "arrow")),
    ("TrophyBackPressed", "back_pressed", lambda: button_picture(130, 56, (140, 90, 50), "arrow")),
    ("TrophyBorderPlaque", "border_plaque", plaque),
    ("TrophyWindow", "window", window_picture),
    ("TrophyWindowLight", "window_light", light_patch),
    ("TrophyBranch", "branch", branch),
    ("trophy_fonar_base", "fonar_base", lantern_base),
    ("trophy_fonar_light", "fonar_light", lantern_light),
    ("trophy_tongue", "fonar_tongue", flame),
    ("TrophyRamkaDialog", "bubble_frame", lambda: bubble_frame(False)),
    ("TrophyInRamkaDialog", "bubble_face", lambda: bubble_frame(True)),
    ("TrophyRamkaDialog2", "bubble_tail", bubble_tail),
    ("fermer_body", "fermer_body", farmer_body),
    ("fermer_head_normal", "fermer_head_normal", lambda: farmer_head(0)),
    ("fermer_head_talk", "fermer_head_talk", lambda: farmer_head(2)),
    ("fermer_head_talk2", "fermer_head_talk2", lambda: farmer_head(1)),
    ("fermer_arm_cup", "fermer_arm_cup", lambda: farmer_arm("cup")),
    ("fermer_arm_finger", "fermer_arm_finger", lambda: farmer_arm("finger")),
    ("fermer_arm", "fermer_arm", lambda: farmer_arm("")),
    ("fermer_feather", "fermer_feather", farmer_hat_feather),
]

# (text id, text) of the room's own texts.
PHRASES = ["Another one for the shelf. Well done!", "Look how it shines! You earned it.",
           "Your very first trophy! It gets a place of honour."]
MONOLOGUE = ["Welcome to the trophy room! I keep every prize you win here.",
             "New trophies fly onto the shelves as soon as you come in.",
             "Click a trophy on its shelf to have a closer look at it."]
BACK_TEXT = "When you are done, this sign leads you back to the ranch."


def farmer_skeleton():
    """The farmer's figure: body > head, three arms (cup, finger, plain) and
    a feather on the hat; the outfits draw one arm each. Animations: idles,
    a livelier one, a talk nod, the pointing pose and "23" (the finger up
    while a trophy appears)."""
    def bone(name, x, y, rx, ry, pictures, children=""):
        tex = "".join('<texture name="%s" textureId="%s"/>' % (n, t) for n, t in pictures)
        return ('<Bone name="%s"><position x="%d" y="%d"/><attributes globalAngle="0" x="%d" y="%d" '
                'textureFirst="%s"/><TextureChanger>%s</TextureChanger>%s</Bone>'
                % (name, x, y, rx, ry, pictures[0][0], tex, "<Childs>%s</Childs>" % children if children else ""))

    head = bone("head", 13, 112, 32, 10, [("open_eye_normal", "fermer_head_normal"),
                                          ("open_eye_talk", "fermer_head_talk"),
                                          ("open_eye_talk2", "fermer_head_talk2")],
                bone("feather", 44, 56, 4, 4, [("feather", "fermer_feather")]))
    arms = (bone("arm_cup", 66, 34, 15, 84, [("arm", "fermer_arm_cup")]) +
            bone("arm_finger", 66, 34, 15, 84, [("arm", "fermer_arm_finger")]) +
            bone("arm", 66, 34, 15, 84, [("arm", "fermer_arm")]))
    body = bone("body", 0, 0, 45, 10, [("body", "fermer_body")], head + arms)

    def track(name, angles=None, ys=None):
        # Every track has its angle, x and y keys (still ones where none move).
        still_keys = [(0, 0), (1, 0)]
        out = '<OneBoneAnimation nameBone="%s">' % name
        out += "<angle>%s</angle>" % "".join('<step time="%g" angle="%g"/>' % (t, a) for t, a in angles or still_keys)
        out += "<x>%s</x>" % "".join('<step time="%g" x="%g"/>' % (t, v) for t, v in still_keys)
        out += "<y>%s</y>" % "".join('<step time="%g" y="%g"/>' % (t, v) for t, v in ys or still_keys)
        return out + "</OneBoneAnimation>"

    arm_bones = ["arm_cup", "arm_finger", "arm"]

    def clip(name, seconds, body_y, head_angles, arm_angles):
        tracks = track("body", ys=body_y) + track("head", angles=head_angles)
        tracks += "".join(track(a, angles=arm_angles) for a in arm_bones)
        return '<SkeletalAnimation name="%s" time="%g">%s</SkeletalAnimation>' % (name, seconds, tracks)

    still = [(0, 0), (1, 0)]
    clips = [
        clip("idle1", 2.4, [(0, 0), (0.5, 2), (1, 0)], [(0, 0), (0.5, 3), (1, 0)], [(0, 0), (0.5, 4), (1, 0)]),
        clip("idle2", 2.0, [(0, 0), (0.5, 1), (1, 0)], [(0, 0), (0.5, -4), (1, 0)], still),
        clip("active", 1.6, [(0, 0), (0.5, 4), (1, 0)], [(0, 0), (0.3, 8), (0.7, -8), (1, 0)],
             [(0, 0), (0.5, 70), (1, 0)]),
        clip("talk", 1.2, still, [(0, 0), (0.25, 6), (0.5, -6), (0.75, 4), (1, 0)], [(0, 0), (0.5, 15), (1, 0)]),
        clip("point", 2.0, [(0, 0), (0.5, 1), (1, 0)], [(0, 0), (0.5, 5), (1, 0)],
             [(0, 100), (0.5, 110), (1, 100)]),
        clip("23", 1.5, [(0, 0), (0.3, 5), (1, 0)], [(0, 0), (0.5, 10), (1, 0)],
             [(0, 100), (0.3, 150), (0.7, 150), (1, 100)]),
    ]
    order = "".join('<Bone nameBone="%s"/>' % b for b in ["body", "head", "arm_cup", "arm_finger", "arm"])
    return ("<!-- The trophy room's farmer (made by tools/make_trophy_pictures.py). -->\n"
            "<Fermer>\n  <Skeleton>%s</Skeleton>\n  <DrawOrder>%s</DrawOrder>\n"
            "  <SkeletalAnimations>\n    %s\n  </SkeletalAnimations>\n</Fermer>\n"
            % (body, order, "\n    ".join(clips)))


OUTFITS = [
    # (global state, arm drawn, feather, normal, active, talk)
    ("WITH_A_CUP", "arm_cup", False, ["idle1", "idle2"], ["active"], ["talk"]),
    ("WITH_A_FINGER", "arm_finger", False, ["point", "idle1"], ["active"], ["talk"]),
    ("WITH_A_FEATHER", "arm", True, ["idle2", "idle1"], ["active"], ["talk"]),
]


def room_settings_xml():
    outfits = []
    for name, arm, feather, normal, active, talk in OUTFITS:
        states = "".join('<State name="%s">%s</State>' % (s, "".join('<anim name="%s"/>' % a for a in anims))
                         for s, anims in (("STATE_NORMAL", normal), ("STATE_ACTIVE", active), ("STATE_TALK", talk)))
        bones = [("body", True), ("feather", feather), ("head", True)] + [(a, a == arm) for a in
                                                                          ["arm_cup", "arm_finger", "arm"]]
        order = "".join('<Bone nameBone="%s" draw="%s"/>' % (b, "true" if d else "false") for b, d in bones)
        outfits.append('      <GlobalState name="%s">%s<DrawOrder>%s</DrawOrder></GlobalState>' % (name, states, order))
    phrases = "".join('<text textID="TrophyPhrase%d"/>' % (i + 1) for i in range(len(PHRASES)))
    monolog = ('<text textID="TrophyMonolog1"/><text textID="TrophyMonolog2"/>'
               '<text textID="TrophyMonolog3"><Arrow x="520" y="300" direction="up-right" size="0.6"/></text>')
    return """  <Interface>
    <BorderWithButton>
      <Layers>
        <layer textureId="TrophyBorderPlaque" x="0" y="0"/>
      </Layers>
    </BorderWithButton>
    <TrophyPanel>
      <texture textureId="TrophyPanel"/>
      <position x="262" y="170"/>
      <text x="250" y="0"/>
      <Ok_button>
        <position x="250" y="42"/>
        <texture normal="TrophyOkNormal" active="TrophyOkActive" pressed="TrophyOkPressed"/>
      </Ok_button>
    </TrophyPanel>
    <BackToolTip x="100" y="120"/>
    <HandButtonBack>
      <position x="100" y="55"/>
      <textures normal="TrophyBackNormal" active="TrophyBackActive" pressed="TrophyBackPressed"/>
    </HandButtonBack>
  </Interface>
  <BackGround>
    <Layers>
      <layer kind="texture" x="760" y="30" textureId="TrophyWindow"/>
      <layer kind="lightMask" x="760" y="30" textureId="TrophyWindowLight" timeScale="0.6" alpha="0.7"/>
      <layer kind="vetka" x="20" y="668" tx="0" ty="35" timeScale="0.9" maxAngle="6" textureId="TrophyBranch"/>
      <layer kind="background_fonar" x="0" y="0"/>
    </Layers>
  </BackGround>
  <Fermer>
    <position x="200" y="6"/>
    <Animations>
%s
    </Animations>
  </Fermer>
  <Bubble x="334" y="100" move_scale="3" time_start="1.2" first_text="3">
    <back_button_text textID="TrophyBackButton"><Arrow x="150" y="90" direction="down-left" size="0.6"/></back_button_text>
    <spline_size value="0.3"/><spline_size value="1.1"/><spline_size value="1"/>
    <phrases>%s</phrases>
    <monolog>%s</monolog>
  </Bubble>
""" % ("\n".join(outfits), phrases, monolog)


def room_texts():
    rows = [("BackToRanchText", "font=ButtonNormal color=%s" % INK, "Back to the ranch")]
    bubble = "font=TextInPanel color=%s width=520" % INK
    rows += [("TrophyPhrase%d" % (i + 1), bubble, t) for i, t in enumerate(PHRASES)]
    rows += [("TrophyMonolog%d" % (i + 1), bubble, t) for i, t in enumerate(MONOLOGUE)]
    rows.append(("TrophyBackButton", bubble, BACK_TEXT))
    for name, title in zip(NAMES, TITLES):
        rows.append(("TrophyTitle%s" % name, "font=ButtonNormal color=%s" % INK, title))
        rows.append(("TrophyDesc%s" % name, "font=TextInPanel color=%s width=420" % INK,
                     "You won the trophy \"%s\". It stands on your shelf for good." % title))
    return rows


def room_parts():
    for _, file, make in ROOM_PICTURES:
        make().save(os.path.join(OUT, "%s.png" % file))
    with open(os.path.join(CONTENT, "TrophyRoomSkeletalFermer.xml"), "w") as f:
        f.write(farmer_skeleton())


def main():
    os.makedirs(OUT, exist_ok=True)
    for i, name in enumerate(NAMES):
        draw_trophy(i, True).save(os.path.join(OUT, "%s_big.png" % name.lower()))
        draw_trophy(i, False).save(os.path.join(OUT, "%s_small.png" % name.lower()))
    glow().save(os.path.join(OUT, "glow.png"))
    ribbon().save(os.path.join(OUT, "ribbon.png"))
    back_wall().save(os.path.join(OUT, "back_wall.png"))
    green_font()
    room_parts()

    with open(os.path.join(CONTENT, "MorphersDB.xml"), "w") as f:
        f.write("<Morphers>\n%s\n</Morphers>\n" % "\n".join(
            [morpher_xml(i, n) for i, n in enumerate(NAMES)] + [sample_morph_xml()]))

    with open(os.path.join(CONTENT, "trophies", "trophy_textures.xml"), "w") as f:
        f.write("<Resources>\n  <!-- Made by tools/make_trophy_pictures.py. The shelf pictures carry their\n"
                "       hit masks (biteMask). -->\n  <Textures group=\"TrophyRoom\">\n")
        f.write('    <texture id="TrophyRoomBack" path="textures/trophies/back_wall.png"/>\n')
        f.write('    <texture id="TrophyGlow" path="textures/trophies/glow.png"/>\n')
        f.write('    <texture id="TrophyRibbon" path="textures/trophies/ribbon.png"/>\n')
        for name in NAMES:
            f.write('    <texture id="Trophy_%s_big" path="textures/trophies/%s_big.png"/>\n' % (name, name.lower()))
            f.write('    <texture id="Trophy_%s_small" path="textures/trophies/%s_small.png" biteMask="true"/>\n'
                    % (name, name.lower()))
        for texture_id, file, _ in ROOM_PICTURES:
            f.write('    <texture id="%s" path="textures/trophies/%s.png"/>\n' % (texture_id, file))
        f.write('    <texture id="MorphSample1" path="textures/morphing/sample1.png"/>\n')
        f.write('    <texture id="MorphSample2" path="textures/morphing/sample2.png"/>\n')
        f.write("  </Textures>\n</Resources>\n")

    with open(os.path.join(CONTENT, "trophies", "trophy_names.xml"), "w") as f:
        f.write('<?xml version="1.0" encoding="UTF-8"?>\n'
                "<!-- The trophies' tool-tips (made by tools/make_trophy_pictures.py). -->\n"
                "<Workbook>\n <Worksheet>\n  <Table>\n"
                "   <Row><Cell><Data>id</Data></Cell><Cell><Data>style</Data></Cell>"
                "<Cell><Data>English</Data></Cell></Row>\n")
        f.write("   <Row><Cell><Data>TrophyWon</Data></Cell><Cell><Data>font=ButtonNormal color=#7A1E12"
                "</Data></Cell><Cell><Data>Won!</Data></Cell></Row>\n")
        for name, title in zip(NAMES, TITLES):
            f.write("   <Row><Cell><Data>NoTrophy%s</Data></Cell><Cell><Data>font=ButtonNormal color=#4A3418"
                    "</Data></Cell><Cell><Data>%s</Data></Cell></Row>\n" % (name, title))
        for text_id, style, text in room_texts():
            f.write("   <Row><Cell><Data>%s</Data></Cell><Cell><Data>%s</Data></Cell><Cell><Data>%s</Data></Cell>"
                    "</Row>\n" % (text_id, style, text.replace("&", "&amp;").replace('"', "&quot;")))
        f.write("  </Table>\n </Worksheet>\n</Workbook>\n")

    with open(os.path.join(CONTENT, "TrophyRoom_Settings.xml"), "w") as f:
        f.write("<TrophyRoom>\n  <!-- The trophies in the order they are drawn (made by\n"
                "       tools/make_trophy_pictures.py). -->\n  <Trophyes>\n")
        f.write("\n".join(trophy_xml(i, n) for i, n in enumerate(NAMES)))
        f.write("\n  </Trophyes>\n")
        f.write(room_settings_xml())
        f.write("</TrophyRoom>\n")


if __name__ == "__main__":
    main()
