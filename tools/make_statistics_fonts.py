#!/usr/bin/env python3
"""Makes the fonts of the end-of-level statistics that are written on its
cream panel in dark ink: the row figures (content/font/Stat_Row_Money) and
the total (content/font/Stat_Total_Money). tools/make_font.cpp draws the
glyphs white; this script builds it, draws both fonts and tints them. The
titles, labels and tips keep their shared fonts and take their ink from
their texts' style (content/text/GameTexts.xml). The files are committed;
run this only to remake them:

  tools/make_statistics_fonts.py

Needs g++, freetype2, libpng and the DejaVu fonts."""
import os
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from make_trophy_pictures import CONTENT, Picture, read_png  # noqa: E402

HERE = os.path.dirname(os.path.abspath(__file__))
DEJAVU = "/usr/share/fonts/truetype/dejavu"
# The ink of the panel's writing, as in the texts' "color=#4A3418".
INK = (0x4A, 0x34, 0x18)
FONTS = (("Stat_Row_Money", "DejaVuSans-Bold.ttf", 15), ("Stat_Total_Money", "DejaVuSans-Bold.ttf", 32))


def tint(path, colour):
    w, h, rows = read_png(path)
    pic = Picture(w, h)
    for y, line in enumerate(rows):
        for x in range(w):
            pic.px[(h - 1 - y) * w + x] = list(colour) + [line[x * 4 + 3]]
    pic.save(path)


def main():
    with tempfile.TemporaryDirectory() as tmp:
        tool = os.path.join(tmp, "make_font")
        flags = subprocess.check_output(["pkg-config", "--cflags", "--libs", "freetype2", "libpng"], text=True).split()
        subprocess.check_call(["g++", "-O2", "-std=c++17", os.path.join(HERE, "make_font.cpp"), "-o", tool] + flags)
        for name, face, size in FONTS:
            base = os.path.join(CONTENT, "font", name)
            subprocess.check_call([tool, os.path.join(DEJAVU, face), str(size), base])
            tint(base + ".png", INK)


if __name__ == "__main__":
    main()
