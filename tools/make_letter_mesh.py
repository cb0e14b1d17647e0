#!/usr/bin/env python3
"""Writes the letter's envelope (content/Letter_Animation.xml): ten
vertex-animated shapes over 60 frames, played at 24 frames a second. The
envelope flies in from the letter icon's corner (frames 0-15), its flap
opens (15-30), the page rises out of it (30-45) and comes forward to fill
the view (45-55), where it rests (55-59).

The shapes stand at (-8.73, -10, 0) and the camera looks at their point
(-0.435, 3.902) from 100.1 away with a 12 degree view: one unit is about
48.7 pixels at z = 0 and 49.7 at z = 2, where the open page lies, so that
the 640 x 480 page picture shows at its own size in the middle of the
screen. Run from anywhere; the file is committed."""
import math
import os

OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "content", "Letter_Animation.xml")

FRAMES = 60
CX, CY = -0.435, 3.902            # what the camera looks at
PAGE_Z = 2.0
UNIT_AT_PAGE = 512.0 / ((100.1 - PAGE_Z) * math.tan(math.radians(6.0)))
PW, PH = 640.0 / UNIT_AT_PAGE, 480.0 / UNIT_AT_PAGE   # the open page
EW, EH = 8.6, 5.6                 # the envelope
FLAP = 3.0                        # the flap's depth
# Where the letter icon rests on the screen, in units from the centre.
ICON = ((950.0 - 512.0) / 48.7 + CX, (690.0 - 384.0) / 48.7 + CY)


def smooth(a, b, f):
    t = min(1.0, max(0.0, (f - a) / float(b - a)))
    return t * t * (3.0 - 2.0 * t)


def envelope_place(f):
    """Centre and scale of the envelope at frame f."""
    t = smooth(0, 15, f)
    return (ICON[0] + (CX - ICON[0]) * t, ICON[1] + (CY - ICON[1]) * t, 0.15 + 0.85 * t)


def quad(x0, y0, x1, y1, z):
    return [(x0, y0, z), (x1, y0, z), (x0, y1, z), (x1, y1, z)]


def placed(points, f):
    ex, ey, s = envelope_place(f)
    return [(ex + x * s, ey + y * s, z * s) for (x, y, z) in points]


def back(f):
    return placed(quad(-EW / 2, -EH / 2, EW / 2, EH / 2, -0.2), f)


def front(f):
    return placed(quad(-EW / 2, -EH / 2, EW / 2, EH / 2, 0.2), f)


def flap(f, lining):
    # Turns about the envelope's top edge: pointing down over the front when
    # closed, up behind the page when open.
    a = math.pi * smooth(15, 30, f)
    sink = -0.45 * smooth(15, 30, f)
    z0 = 0.25 if not lining else 0.24
    top = EH / 2
    tip = (0.0, top - FLAP * math.cos(a), z0 + FLAP * math.sin(a) + sink)
    return placed([(-EW / 2, top, z0 + sink), (EW / 2, top, z0 + sink), tip], f)


def page_frame(f):
    """Centre (x, y, z) and size of the page at frame f."""
    ex, ey, s = envelope_place(f)
    inner_w, inner_h = (EW - 0.6) * s, (EH - 0.6) * s
    rise = smooth(30, 45, f)
    grow = smooth(45, 55, f)
    x = ex
    y = ey + rise * EH * 0.85 * s
    z = 0.0
    w, h = inner_w, inner_h
    x += (CX - x) * grow
    y += (CY - y) * grow
    z += (PAGE_Z - z) * grow
    w += (PW - w) * grow
    h += (PH - h) * grow
    return x, y, z, w, h


def page_part(f, v0, v1, margin, dz):
    """The page between the heights v0 and v1 (0 bottom, 1 top)."""
    x, y, z, w, h = page_frame(f)
    m = margin * w / PW
    return quad(x - w / 2 - m, y - h / 2 + v0 * h - (m if v0 == 0 else 0),
                x + w / 2 + m, y - h / 2 + v1 * h + (m if v1 == 1 else 0), z + dz)


