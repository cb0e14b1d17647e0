#!/usr/bin/env python3
"""Draws the pictures of the hub's story displays (content/textures/story):
the small letter icon, the envelope's picture, two letter papers with their
borders, the letters' photos and close button, the newspaper page with its
two photos, and the quest photos with their frame "Foto_Ramka". Run from
anywhere; the files are committed."""
import math
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from make_content_pictures import write_png, mix  # noqa: E402
from make_bird_pictures import BitmapFont  # noqa: E402
from make_trophy_pictures import Picture  # noqa: E402

OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "content", "textures", "story")
CLEAR = b"\x00\x00\x00\x00"


def rgba(c, a=255):
    return bytes((int(c[0]), int(c[1]), int(c[2]), a))


def noise(x, y):
    return (math.sin(x * 12.9898 + y * 78.233) * 43758.5453) % 1.0


# ---- letters ----------------------------------------------------------------------------

def small_letter(x, y):
    # A cream envelope with a red seal, 64 x 44, its flap's edges drawn.
    w, h = 64, 44
    if x < 2 or y < 2 or x >= w - 2 or y >= h - 2:
        return rgba((120, 84, 44)) if 1 <= x < w - 1 and 1 <= y < h - 1 else CLEAR
    cx = w / 2.0
    flap_y = 2 + (h * 0.55) * (1 - abs(x - cx) / cx)
    if abs(y - flap_y) < 1.2:
        return rgba((150, 110, 60))
    if math.hypot(x - cx, y - (h * 0.55 + 1)) < 5:
        return rgba((190, 30, 30))
    return rgba(mix((250, 236, 200), (230, 210, 170), y / float(h)))


def paper_clip(x, y):
    # 32 x 32: a steel clip standing on the photo's corner, two loops of
    # wire, clear around them.
    def loop(left, top, right, bottom):
        r = (right - left) / 2.0
        cx = (left + right) / 2.0
        if top + r <= y <= bottom - r:
            return abs(x - left) < 1.3 or abs(x - right) < 1.3
        cy = top + r if y < top + r else bottom - r
        return abs(math.hypot(x - cx, y - cy) - r) < 1.3
    if loop(8.5, 1.5, 22.5, 30.5) or loop(12.5, 6.5, 19.5, 25.5):
        shade = 0.5 + 0.5 * math.sin((x + y) / 5.0)
        return rgba(mix((214, 216, 224), (128, 130, 140), shade))
    return CLEAR


