#!/usr/bin/env python3
"""Makes the pictures of the extras screen (content/textures/extras): the
icons' boards with their lit and glinting layers and symbols, the ropes, the
net, the sign below the wallpaper icon, the picture viewer's frame and its
three paintings of the valley; of the more-games panel (content/textures/moregames) the
icon mask and glow frame; and in the branding folder
(screenbranding/advertisement) the advertised games' icons, each with its
name on a band along its foot, and the big button's three looks for each of
its captions; the names and captions are lettered with the game's own font
(content/font/ButtonNormal). Plain Python (zlib), no imaging library. The
files are committed; run this only to remake them."""
import math
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from make_trophy_pictures import CONTENT, Picture, read_png  # noqa: E402

EXTRAS = os.path.join(CONTENT, "textures", "extras")
MOREGAMES = os.path.join(CONTENT, "textures", "moregames")
BRANDING = os.path.join(os.path.dirname(CONTENT), "screenbranding", "advertisement")

# The advertised games, in the order of mbg_resources.xml.
GAMES = ["Sunny Puzzle", "Harbour Hunt", "Orchard Days"]
ICON_W, ICON_H = 160, 120
# The big button's captions: its look for the plain mode, and for the mode
# that names the maker's site.
BUTTONS = {"button": "More games", "site_button": "More games at our site"}


