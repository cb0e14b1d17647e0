#!/usr/bin/env python3
"""Makes the trophy room's pictures and data: the room's back wall with its
three shelves, the big (appear) and small (shelf) picture of each of the 21
trophies, the glow and the text ribbon of the appear layers, the green
font of the developer's trophy list (content/font/arial_green, the arial
glyphs tinted), the morpher database content/MorphersDB.xml (a 4 x 4 mesh
per trophy, the inner vertices on bent paths) and the trophies of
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
            ' text_angle="0" text_scale="1">\n'
            '        <text_pos x="48" y="6"/>\n'
            '        <Pos x="0" y="-30"/>\n'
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
            '            <key x="0" y="0" angle="0" scale="1.8"/>\n'
            '          </FlyFromPlace>\n'
            '        </FlySplines>\n'
            '        <OnMouseEffect x="0" y="0" name="" pause="0"/>\n'
            '        <DescTexts/>\n'
            '        <ToolTip x="%d" y="%d"/>\n'
            '      </TrophyOptions>\n'
            '    </Trophy>' % (name, "0.5" if i == 1 else "0", "\n".join(layers), 6 if i % 2 else 0, name, name,
                               name, name, px // 2, mid_y, px, py, px, py, px // 2, mid_y,
                               512 + px, 384 + py + 50))


def main():
    os.makedirs(OUT, exist_ok=True)
    for i, name in enumerate(NAMES):
        draw_trophy(i, True).save(os.path.join(OUT, "%s_big.png" % name.lower()))
        draw_trophy(i, False).save(os.path.join(OUT, "%s_small.png" % name.lower()))
    glow().save(os.path.join(OUT, "glow.png"))
    ribbon().save(os.path.join(OUT, "ribbon.png"))
    back_wall().save(os.path.join(OUT, "back_wall.png"))
    green_font()

    with open(os.path.join(CONTENT, "MorphersDB.xml"), "w") as f:
        f.write("<Morphers>\n%s\n</Morphers>\n" % "\n".join(morpher_xml(i, n) for i, n in enumerate(NAMES)))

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
        f.write("  </Textures>\n</Resources>\n")

    with open(os.path.join(CONTENT, "trophies", "trophy_names.xml"), "w") as f:
        f.write('<?xml version="1.0" encoding="UTF-8"?>\n'
                "<!-- The trophies' tool-tips (made by tools/make_trophy_pictures.py). -->\n"
                "<Workbook>\n <Worksheet>\n  <Table>\n"
                "   <Row><Cell><Data>id</Data></Cell><Cell><Data>style</Data></Cell>"
                "<Cell><Data>English</Data></Cell></Row>\n")
        f.write("   <Row><Cell><Data>TrophyWon</Data></Cell><Cell><Data>font=ButtonNormal color=#FFF4C0"
                "</Data></Cell><Cell><Data>Won!</Data></Cell></Row>\n")
        for name, title in zip(NAMES, TITLES):
            f.write("   <Row><Cell><Data>NoTrophy%s</Data></Cell><Cell><Data>font=ButtonNormal color=#4A3418"
                    "</Data></Cell><Cell><Data>%s</Data></Cell></Row>\n" % (name, title))
        f.write("  </Table>\n </Worksheet>\n</Workbook>\n")

    with open(os.path.join(CONTENT, "TrophyRoom_Settings.xml"), "w") as f:
        f.write("<TrophyRoom>\n  <!-- The trophies in the order they are drawn (made by\n"
                "       tools/make_trophy_pictures.py). -->\n  <Trophyes>\n")
        f.write("\n".join(trophy_xml(i, n) for i, n in enumerate(NAMES)))
        f.write("\n  </Trophyes>\n</TrophyRoom>\n")


if __name__ == "__main__":
    main()
