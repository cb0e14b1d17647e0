#!/usr/bin/env python3
"""Makes the pictures, sounds and movie files of the clip player's test
folder tests/data/clips (a folder the engine runner can run): two scenes of
a small farm story, a frame around the picture and the photo that flies out
of it at the end. Pictures are plain PNG (no imaging library), sounds come
from sox. The results are committed; run this only to remake them, from the
repository root. The subtitle font is made by tools/make_font.cpp:
  /tmp/make_font /usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf 26 tests/data/clips/font/Subtitle
"""
import math
import os
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from make_content_pictures import cursor, mix, write_png  # noqa: E402

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "data", "clips")
W, H = 800, 600


def rgba(c, a=255):
    return bytes(c) + bytes([a])


def clear():
    return b"\0\0\0\0"


# ---- pictures ------------------------------------------------------------------

def hill_line(x, base, amp):
    return base + amp * math.sin(x / 120.0) + amp * 0.4 * math.sin(x / 37.0 + 0.7)


def meadow(x, y):
    # Rows from the top. Blue sky, green hills, a red barn and the grey
    # tower of the windmill whose blades are the animation.
    horizon = hill_line(x, 390, 22)
    if y < horizon:
        c = mix((84, 150, 226), (206, 232, 250), y / horizon)
    else:
        c = mix((112, 182, 78), (52, 116, 40), (y - horizon) / (H - horizon))
        if (int(y) // 9 + x // 60) % 5 == 0:
            c = mix(c, (140, 200, 90), 0.3)
    # the barn
    if 540 <= x < 680 and 300 <= y < 420:
        c = (176, 48, 40) if (x - 540) % 28 > 2 else (120, 30, 26)
        if 590 <= x < 630 and 350 <= y < 420:
            c = (90, 56, 34)
    if 530 <= x < 690 and 240 <= y < 300 and abs(x - 610) < (y - 240) * 80 / 60:
        c = (96, 70, 60)
    # the mill tower, narrowing to the hub at (220, 250)
    if 250 <= y < 420:
        half = 10 + (y - 250) * 20 / 170.0
        if abs(x - 220) < half:
            c = mix((150, 150, 156), (110, 110, 118), (y - 250) / 170.0)
    return rgba(c)


def dusk(x, y):
    horizon = hill_line(x + 300, 400, 18)
    if y < horizon:
        c = mix((24, 26, 70), (236, 130, 84), (y / horizon) ** 1.6)
        h = ((x * 73856093) ^ (y * 19349663)) * 2654435761 & 0xFFFFFFFF
        if (h >> 8) % 900 == 0 and y < 250:
            c = (255, 255, 230)
    else:
        c = mix((40, 56, 44), (18, 28, 22), (y - horizon) / (H - horizon))
    # the hen house on the right
    if 600 <= x < 700 and 340 <= y < 430:
        c = (70, 44, 30)
        if 636 <= x < 664 and 380 <= y < 430:
            c = (250, 210, 110)
    return rgba(c)


def soft_disc(size, colour, core=0.8):
    r = size / 2.0

    def pixel(x, y):
        d = math.hypot(x + 0.5 - r, y + 0.5 - r) / r
        if d >= 1.0:
            return clear()
        a = 1.0 if d <= core else 1.0 - (d - core) / (1.0 - core)
        return rgba(colour, int(round(255 * a)))
    return pixel


def moon(x, y):
    base = soft_disc(80, (240, 240, 214), 0.9)(x, y)
    if base[3] == 0:
        return base
    for cx, cy, cr in ((28, 30, 8), (50, 46, 6), (40, 60, 5)):
        if math.hypot(x - cx, y - cy) < cr:
            return rgba((206, 206, 186), base[3])
    return base


def mill_sheet(x, y):
    # Eight 128 x 128 cells, four to a row: four blades turning an eighth of
    # a quarter turn from cell to cell.
    cell = (y // 128) * 4 + x // 128
    cx, cy = x % 128 - 63.5, y % 128 - 63.5
    r = math.hypot(cx, cy)
    if r < 7:
        return rgba((70, 60, 50))
    if r > 62:
        return clear()
    a = math.atan2(cy, cx) + cell * (math.pi / 2) / 8
    # distance from the nearest blade axis
    k = round(a / (math.pi / 2))
    off = abs(math.sin(a - k * math.pi / 2)) * r
    if off < 9 and r > 10:
        edge = off > 7 or r > 60
        return rgba((60, 48, 40) if edge else (236, 228, 206))
    return clear()


def hen(frame):
    # A hen in profile walking right; its legs swing with the frame.
    phase = frame / 12.0 * 2 * math.pi

    def pixel(x, y):
        bob = 1.5 * math.sin(2 * phase)
        bx, by = x - 30, y - (30 + bob)
        body = (bx / 20.0) ** 2 + (by / 14.0) ** 2
        head = math.hypot(x - 46, y - (16 + bob))
        if head < 7:
            if 44 < x < 50 and 6 + bob < y < 10 + bob:
                return rgba((210, 30, 30))
            if math.hypot(x - 48, y - (15 + bob)) < 1.5:
                return rgba((10, 10, 10))
            return rgba((250, 248, 240))
        if 52 <= x < 58 and abs(y - (17 + bob)) < 2:
            return rgba((240, 170, 40))
        if body < 1.0:
            return rgba(mix((250, 246, 236), (210, 200, 186), max(0.0, by / 14.0)))
        for side in (0, 1):
            swing = math.sin(phase + side * math.pi) * 8
            lx = 30 + swing * (y - 42) / 18.0 + (side * 4 - 2)
            if 42 <= y < 60 and abs(x - lx) < 1.6:
                return rgba((230, 160, 40))
        return clear()
    return pixel


def frame_picture(x, y):
    # A wooden frame round the movie's 800 x 600 window at (112, 84).
    inner = 112 <= x < 912 and 84 <= y < 684
    if inner:
        return clear()
    d = min(abs(x - 112), abs(x - 911), abs(y - 84), abs(y - 683))
    grain = 0.5 + 0.5 * math.sin((x + y * 0.3) / 6.0 + math.sin(y / 40.0) * 3)
    c = mix((120, 78, 44), (156, 108, 62), grain)
    if d < 6:
        c = mix((60, 38, 20), c, d / 6.0)
    return rgba(c)


def photo(x, y):
    # A small print of the meadow with a white border.
    if x < 12 or x >= 308 or y < 12 or y >= 228:
        return rgba((250, 248, 242))
    return meadow(int((x - 12) * W / 296.0), int((y - 12) * H / 216.0))


def pictures():
    t = os.path.join(ROOT, "textures")
    write_png(os.path.join(t, "meadow_sky.png"), W, H, meadow)
    write_png(os.path.join(t, "dusk_sky.png"), W, H, dusk)
    write_png(os.path.join(t, "sun.png"), 96, 96, soft_disc(96, (255, 222, 90), 0.7))
    write_png(os.path.join(t, "moon.png"), 80, 80, moon)
    write_png(os.path.join(t, "mill_sheet.png"), 512, 256, mill_sheet)
    for i in range(12):
        write_png(os.path.join(t, "hen", "hen%02d.png" % (i + 1)), 64, 64, hen(i))
    write_png(os.path.join(t, "frame.png"), 1024, 768, frame_picture)
    write_png(os.path.join(t, "photo.png"), 320, 240, photo)
    # The runner's cursor looks.
    write_png(os.path.join(t, "cur_normal.png"), 32, 32, cursor((250, 250, 250)))
    write_png(os.path.join(t, "cur_active.png"), 32, 32, cursor((255, 214, 90)))
    write_png(os.path.join(t, "cur_press.png"), 32, 32, cursor((240, 150, 60)))
    write_png(os.path.join(ROOT, "Textures", "Particles", "petal.png"), 32, 32,
              soft_disc(32, (255, 255, 255), 0.3))


# ---- sounds --------------------------------------------------------------------

def sounds():
    s = os.path.join(ROOT, "sounds")
    os.makedirs(s, exist_ok=True)

    def sox(*args):
        subprocess.run(["sox", "-D", "-V1"] + list(args), check=True)
    # Eight seconds of a plucked tune over the whole clip.
    notes = ["C4", "E4", "G4", "E4", "F4", "A4", "C5", "A4",
             "G4", "B4", "D5", "B4", "C5", "G4", "E4", "C4"]
    parts = []
    for n in notes:
        parts += ["synth", "0.5", "pluck", n, ":"]
    sox("-n", "-r", "44100", "-c", "2", os.path.join(s, "music.ogg"), *parts[:-1], "vol", "0.45")
    # Two "voices": gliding buzzes through a vowel-like band, a second or so.
    sox("-n", "-r", "22050", "-c", "1", os.path.join(s, "voice1.ogg"),
        "synth", "1.3", "sawtooth", "170-230", "bandpass", "800", "300", "tremolo", "5", "60",
        "fade", "q", "0.05", "1.3", "0.2", "vol", "0.8")
    sox("-n", "-r", "22050", "-c", "1", os.path.join(s, "voice2.ogg"),
        "synth", "1.1", "sawtooth", "240-160", "bandpass", "1000", "350", "tremolo", "4", "60",
        "fade", "q", "0.05", "1.1", "0.2", "vol", "0.8")


# ---- movies --------------------------------------------------------------------

def keys(*pairs, linear=False, const=False):
    """Keys of a channel: (frame, value) pairs; a single value is one key at
    frame 0."""
    out = []
    for frame, value in pairs:
        out.append('<key t="%d" value="%g" const="%s" linear="%s"/>'
                   % (frame, value, "true" if const else "false", "true" if linear else "false"))
    return "".join(out)


def channels(extra=None, **given):
    defaults = {"x": keys((0, 0)), "y": keys((0, 0)), "centerX": keys((0, 0)), "centerY": keys((0, 0)),
                "xZoom": keys((0, 1)), "yZoom": keys((0, 1)), "alpha": keys((0, 1)),
                "red": keys((0, 1)), "green": keys((0, 1)), "blue": keys((0, 1)), "angle": keys((0, 0))}
    defaults.update(given)
    if extra:
        defaults.update(extra)
    return "\n".join("      <%s>%s</%s>" % (name, body, name) for name, body in defaults.items())


def obj(kind, ident, res, triggers="", attrs="", **chans):
    extra = {}
    for name in ("fps", "emitterPosX", "emitterPosY"):
        if name in chans:
            extra[name] = chans.pop(name)
    return ('    <%s id="%s" resId="%s"%s>\n      <triggers>%s</triggers>\n%s\n    </%s>'
            % (kind, ident, res, attrs, triggers, channels(extra, **chans), kind))


PETALS = """    <Effect id="petals" name="Petals">
      <ParticleSystem name="petals" texture="petal.png" numOfParticles="90"
          lifeInitial="2.2" lifeVariation="0.4" startTime="3"
          emitterType="rect" rectWidth="60" rectHeight="10" additive="false">
        <Param name="x" initial="0" variation="0" d="-40" dVariation="30"/>
        <Param name="y" initial="0" variation="0" d="70" dVariation="25" d2="-20"/>
        <Param name="size">
          <spline><key initial="6" variation="2"/><key initial="9" variation="2"/><key initial="5"/></spline>
        </Param>
        <Param name="red"><spline><key time="0" initial="255"/><key time="1" initial="250"/></spline></Param>
        <Param name="green"><spline><key time="0" initial="190"/><key time="1" initial="230"/></spline></Param>
        <Param name="blue"><spline><key time="0" initial="220"/><key time="1" initial="240"/></spline></Param>
        <Param name="alpha">
          <spline><key time="0" initial="0"/><key time="0.1" initial="230"/><key time="1" initial="0"/></spline>
        </Param>
      </ParticleSystem>
    </Effect>"""


def meadow_movie():
    # 4 s at 25 frames a second. The sun is moved by the scene's script, the
    # mill's blades speed up, and petals blow from frame 30 to frame 85.
    objects = [
        obj("picture", "sky", "sky"),
        obj("picture", "sun", "sun", attrs=' luaFunction="SunBob"',
            x=keys((0, 600), (100, 680), linear=True), y=keys((0, 470)),
            centerX=keys((0, 48)), centerY=keys((0, 48))),
        obj("animation", "mill", "mill", attrs=' pingpong="false"',
            x=keys((0, 220)), y=keys((0, 350)), centerX=keys((0, 64)), centerY=keys((0, 64)),
            fps=keys((0, 4), (100, 16))),
        obj("effect", "petals", "petals",
            triggers='<trigger t="0" command="hide"/><trigger t="0" command="stop"/>'
                     '<trigger t="30" command="show"/><trigger t="30" command="start"/>'
                     '<trigger t="85" command="stop"/>',
            emitterPosX=keys((30, 300), (85, 520)), emitterPosY=keys((0, 230))),
    ]
    return ('<movie duration="4" x="0" y="0" width="800" height="600" frameCount="101"'
            ' bindedLua="movies/meadow.lua">\n'
            '  <Resources>\n'
            '    <texture id="sky" path="textures/meadow_sky.png"/>\n'
            '    <texture id="sun" path="textures/sun.png"/>\n'
            '    <Animation id="mill" path="textures/mill_sheet.png" width="128" height="128"'
            ' first="0" last="7" count="8"/>\n'
            + PETALS + '\n  </Resources>\n  <objects>\n' + "\n".join(objects) + '\n  </objects>\n</movie>\n')


def dusk_movie():
    # 4 s: the moon rises and fades in, the hen walks home from the left.
    objects = [
        obj("picture", "sky", "sky"),
        obj("picture", "moon", "moon",
            x=keys((0, 140), (100, 190)), y=keys((0, 380), (100, 500)),
            alpha=keys((0, 0), (50, 1), (100, 1), const=True), angle=keys((0, 350), (100, 10))),
        obj("animation", "hen", "hen", attrs=' pingpong="false"',
            x=keys((0, -60), (100, 560), linear=True), y=keys((0, 120)),
            xZoom=keys((0, 1.5)), yZoom=keys((0, 1.5)), fps=keys((0, 12))),
    ]
    return ('<movie duration="4" x="0" y="0" width="800" height="600" frameCount="101">\n'
            '  <Resources>\n'
            '    <texture id="sky" path="textures/dusk_sky.png"/>\n'
            '    <texture id="moon" path="textures/moon.png"/>\n'
            '    <FrameAnimation id="hen" path="textures/hen/" prefix="hen" extension="png"'
            ' count="12" start="1" step="1"/>\n'
            '  </Resources>\n  <objects>\n' + "\n".join(objects) + '\n  </objects>\n</movie>\n')


def movies():
    m = os.path.join(ROOT, "movies")
    os.makedirs(m, exist_ok=True)
    with open(os.path.join(m, "meadow.xml"), "w") as f:
        f.write(meadow_movie())
    with open(os.path.join(m, "dusk.xml"), "w") as f:
        f.write(dusk_movie())


def main():
    what = sys.argv[1:] or ["pictures", "sounds", "movies"]
    if "pictures" in what:
        pictures()
    if "sounds" in what:
        sounds()
    if "movies" in what:
        movies()


if __name__ == "__main__":
    main()
