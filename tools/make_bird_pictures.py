#!/usr/bin/env python3
"""Makes the ranch birds' pictures (content/textures/ranch/birds): two
looks, "1" a brown sparrow and "2" a blue tit (the quest's bird), each as a
perched body, a head in profile and from the front, a flying body seen from
above and the inner and outer wing; the perched shadow and the letter a
bird carries. Also the quest guide's pages (content/textures/premium):
four guide pictures for each of the story's five quests that scroll in the
guide window, its frame and the parts of its scroll bar.

The guide's texts are lettered with the game's own bitmap fonts
(content/font). Pictures are in the game's logical orientation (y up). The perched body
faces left with its feet at (12, 2); the flying body's head points up
(toward growing y). Plain Python (zlib), no imaging library. The files
are committed; run this only to remake them."""
import math
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from make_trophy_pictures import CONTENT, Picture, read_png  # noqa: E402

BIRDS = os.path.join(CONTENT, "textures", "ranch", "birds")
PREMIUM = os.path.join(CONTENT, "textures", "premium")

LOOKS = {
    "1": {"body": (150, 104, 64, 255), "belly": (222, 196, 160, 255), "wing": (110, 72, 40, 255),
          "tip": (70, 48, 30, 255), "head": (120, 82, 50, 255), "cheek": (236, 226, 210, 255)},
    "2": {"body": (84, 150, 214, 255), "belly": (246, 222, 92, 255), "wing": (50, 104, 176, 255),
          "tip": (34, 70, 130, 255), "head": (40, 80, 150, 255), "cheek": (250, 250, 250, 255)},
}
BEAK = (232, 170, 40, 255)
EYE = (20, 20, 24, 255)
LEG = (90, 70, 50, 255)


def ellipse(pic, cx, cy, rx, ry, c):
    for y in range(int(cy - ry) - 1, int(cy + ry) + 2):
        for x in range(int(cx - rx) - 1, int(cx + rx) + 2):
            if ((x + 0.5 - cx) / rx) ** 2 + ((y + 0.5 - cy) / ry) ** 2 <= 1.0:
                pic.blend(x, y, c)