def envelope(x, y):
    # 256 x 256: the paper on the left half; the flap's outside upper right,
    # its lining lower right (the image's top is v = 1). The photo's clip
    # stands in the lower left corner of the right half, beside the
    # lining's triangle.
    if x < 128:
        return rgba(mix((244, 228, 190), (226, 204, 160), noise(x, y) * 0.5 + y / 512.0))
    if x < 160 and y >= 224:
        return paper_clip(x - 128, y - 224)
    if y < 128:
        return rgba(mix((230, 208, 164), (210, 186, 140), noise(x, y) * 0.6))
    return rgba((160, 40, 40)) if (x // 8 + y // 8) % 2 else rgba((130, 30, 34))


def paper(tint):
    def pixel(x, y):
        base = mix((250, 242, 218), tint, 0.25)
        grain = noise(x, y) * 0.08
        c = mix(base, (210, 196, 160), grain + (abs(x - 320) / 640.0) ** 2 * 0.6)
        # Faint ruled lines across the left part.
        if x < 300 and (480 - y) % 36 == 0 and 60 < y < 420:
            c = mix(c, (170, 180, 210), 0.5)
        return rgba(c)
    return pixel


def border(colour):
    def pixel(x, y):
        stripe = (x + y) // 12 % 2
        return rgba(mix(colour, (250, 230, 180), 0.18 if stripe else 0.0))
    return pixel


def farm_photo(sky, field, sun_x):
    def pixel(x, y, w=240, h=180):
        horizon = h * 0.5 + 10 * math.sin(x / 30.0)
        if y < horizon:
            c = mix(sky, (240, 240, 250), y / horizon)
            if math.hypot(x - sun_x, y - 40) < 18:
                c = (255, 220, 120)
        else:
            c = mix(field, (60, 110, 40), (y - horizon) / (h - horizon))
            if 90 < x < 150 and horizon - 40 < y < horizon + 20:
                c = (170, 60, 40) if y > horizon - 20 else (110, 60, 40)
        if x < 4 or y < 4 or x >= w - 4 or y >= h - 4:
            c = (250, 250, 245)
        return rgba(c)
    return pixel


def close_button(shade):
    def pixel(x, y):
        d = math.hypot(x - 24, y - 24)
        if d > 22:
            return CLEAR
        if d > 19:
            return rgba((110, 60, 30))
        c = mix((200, 70, 50), (255, 140, 100), shade)
        if abs(abs(x - 24) - abs(y - 24)) < 2.5 and abs(x - 24) < 11:
            c = (255, 245, 230)
        return rgba(c)
    return pixel


# ---- the newspaper ----------------------------------------------------------------------

MASTHEAD = "The Hollowmere Herald"


def masthead():
    """The newspaper's name in the game's bold font at twice its size: the
    coverage (0 to 255) of each pixel of a 680 x 60 band, rows top first."""
    font = BitmapFont("ButtonActive")
    band = Picture(340, 30)
    font.draw(band, (340 - font.width(MASTHEAD)) // 2, 8, MASTHEAD, (0, 0, 0, 255))
    return [[band.px[(29 - y // 2) * 340 + x // 2][3] for x in range(680)] for y in range(60)]


def newspaper(x, y, name=[]):
    # 760 x 560 newsprint: a masthead, a rule, two columns of grey lines on
    # the left and room for a 400 x 300 photo on the right (from x 330, 70
    # pixels above the bottom edge).
    if not name:
        name.append(masthead())
    w, h = 760, 560
    c = mix((236, 230, 214), (214, 206, 186), noise(x, y) * 0.3 + (x / float(w)) * 0.2)
    if x < 6 or y < 6 or x >= w - 6 or y >= h - 6:
        return rgba((150, 140, 120))
    if 20 <= y < 80 and 40 <= x < w - 40:
        # The masthead: the paper's name in dark letters.
        return rgba(mix(c, (40, 36, 30), name[0][y - 20][x - 40] / 255.0))
    if 90 <= y < 96 and 20 <= x < w - 20:
        return rgba((60, 54, 44))
    if 110 <= y < h - 30 and (30 <= x < 160 or 170 <= x < 310):
        if (y - 110) % 16 < 6 and noise(x // 9, y) > 0.15:
            return rgba((120, 114, 100))
    return rgba(c)


def news_photo(kind):
    def pixel(x, y, w=400, h=300):
        horizon = 150 + 20 * math.sin(x / 50.0 + kind)
        if y < horizon:
            c = mix((150, 190, 230), (230, 236, 244), y / horizon)
        else:
            c = mix((110, 170, 80), (70, 120, 50), (y - horizon) / (h - horizon))
        if kind == 0:
            # A bridge over a stream.
            if abs(y - (horizon + 40 - 30 * math.sin(math.pi * (x - 80) / 240.0))) < 6 and 80 < x < 320:
                c = (140, 90, 50)
            if horizon + 45 < y < horizon + 70:
                c = (80, 130, 200)
        elif kind == 2:
            # The market cart on the road: a box of planks on two wheels,
            # its shafts to the left.
            road = 205
            if 120 < x < 280 and road - 60 < y < road - 10:
                c = (150, 100, 52) if (y - road) % 12 else (110, 70, 36)
            if 40 < x < 130 and abs(y - (road - 22 - (x - 40) * 0.15)) < 3:
                c = (110, 70, 36)
            for wx in (150, 250):
                r = math.hypot(x - wx, y - road)
                if 18 < r < 26 or (r < 26 and (abs(x - wx) < 2 or abs(y - road) < 2)):
                    c = (70, 48, 30)
            if 135 < x < 265 and road - 75 < y < road - 60 and math.hypot((x - 200) / 65.0, (y - road + 60) / 15.0) < 1:
                c = (230, 120, 40)
        else:
            # A tall tree.
            if 190 < x < 210 and horizon - 40 < y < horizon + 40:
                c = (100, 64, 36)
            if math.hypot(x - 200, y - (horizon - 80)) < 60:
                c = (50, 120, 50)
        return rgba(c)
    return pixel


# ---- the quest photos ---------------------------------------------------------------------

def ramka(x, y):
    # A 300 x 250 wooden frame with a clear middle of 260 x 195; its bottom
    # bar, as wide as the frame, is the plate for the caption.
    w, h = 300, 250
    if 20 <= x < 280 and 20 <= y < 215:
        return CLEAR
    grain = 0.5 + 0.5 * math.sin(x / 5.0 + y / 23.0)
    return rgba(mix((150, 100, 50), (120, 76, 36), grain))


def quest_photo(kind):
    def pixel(x, y, w=260, h=195):
        horizon = 120
        c = mix((160, 200, 240), (240, 244, 250), y / 120.0) if y < horizon else (90, 150, 60)
        if kind == "MegaTree":
            if 120 < x < 140 and 60 < y < horizon + 5:
                c = (110, 70, 40)
            if math.hypot(x - 130, y - 55) < 48:
                c = mix((40, 120, 40), (70, 160, 60), noise(x, y))
        elif kind == "Bridge":
            if horizon + 20 < y < horizon + 45:
                c = (80, 130, 200)
            if abs(y - (horizon + 22 - 28 * math.sin(math.pi * (x - 40) / 180.0))) < 5 and 40 < x < 220:
                c = (150, 96, 52)
        else:  # a hammock between two trees
            for tx in (50, 210):
                if tx - 7 < x < tx + 7 and 40 < y < horizon + 5:
                    c = (110, 70, 40)
            if 57 < x < 203 and abs(y - (85 + 30 * math.sin(math.pi * (x - 57) / 146.0))) < 5:
                c = (220, 80, 60)
        return rgba(c)
    return pixel


def main():
    os.makedirs(OUT, exist_ok=True)
    out = lambda name: os.path.join(OUT, name)
    write_png(out("small_letter.png"), 64, 44, small_letter)
    write_png(out("envelope.png"), 256, 256, envelope)
    write_png(out("paper1.png"), 640, 480, paper((250, 236, 200)))
    write_png(out("paper1_border.png"), 256, 192, border((150, 90, 50)))
    write_png(out("paper2.png"), 640, 480, paper((220, 236, 250)))
    write_png(out("paper2_border.png"), 256, 192, border((60, 90, 140)))
    write_png(out("letter_foto1.png"), 240, 180, farm_photo((130, 180, 230), (120, 180, 80), 190))
    write_png(out("letter_foto2.png"), 240, 180, farm_photo((230, 170, 120), (160, 170, 70), 50))
    write_png(out("close_normal.png"), 48, 48, close_button(0.0))
    write_png(out("close_active.png"), 48, 48, close_button(0.6))
    write_png(out("close_pressed.png"), 48, 48, close_button(1.0))
    write_png(out("newspaper.png"), 760, 560, newspaper)
    write_png(out("news_bridge.png"), 400, 300, news_photo(0))
    write_png(out("news_tree.png"), 400, 300, news_photo(1))
    write_png(out("news_cart.png"), 400, 300, news_photo(2))
    write_png(out("foto_ramka.png"), 300, 250, ramka)
    for kind in ("MegaTree", "Bridge", "Gamak"):
        write_png(out("foto_%s.png" % kind.lower()), 260, 195, quest_photo(kind))


if __name__ == "__main__":
    main()