def on_page(f, u0, v0, u1, v1, dz):
    x, y, z, w, h = page_frame(f)
    return quad(x - w / 2 + u0 * w, y - h / 2 + v0 * h, x - w / 2 + u1 * w, y - h / 2 + v1 * h, z + dz)


def uvs(u0, v0, u1, v1):
    return [(u0, v0), (u1, v0), (u0, v1), (u1, v1)]


TEXEL = 1.0 / 256

# The envelope picture (LetterEnvelope, 256 x 256): the paper on its left
# half, the flap's outside on the upper right, its lining on the lower
# right (v grows upwards).
SHAPES = [
    # name, texture index (-1: set by the game), uv list, faces, frames
    ("backShape", 0, uvs(0.0, 0.0, 0.5, 1.0), [(0, 1, 2), (2, 1, 3)], back),
    ("forwardShape", 0, uvs(0.0, 0.0, 0.5, 1.0), [(0, 1, 2), (2, 1, 3)], front),
    ("forward_top_topShape", 0, [(0.5, 1.0), (1.0, 1.0), (0.75, 0.5)], [(0, 1, 2)], lambda f: flap(f, False)),
    ("openShape", 0, [(0.5, 0.5), (1.0, 0.5), (0.75, 0.0)], [(0, 1, 2)], lambda f: flap(f, True)),
    ("pageShape", 1, uvs(0.0, 0.0, 1.0, 0.5), [(0, 1, 2), (2, 1, 3)], lambda f: page_part(f, 0.0, 0.5, 0, 0.0)),
    ("open_page_insideShape", 1, uvs(0.0, 0.5, 1.0, 1.0), [(0, 1, 2), (2, 1, 3)],
     lambda f: page_part(f, 0.5, 1.0, 0, 0.0)),
    ("pageShape0", -1, uvs(0.0, 0.0, 1.0, 0.5), [(0, 1, 2), (2, 1, 3)],
     lambda f: page_part(f, 0.0, 0.5, 0.35, -0.02)),
    ("open_page_insideShape0", -1, uvs(0.0, 0.5, 1.0, 1.0), [(0, 1, 2), (2, 1, 3)],
     lambda f: page_part(f, 0.5, 1.0, 0.35, -0.02)),
    # The photo on the page's lower right and the clip that holds it (its
    # picture's block, a texel inside its edges so that the envelope's
    # other parts beside it do not bleed in).
    ("fotoShape", -1, uvs(0.0, 0.0, 1.0, 1.0), [(0, 1, 2), (2, 1, 3)],
     lambda f: on_page(f, 0.56, 0.1, 0.92, 0.46, 0.03)),
    ("foto1Shape", 0, uvs(0.5 + TEXEL, TEXEL, 0.625 - TEXEL, 0.125 - TEXEL), [(0, 1, 2), (2, 1, 3)],
     lambda f: on_page(f, 0.54, 0.4, 0.6, 0.48, 0.06)),
]


def main():
    out = ['<?xml version="1.0"?>', "<LetterAnimation>", "  <textures>",
           '    <texture name="LetterEnvelope"/>', '    <texture name="LetterPaper1"/>', "  </textures>"]
    for name, tex, uv, faces, frames in SHAPES:
        out.append('  <mesh name="%s">' % name)
        out.append("    <faces>")
        out.extend('      <face a="%d" b="%d" c="%d"/>' % face for face in faces)
        out.append("    </faces>")
        out.append('    <texture id="%d">' % tex)
        out.extend('      <uv u="%g" v="%g"/>' % p for p in uv)
        out.append("    </texture>")
        out.append("    <frames>")
        for f in range(FRAMES):
            out.append("      <frame>")
            out.extend('        <vertex x="%.4f" y="%.4f" z="%.4f"/>' % (x, y, z)
                       for (x, y, z) in frames(f))
            out.append("      </frame>")
        out.append("    </frames>")
        out.append("  </mesh>")
    out.append("</LetterAnimation>")
    with open(OUT, "w") as fh:
        fh.write("\n".join(out) + "\n")


if __name__ == "__main__":
    main()