def stand(look):
    pic = Picture(26, 22)
    # Legs under the body, the tail up to the right, the body, the belly.
    pic.rect(10, 0, 10, 5, LEG)
    pic.rect(14, 0, 14, 5, LEG)
    for i in range(9):
        pic.rect(19 + i, 9 + i // 2, 20 + i, 11 + i // 2, look["wing"])
    ellipse(pic, 13, 11, 10, 7, look["body"])
    ellipse(pic, 11, 9, 7, 4.5, look["belly"])
    ellipse(pic, 16, 13, 6, 4, look["wing"])
    return pic


def head_side(look):
    pic = Picture(14, 12)
    ellipse(pic, 8, 6, 5.5, 5.5, look["head"])
    ellipse(pic, 7, 4.5, 3, 2.5, look["cheek"])
    for i in range(4):
        pic.rect(0 + i, 5, 2 + i, 6 + (i > 1), BEAK)
    pic.rect(6, 7, 7, 8, EYE)
    return pic


def head_front(look):
    pic = Picture(12, 12)
    ellipse(pic, 6, 6, 5.5, 5.5, look["head"])
    ellipse(pic, 6, 4.5, 4, 2.5, look["cheek"])
    pic.rect(3, 7, 4, 8, EYE)
    pic.rect(7, 7, 8, 8, EYE)
    pic.rect(5, 4, 6, 6, BEAK)
    return pic


def flying_body(look):
    pic = Picture(12, 24)
    # The tail at the bottom, the body, the head at the top.
    for i in range(7):
        pic.rect(4 - i // 3, i, 7 + i // 3, i, look["wing"])
    ellipse(pic, 6, 12, 4.5, 8, look["body"])
    ellipse(pic, 6, 19, 3.5, 3.5, look["head"])
    pic.rect(5, 22, 6, 23, BEAK)
    return pic


def wing(look, tip):
    w, h = (12, 9) if tip else (13, 11)
    pic = Picture(w, h)
    for x in range(w):
        t = x / float(w - 1)
        top = h - 1 - int((h - 3) * t * (0.6 if tip else 0.35))
        bottom = int((h - 4) * t * (0.9 if tip else 0.3))
        colour = look["tip"] if tip else look["wing"]
        for y in range(bottom, top + 1):
            pic.set(x, y, colour)
        if not tip and x % 3 == 0:
            pic.set(x, bottom, look["tip"])
    return pic


def shadow():
    pic = Picture(26, 7)
    for y in range(7):
        for x in range(26):
            d = ((x + 0.5 - 13) / 12.0) ** 2 + ((y + 0.5 - 3.5) / 3.2) ** 2
            if d <= 1.0:
                pic.set(x, y, (0, 0, 0, int(80 * (1.0 - d))))
    return pic


def letter():
    pic = Picture(18, 12)
    pic.rect(0, 0, 17, 11, (120, 100, 80, 255))
    pic.rect(1, 1, 16, 10, (250, 244, 228, 255))
    for x in range(1, 17):
        y = int(10 - abs(x - 8.5) * 0.9)
        pic.set(x, y, (150, 130, 110, 255))
    pic.disc(8.5, 5, 1.6, (200, 40, 40, 255))
    return pic


class BitmapFont:
    """A font of content/font read for lettering pictures: its glyph page's
    coverage and each character's cell and advance."""

    def __init__(self, name):
        self.w, self.h, self.rows = read_png(os.path.join(CONTENT, "font", name + ".png"))
        self.chars = {}
        with open(os.path.join(CONTENT, "font", name + ".txt")) as f:
            for line in f:
                key, _, value = line.partition("=")
                if key.strip() == "ascent":
                    self.ascent = int(value)
                elif key.strip() == "height":
                    self.height = int(value)
                elif key.startswith("char"):
                    v = dict((k.strip(), int(n)) for k, n in (part.split("=") for part in line.split(";") if "=" in part))
                    self.chars[v["char"]] = v

    def width(self, text):
        return sum(self.chars[ord(c)]["A"] + self.chars[ord(c)]["B"] + self.chars[ord(c)]["C"] for c in text)

    def draw(self, pic, x, baseline, text, colour):
        """Letters the text on the picture from x, its baseline at the row
        baseline (y up)."""
        for c in text:
            ch = self.chars[ord(c)]
            top = ch["y"] - self.ascent + 1
            for row in range(self.height):
                for col in range(ch["B"] + 2):
                    a = self.rows[top + row][(ch["x"] + col) * 4 + 3]
                    if a:
                        pic.blend(x + ch["A"] - 1 + col, baseline + self.ascent + 1 - row,
                                  colour[:3] + (a * colour[3] // 255,))
            x += ch["A"] + ch["B"] + ch["C"]


# The guide's pages, four for each quest in the story's order (the tidy-up,
# the bridge, the market cart, the bees, the big tree), as the guide window
# shows them (QuestGuide_Settings.xml): a title and its lines.
GUIDE_PAGES = [
    ("Tidy up the farm",
     ["The paper in the corner lists what this",
      "quest asks: the old key, the horseshoe",
      "and the bucket. Click a thing on the",
      "farm: the farmer fetches it, and it",
      "rests in the row along the fence."]),
    ("The key and the trough",
     ["The old key lies in the grass in the",
      "middle of the farm. Pick it up from the",
      "row and drop it on the trough on the",
      "left: the lid opens and a chest shows."]),
    ("The horseshoe and the bucket",
     ["Once the key is found, a horseshoe",
      "shows in the grass to the left. The",
      "bucket stands by the barns on the",
      "right side of the farm."]),
    ("The washing line and the cart",
     ["Take the shirt and the sheet off the",
      "washing line: the butterfly flies off",
      "and the cart rolls in. Click the cart",
      "to load it. Stuck? Press the jar, and",
      "its butterfly shows the way."]),
    ("Build the bridge",
     ["The stream needs a bridge. The paper",
      "asks for a bucket and a horseshoe;",
      "each line is struck out as you find",
      "its thing, and the quest is done once",
      "both are in the row."]),
    ("The bucket",
     ["The bucket stands by the barns on the",
      "right side of the farm. Click it and",
      "the farmer carries it to the row."]),
    ("The horseshoe",
     ["When the bucket is found a horseshoe",
      "shows in the grass on the left side of",
      "the farm. Click it as it fades in."]),
    ("Looking for help",
     ["The butterfly in the jar knows where",
      "the next thing lies: press the jar and",
      "watch where it lands. A photo of the",
      "new bridge follows the quest."]),
    ("Get the cart ready",
     ["Market day is near and the cart must",
      "be loaded. The paper asks for the key",
      "of the shed and the market basket."]),
    ("The key",
     ["The key lies in the grass in the middle",
      "of the farm, near the spring. Click it",
      "to have it fetched."]),
    ("The basket",
     ["Once the key is found the basket",
      "shows by the spring on the right. Click",
      "it, and the cart is ready for market."]),
    ("After the market",
     ["The market keeper writes to thank you,",
      "and a new hidden-object room opens:",
      "the workshop. Keep an eye on the",
      "newspaper for the market day."]),
    ("Bring the bees home",
     ["A swarm has settled on the flowerbed",
      "and the hive stands empty. The paper",
      "asks you to find the smoker and to",
      "smoke the bees off the flowers."]),
    ("The smoker",
     ["The smoker lies in the grass on the",
      "right, near the bird watching from the",
      "barns. Click it: the farmer brings it",
      "to the row and the bird flies off."]),
    ("Smoke the bees",
     ["Pick the smoker up from the row and",
      "drop it on a bee on the flowerbed:",
      "the bee flies home. Do it for each of",
      "the five bees, one after the other."]),
    ("The hive opens",
     ["When the fifth bee is gone the hive",
      "opens again and the bees fly in and",
      "out. The beekeeper sends a letter, and",
      "a hammock hangs under the big tree."]),
    ("Save the big tree",
     ["The big tree on the hill is dry. The",
      "paper asks for a bucket of water, the",
      "key of the old shed and a horseshoe",
      "for luck, found one after the other."]),
    ("The bucket",
     ["The bucket stands by the barns on the",
      "right side of the farm. Click it and",
      "the farmer carries it to the row."]),
    ("The key and the horseshoe",
     ["The bucket found, the key shows in the",
      "grass in the middle of the farm; the",
      "key found, the horseshoe shows on the",
      "left. Click each as it fades in."]),
    ("At the tree",
     ["With the horseshoe all three things are",
      "brought to the tree: the bucket stands",
      "at its foot, sparks run up the trunk and",
      "the quest's lines are struck out."]),
]


def guide_page(i):
    """A guide page: a sheet with its title over a rule, a few lines of
    text and a small picture of one of the game's parts."""
    w, h = 560, 300
    pic = Picture(w, h)
    paper = (246, 236, 206, 255)
    ink = (92, 70, 44, 255)
    pic.rect(0, 0, w - 1, h - 1, (160, 124, 80, 255))
    pic.rect(3, 3, w - 4, h - 4, paper)
    title, lines = GUIDE_PAGES[i]
    heading = BitmapFont("ButtonActive")
    assert heading.width(title) <= w - 40, title
    heading.draw(pic, 20, h - 40, title, ink)
    pic.rect(20, h - 52, w - 20, h - 50, (196, 160, 100, 255))
    text = BitmapFont("QuestPaper")
    cx, cy = w - 72, 100
    for n, line in enumerate(lines):
        # A line ends before the picture beside it.
        assert text.width(line) <= cx - 50 - 20 - 8, line
        text.draw(pic, 20, h - 84 - n * 26, line, ink)
    colours = [(220, 80, 60, 255), (90, 170, 70, 255), (80, 130, 220, 255), (230, 190, 60, 255)]
    pic.disc(cx, cy, 50, (230, 220, 190, 255))
    pic.disc(cx, cy, 36, colours[i % 4])
    pic.disc(cx - 11, cy + 11, 10, (255, 255, 255, 160))
    return pic


def guide_frame():
    w, h = 640, 520
    pic = Picture(w, h)
    wood = (150, 104, 60, 255)
    dark = (100, 66, 34, 255)
    for y in range(h):
        for x in range(w):
            edge = min(x, y, w - 1 - x, h - 1 - y)
            if edge < 18:
                c = dark if edge < 3 or edge > 15 else wood
                pic.set(x, y, c)
    return pic


def slider_parts():
    """The guide window's scroll bar: a strip, a round handle (normal and
    lit) and an arrow up and down in three looks."""
    parts = {}
    strip = Picture(14, 300)
    strip.rect(0, 0, 13, 299, (120, 86, 50, 255))
    strip.rect(3, 3, 10, 296, (200, 170, 120, 255))
    parts["guide_strip"] = strip
    for name, c in (("guide_handle", (150, 104, 60, 255)), ("guide_handle_active", (210, 150, 80, 255))):
        pic = Picture(22, 22)
        pic.disc(11, 11, 10, (90, 60, 30, 255))
        pic.disc(11, 11, 8, c)
        parts[name] = pic
    for way in ("up", "down"):
        for look, c in (("normal", (150, 104, 60, 255)), ("active", (210, 150, 80, 255)),
                        ("pressed", (110, 74, 40, 255))):
            pic = Picture(22, 22)
            pic.disc(11, 11, 10, (90, 60, 30, 255))
            pic.disc(11, 11, 8, c)
            for row in range(8):
                y = 7 + row if way == "up" else 14 - row
                half = 7 - row
                pic.rect(11 - half, y, 11 + half, y, (250, 240, 210, 255))
            parts["guide_%s_%s" % (way, look)] = pic
    return parts


def main():
    os.makedirs(BIRDS, exist_ok=True)
    for number, look in LOOKS.items():
        stand(look).save(os.path.join(BIRDS, "stand%s.png" % number))
        head_side(look).save(os.path.join(BIRDS, "head_left%s.png" % number))
        head_front(look).save(os.path.join(BIRDS, "head%s.png" % number))
        flying_body(look).save(os.path.join(BIRDS, "body%s.png" % number))
        wing(look, False).save(os.path.join(BIRDS, "wing%s.png" % number))
        wing(look, True).save(os.path.join(BIRDS, "wing_tip%s.png" % number))
    shadow().save(os.path.join(BIRDS, "shadow.png"))
    letter().save(os.path.join(BIRDS, "letter.png"))
    os.makedirs(PREMIUM, exist_ok=True)
    for i in range(20):
        guide_page(i).save(os.path.join(PREMIUM, "guide_page%d.png" % (i + 1)))
    guide_frame().save(os.path.join(PREMIUM, "guide_frame.png"))
    for name, pic in slider_parts().items():
        pic.save(os.path.join(PREMIUM, name + ".png"))


if __name__ == "__main__":
    main()