class Font:
    """A font of content/font: its page and the metrics of its characters."""

    def __init__(self, name):
        self.w, self.h, self.rows = read_png(os.path.join(CONTENT, "font", name + ".png"))
        self.chars = {}
        for line in open(os.path.join(CONTENT, "font", name + ".txt")):
            line = line.strip()
            if line.startswith("char"):
                f = dict(part.strip().split(" = ") for part in line.split(";") if "=" in part)
                self.chars[int(f["char"])] = tuple(int(f[k]) for k in ("A", "B", "C", "x", "y"))
            elif "=" in line:
                key, value = line.split(" = ")
                setattr(self, key.strip(), int(value))

    def width(self, text):
        return sum(a + b + c for a, b, c, _, _ in (self.chars[ord(ch)] for ch in text))

    def stamp(self, pic, text, cx, cy, colour):
        """The text centred on (cx, cy), our y growing upwards."""
        pen = cx - self.width(text) // 2
        baseline = cy - (self.ascent + self.descent) // 2 + self.descent
        for ch in text:
            a, b, c, x, y = self.chars[ord(ch)]
            base_row = y + 1 + self.yOffset   # the page row just under the ink
            for r in range(base_row - self.ascent - 1, base_row + self.descent):
                for i in range(b):
                    alpha = self.rows[r][(x + self.xOffset + i) * 4 + 3]
                    if alpha:
                        pic.blend(pen + a + i, baseline + base_row - 1 - r, colour[:3] + (colour[3] * alpha // 255,))
            pen += a + b + c


def lettered(pic, font, text, cx, cy):
    font.stamp(pic, text, cx + 1, cy - 1, (30, 30, 20, 200))   # a shadow under it
    font.stamp(pic, text, cx, cy, (255, 252, 235, 255))


def rounded(pic, x0, y0, x1, y1, r, c):
    for y in range(y0, y1 + 1):
        for x in range(x0, x1 + 1):
            cx = min(x - (x0 + r), (x1 - r) - x, 0)
            cy = min(y - (y0 + r), (y1 - r) - y, 0)
            if cx * cx + cy * cy <= r * r:
                pic.blend(x, y, c)


def board(w, h, wood):
    pic = Picture(w, h)
    dark = tuple(int(v * 0.6) for v in wood[:3]) + (255,)
    rounded(pic, 0, 0, w - 1, h - 1, 12, dark)
    for y in range(5, h - 5):
        plank = (y - 5) // 22
        shade = 1.0 - 0.07 * (plank % 2)
        for x in range(5, w - 5):
            grain = 0.06 * math.sin(x * 0.21 + plank * 1.7)
            pic.set(x, y, tuple(min(255, int(v * (shade - grain))) for v in wood[:3]) + (255,))
    return pic


def light(w, h):
    # A glow along the board's edge that thins towards the middle, so the
    # symbol still reads while the board is lit.
    pic = Picture(w, h)
    r = 12
    for y in range(h):
        for x in range(w):
            cx = min(x - r, (w - 1 - r) - x, 0)
            cy = min(y - r, (h - 1 - r) - y, 0)
            if cx * cx + cy * cy > r * r:
                continue
            edge = min(x, y, w - 1 - x, h - 1 - y)
            alpha = 255 if edge <= 3 else max(40, 255 - (edge - 3) * 15)
            pic.blend(x, y, (255, 250, 210, alpha))
    return pic


def symbol(kind, w, h):
    pic = Picture(w, h)
    cx, cy = w // 2, h // 2
    if kind == "wallpapers":
        # A framed landscape.
        pic.rect(cx - 45, cy - 32, cx + 45, cy + 32, (90, 60, 30, 255))
        pic.rect(cx - 40, cy - 27, cx + 40, cy + 27, (150, 200, 240, 255))
        pic.rect(cx - 40, cy - 27, cx + 40, cy - 5, (100, 170, 70, 255))
        pic.disc(cx + 22, cy + 14, 8, (250, 220, 60, 255))
    elif kind == "soundtracks":
        # Two joined notes.
        for dx in (-20, 20):
            pic.disc(cx + dx - 6, cy - 20, 11, (40, 30, 60, 255))
            pic.rect(cx + dx + 2, cy - 20, cx + dx + 6, cy + 30, (40, 30, 60, 255))
        pic.rect(cx - 18, cy + 24, cx + 26, cy + 32, (40, 30, 60, 255))
    elif kind == "screensaver":
        # A screen with a bee on it.
        pic.rect(cx - 44, cy - 30, cx + 44, cy + 34, (50, 50, 60, 255))
        pic.rect(cx - 38, cy - 24, cx + 38, cy + 28, (120, 190, 250, 255))
        pic.rect(cx - 10, cy - 44, cx + 10, cy - 30, (50, 50, 60, 255))
        pic.disc(cx, cy + 2, 12, (250, 200, 40, 255))
        pic.rect(cx - 4, cy - 10, cx - 1, cy + 14, (30, 30, 30, 255))
        pic.rect(cx + 4, cy - 10, cx + 7, cy + 14, (30, 30, 30, 255))
    elif kind == "pictures":
        # Two photos, one leaning behind the other.
        for (dx, dy, tilt) in ((-10, 6, 0.18), (8, -6, -0.06)):
            ca, sa = math.cos(tilt), math.sin(tilt)
            for y in range(h):
                for x in range(w):
                    u = (x - cx - dx) * ca + (y - cy - dy) * sa
                    v = -(x - cx - dx) * sa + (y - cy - dy) * ca
                    if abs(u) <= 38 and abs(v) <= 28:
                        if abs(u) > 33 or abs(v) > 23:
                            pic.set(x, y, (246, 240, 226, 255))
                        elif v < -4 + 5 * math.sin(u / 9.0):
                            pic.set(x, y, (100, 170, 70, 255))
                        else:
                            pic.set(x, y, (150, 200, 240, 255))
        pic.disc(cx + 26, cy + 6, 6, (250, 220, 60, 255))
    else:
        # Bonus games: a star.
        for y in range(h):
            for x in range(w):
                a = math.atan2(y - cy, x - cx)
                r = math.hypot(x - cx, y - cy)
                edge = 38 * (0.6 + 0.4 * math.cos(5 * (a - math.pi / 2)))
                if r <= edge:
                    pic.set(x, y, (250, 210, 40, 255))
    return pic


def rope(length=200):
    pic = Picture(8, length)
    for y in range(length):
        for x in range(1, 7):
            twist = 0.8 + 0.2 * math.sin((y + x * 2) * 0.9)
            pic.set(x, y, (int(170 * twist), int(130 * twist), int(70 * twist), 255))
    return pic


def net():
    pic = Picture(120, 90)
    for y in range(90):
        for x in range(120):
            if x % 12 in (0, 1) or y % 9 in (0, 1):
                pic.set(x, y, (230, 230, 220, 230))
    return pic


def sign(font):
    """The sign under the wallpapers board, naming what the board holds."""
    text = "Wallpapers"
    w = max(100, font.width(text) + 24)
    pic = board(w, 40, (210, 170, 100, 255))
    font.stamp(pic, text, w // 2, 20, (70, 40, 15, 255))
    return pic


# The picture viewer: paintings of 480 x 360 in a frame 10 wide round them.
VIEW_W, VIEW_H = 480, 360


def viewer_frame():
    pic = Picture(VIEW_W + 20, VIEW_H + 20)
    rounded(pic, 0, 0, VIEW_W + 19, VIEW_H + 19, 12, (120, 80, 40, 255))
    for y in range(4, VIEW_H + 16):
        for x in range(4, VIEW_W + 16):
            pic.set(x, y, (150, 104, 56, 255) if min(x, y, VIEW_W + 19 - x, VIEW_H + 19 - y) < 8 else (0, 0, 0, 0))
    for y in range(10, VIEW_H + 10):
        for x in range(10, VIEW_W + 10):
            pic.set(x, y, (0, 0, 0, 0))
    return pic


def scene(i):
    """The paintings: the farm in the morning, the fields at sunset with the
    windmill, the valley at night under the moon."""
    w, h = VIEW_W, VIEW_H
    pic = Picture(w, h)
    skies = [((120, 180, 240), (200, 230, 250)), ((250, 150, 90), (250, 210, 150)), ((20, 26, 60), (60, 70, 120))]
    low, high = skies[i]
    for y in range(h):
        t = y / float(h)
        row = tuple(int(high[k] * t + low[k] * (1 - t)) for k in range(3)) + (255,)
        for x in range(w):
            pic.set(x, y, row)
    # The sun, or the moon and stars.
    if i == 2:
        for k in range(60):
            pic.set((k * 97) % w, 200 + (k * 53) % 150, (240, 240, 220, 255))
        pic.disc(380, 300, 24, (240, 236, 210, 255))
        pic.disc(370, 306, 20, low + (255,))
    else:
        pic.disc(90 if i == 0 else 240, 290 if i == 0 else 150, 30, (255, 236, 140, 255))
    hills = [((110, 170, 80), (80, 130, 60)), ((140, 130, 60), (100, 90, 40)), ((40, 60, 50), (26, 40, 34))][i]
    for x in range(w):
        far = int(170 + 30 * math.sin(x / 70.0 + i))
        near = int(110 + 25 * math.sin(x / 45.0 + 2 + i))
        for y in range(0, far):
            pic.set(x, y, hills[1] + (255,) if y < near else hills[0] + (255,))
    for r in range(6):
        y = 20 + r * 14
        for x in range(w):
            if (x + r * 17) % 40 < 30:
                pic.set(x, y, tuple(max(0, v - 25) for v in hills[1]) + (255,))
    if i == 0:
        # The barn with its roof and door.
        pic.rect(260, 110, 380, 200, (180, 60, 46, 255))
        for k in range(40):
            pic.rect(252 + k, 200 + k, 388 - k, 200 + k, (110, 70, 44, 255))
        pic.rect(300, 110, 340, 170, (120, 40, 34, 255))
    elif i == 1:
        # The windmill on the hill.
        pic.rect(330, 150, 350, 240, (120, 90, 60, 255))
        for k in range(4):
            a = k * math.pi / 2 + 0.4
            for t in range(60):
                pic.disc(340 + t * math.cos(a), 245 + t * math.sin(a), 3, (230, 220, 190, 255))
    else:
        # The farmhouse with its windows lit.
        pic.rect(120, 110, 240, 180, (50, 40, 40, 255))
        for k in range(30):
            pic.rect(114 + k, 180 + k, 246 - k, 180 + k, (36, 28, 30, 255))
        for wx in (140, 200):
            pic.rect(wx, 135, wx + 20, 160, (250, 210, 110, 255))
    return pic


def icon_mask():
    pic = Picture(ICON_W, ICON_H)
    for y in range(ICON_H):
        for x in range(ICON_W):
            d = min(x, y, ICON_W - 1 - x, ICON_H - 1 - y)
            if d < 4:
                pic.set(x, y, (90, 60, 30, 255))
            elif d < 7:
                pic.set(x, y, (0, 0, 0, 90))
    return pic


def glow_frame():
    pic = Picture(ICON_W, ICON_H)
    for y in range(ICON_H):
        for x in range(ICON_W):
            d = min(x, y, ICON_W - 1 - x, ICON_H - 1 - y)
            if d < 10:
                pic.set(x, y, (255, 240, 160, int(255 * (1 - d / 10.0))))
    return pic


def game_icon(i, font):
    pic = Picture(ICON_W, ICON_H)
    colours = [(200, 80, 60), (70, 140, 200), (110, 180, 90)]
    c = colours[i]
    for y in range(ICON_H):
        for x in range(ICON_W):
            t = y / float(ICON_H - 1)
            pic.set(x, y, tuple(int(v * (0.7 + 0.3 * t)) for v in c) + (255,))
    # The symbol above the name band.
    cx, cy = ICON_W // 2, 74
    if i == 0:
        pic.disc(cx, cy, 25, (250, 230, 90, 255))
    elif i == 1:
        pic.rect(cx - 25, cy - 25, cx + 25, cy + 25, (240, 240, 250, 255))
    else:
        for k in range(3):
            pic.disc(cx - 25 + 25 * k, cy, 10, (250, 250, 250, 255))
    pic.rect(7, 7, ICON_W - 8, 37, (20, 20, 20, 110))
    lettered(pic, font, GAMES[i], ICON_W // 2, 22)
    return pic


def big_button(look, caption, font):
    colours = {"normal": (70, 150, 60), "active": (100, 190, 80), "pressed": (50, 110, 40)}
    c = colours[look]
    w = max(200, font.width(caption) + 48)
    pic = Picture(w, 60)
    rounded(pic, 0, 0, w - 1, 59, 20, (40, 70, 30, 255))
    rounded(pic, 4, 4, w - 5, 55, 16, c + (255,))
    lettered(pic, font, caption, w // 2, 30 - (1 if look == "pressed" else 0))
    return pic


def main():
    for folder in (EXTRAS, MOREGAMES, BRANDING):
        os.makedirs(folder, exist_ok=True)
    woods = {"wallpapers": (200, 150, 90), "soundtracks": (180, 140, 100), "screensaver": (190, 160, 110),
             "bonusgames": (210, 160, 80), "pictures": (196, 156, 96)}
    for name, wood in woods.items():
        board(170, 130, wood).save(os.path.join(EXTRAS, name + "_board.png"))
        symbol(name, 170, 130).save(os.path.join(EXTRAS, name + "_symbol.png"))
    light(170, 130).save(os.path.join(EXTRAS, "board_light.png"))
    rope().save(os.path.join(EXTRAS, "rope.png"))
    rope(430).save(os.path.join(EXTRAS, "rope_long.png"))
    net().save(os.path.join(EXTRAS, "net.png"))
    sign(Font("HintFont")).save(os.path.join(EXTRAS, "sign.png"))
    viewer_frame().save(os.path.join(EXTRAS, "viewer_frame.png"))
    for i in range(3):
        scene(i).save(os.path.join(EXTRAS, "viewer_%d.png" % (i + 1)))
    icon_mask().save(os.path.join(MOREGAMES, "icon_mask.png"))
    glow_frame().save(os.path.join(MOREGAMES, "icon_glow.png"))
    font = Font("ButtonNormal")
    for i in range(len(GAMES)):
        game_icon(i, font).save(os.path.join(BRANDING, "game%d.png" % (i + 1)))
    for name, caption in BUTTONS.items():
        for look in ("normal", "active", "pressed"):
            big_button(look, caption, font).save(os.path.join(BRANDING, "%s_%s.png" % (name, look)))


if __name__ == "__main__":
    main()
