#!/usr/bin/env python3
"""The hammock, the rocking chair and the darts boards of the ranch, the
ranch hand's leisure and chore animations that go with them, and the
pictures of his thoughts (content/ranch/objects, content/persons)."""

import math
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from make_content_pictures import (CLEAR, VURIR_H, VURIR_W, figure_sheet, segment_distance,  # noqa: E402
                                   vurir_animation, write_png)

HERE = os.path.dirname(os.path.abspath(__file__))
OBJECTS = os.path.join(HERE, "..", "content", "ranch", "objects")
PERSONS = os.path.join(HERE, "..", "content", "persons")

CLOTH = (196, 64, 52)
CLOTH_STRIPE = (236, 204, 120)
ROPE = (150, 120, 80)
WOOD = (128, 82, 44)
WOOD_DARK = (92, 58, 30)


# ---- the hammock ----------------------------------------------------------------------------------

def hammock_cloth(x, y):
    """160 x 60: a striped cloth, rounded at its ends (y down)."""
    cx, cy = x + 0.5, y + 0.5
    if ((cx - 80) / 80.0) ** 2 + ((cy - 30) / 30.0) ** 2 > 1.0:
        return (0, 0, 0, 0)
    stripe = int(cx / 14) % 2 == 0
    edge = ((cx - 80) / 80.0) ** 2 + ((cy - 30) / 30.0) ** 2 > 0.8
    colour = tuple(int(c * 0.75) for c in CLOTH) if edge else (CLOTH_STRIPE if stripe else CLOTH)
    return colour + (255,)


def hammock_shadow(x, y):
    cx, cy = x + 0.5, y + 0.5
    d = ((cx - 80) / 80.0) ** 2 + ((cy - 30) / 22.0) ** 2
    if d > 1.0:
        return (0, 0, 0, 0)
    return (20, 30, 10, int(110 * (1.0 - d)))


def hammock_cord(x, y):
    """8 x 48: a twisted rope."""
    cx, cy = x + 0.5, y + 0.5
    if abs(cx - 4) > 2.2:
        return (0, 0, 0, 0)
    dark = (int(cy + cx) // 3) % 2 == 0
    return (tuple(int(c * 0.7) for c in ROPE) if dark else ROPE) + (255,)


def branch(x, y):
    """90 x 40: a leafy branch over the hammock."""
    cx, cy = x + 0.5, y + 0.5
    if segment_distance(cx, cy, 2, 30, 88, 18) <= 3.0:
        return WOOD + (255,)
    for i in range(7):
        lx, ly = 10 + i * 12, 24 - i * 1.4 + (6 if i % 2 else -6)
        if ((cx - lx) / 7.0) ** 2 + ((cy - ly) / 4.0) ** 2 <= 1.0:
            return (70 + i * 8, 140, 60, 255)
    return (0, 0, 0, 0)


# ---- the rocking chair ------------------------------------------------------------------------------

CHAIR_W, CHAIR_H = 180, 160
CHAIR_FRAMES = 15
# The largest tilt the frames show, either way (degrees).
CHAIR_TILT = 16.0


def chair_frame(frame, x, y):
    """A rocking chair on its runner, tilted by the frame (y down; the seat
    centre lies 90 px from the left and 100 px above the picture's foot)."""
    tilt = math.radians((frame / float(CHAIR_FRAMES - 1) * 2 - 1) * CHAIR_TILT)
    # Turn the point back about the runner's middle (90, 150).
    px, py = x + 0.5 - 90, y + 0.5 - 150
    c, s = math.cos(-tilt), math.sin(-tilt)
    u, v = px * c - py * s, px * s + py * c
    # The runner: an arc under the chair.
    if abs(math.hypot(u, v + 220) - 222) <= 3.0 and abs(u) <= 70:
        return WOOD_DARK + (255,)
    # Legs, seat, back, armrest.
    if (abs(u + 45) <= 3 or abs(u - 40) <= 3) and -50 <= v <= -2:
        return WOOD + (255,)
    if -55 <= u <= 48 and -60 <= v <= -50:
        return (160, 104, 56, 255)
    if segment_distance(u, v, 44, -55, 60, -130) <= 5.0:
        return WOOD + (255,)
    if -50 <= u <= 30 and abs(v + 85) <= 2.5:
        return WOOD_DARK + (255,)
    return (0, 0, 0, 0)


# ---- the darts boards ------------------------------------------------------------------------------

BOARD_SIZE = 64
BOARD_COLOURS = {
    "DartboardP1Mex": ((220, 60, 40), (250, 210, 60), (40, 140, 70)),
    "DartboardP2Eur": ((30, 30, 30), (240, 230, 200), (200, 40, 40)),
    "DartboardP3Amer": ((40, 70, 160), (245, 245, 245), (200, 40, 50)),
}


def dartboard(colours):
    a, b, bull = colours

    def pixel(x, y):
        cx, cy = x + 0.5 - BOARD_SIZE / 2.0, y + 0.5 - BOARD_SIZE / 2.0
        r = math.hypot(cx, cy)
        if r > BOARD_SIZE / 2.0 - 0.5:
            return (0, 0, 0, 0)
        if r > BOARD_SIZE / 2.0 - 4:
            return WOOD_DARK + (255,)
        if r < 4:
            return bull + (255,)
        sector = int((math.atan2(cy, cx) + math.pi) / (2 * math.pi) * 20) % 2
        ring = int(r / 7) % 2
        return (a if sector ^ ring else b) + (255,)
    return pixel


def board_aura(x, y):
    """The boards' aura: a soft ring 6 px wider than the board all round."""
    size = BOARD_SIZE + 12
    r = math.hypot(x + 0.5 - size / 2.0, y + 0.5 - size / 2.0)
    if r > size / 2.0:
        return (0, 0, 0, 0)
    return (255, 240, 200, int(255 * min(1.0, (size / 2.0 - r) / 6.0)))


# ---- the ranch hand's thoughts ------------------------------------------------------------------

def dream(kind):
    """48 x 48 pictures in his thought cloud."""
    def pixel(x, y):
        cx, cy = x + 0.5, y + 0.5
        if kind == "Shear":
            for k in (-1, 1):
                if segment_distance(cx, cy, 10, 24, 40, 24 + k * 10) <= 2.0:
                    return (150, 150, 160, 255)
            if min(math.hypot(cx - 8, cy - 18), math.hypot(cx - 8, cy - 30)) <= 5:
                return (200, 60, 50, 255)
        elif kind == "Leyka":
            if 10 <= cx <= 30 and 18 <= cy <= 40:
                return (70, 150, 90, 255)
            if segment_distance(cx, cy, 30, 32, 42, 16) <= 2.2:
                return (70, 150, 90, 255)
        elif kind == "Honey":
            if 12 <= cx <= 36 and 14 <= cy <= 42:
                return (230, 160, 40, 255) if cy > 20 else (250, 240, 220, 255)
        elif kind == "FeedDog":
            if abs(cy - 26) <= 4 and 12 <= cx <= 36:
                return (245, 240, 225, 255)
            if min(math.hypot(cx - 12, cy - 22), math.hypot(cx - 12, cy - 30), math.hypot(cx - 36, cy - 22),
                   math.hypot(cx - 36, cy - 30)) <= 5:
                return (245, 240, 225, 255)
        elif kind == "Butterfly":
            if abs(cx - 24) <= 1.5 and 14 <= cy <= 36:
                return (60, 40, 30, 255)
            if ((abs(cx - 24) - 9) / 8.0) ** 2 + ((cy - 20) / 7.0) ** 2 <= 1.0:
                return (240, 140, 40, 255)
            if ((abs(cx - 24) - 7) / 6.0) ** 2 + ((cy - 32) / 5.0) ** 2 <= 1.0:
                return (240, 180, 60, 255)
        elif kind == "Kreslo":
            if (abs(cx - 14) <= 2 or abs(cx - 34) <= 2) and 26 <= cy <= 40:
                return WOOD + (255,)
            if 10 <= cx <= 38 and 22 <= cy <= 26 or segment_distance(cx, cy, 36, 24, 40, 6) <= 2.5:
                return WOOD + (255,)
            if abs(math.hypot(cx - 24, cy + 40) - 82) <= 2 and 6 <= cx <= 42:
                return WOOD_DARK + (255,)
        elif kind == "Darts":
            r = math.hypot(cx - 24, cy - 24)
            if r <= 18:
                return ((220, 60, 40) if int(r / 4) % 2 else (250, 240, 220)) + (255,)
        elif kind == "Phone":
            if 10 <= cx <= 38 and 26 <= cy <= 40:
                return (40, 40, 44, 255)
            if abs(cy - 18) <= 3 and 8 <= cx <= 40 or (abs(cy - 22) <= 4 and (cx <= 13 or cx >= 35) and 8 <= cx <= 40):
                return (60, 60, 66, 255)
        return (0, 0, 0, 0)
    return pixel


DREAMS = ("Shear", "Honey", "FeedDog", "Butterfly", "Kreslo", "Darts", "Phone")


# ---- the ranch hand's animations ----------------------------------------------------------------

def with_extra(figure, extra, behind=False):
    """The figure with an extra test (frame, x, y) -> colour or None over it
    (or behind it)."""
    def pixel(frame, x, y):
        if behind:
            colour = figure(frame, x, y)
            if colour != CLEAR:
                return colour
            e = extra(frame, x + 0.5, y + 0.5)
            return bytes(e) + b"\xff" if e else CLEAR
        e = extra(frame, x + 0.5, y + 0.5)
        if e:
            return bytes(e) + b"\xff"
        return figure(frame, x, y)
    return pixel


def raised_hand(frames, high):
    """His near hand raised (high = how far, 0..1 per frame)."""
    def extra(frame, x, y):
        lift = high(frame)
        hx, hy = 128, 62 - 40 * lift
        if segment_distance(x, y, 124, 50, hx, hy) <= 3.2:
            return (196, 70, 52)
        if (x - hx) ** 2 + (y - hy) ** 2 <= 10:
            return (232, 186, 150)
        return None
    return extra


def held(shape):
    """A thing in his hands before him: 'paper', 'phone', 'feed', 'dart'."""
    def extra(frame, x, y):
        if shape == "paper" and 96 <= x <= 124 and 58 <= y <= 80:
            return (245, 240, 228) if int(y) % 4 else (120, 120, 120)
        if shape == "phone" and (x - 102) ** 2 + (y - 30) ** 2 <= 14:
            return (40, 40, 44)
        if shape == "feed" and 98 <= x <= 122 and 66 <= y <= 80:
            return (200, 170, 90)
        if shape == "dart" and segment_distance(x, y, 124, 40, 140, 30 - frame * 2) <= 1.4:
            return (200, 60, 40)
        if shape == "jar" and 100 <= x <= 118 and 62 <= y <= 82:
            return (230, 160, 40)
        return None
    return extra


def seated(extra_shape):
    """Drawn over a chair or hammock: the piece of furniture behind him."""
    def extra(frame, x, y):
        if extra_shape == "chair":
            tilt = math.sin(frame / 4.0 * math.pi) * 0.15
            u = (x - 110) * math.cos(tilt) - (y - 110) * math.sin(tilt)
            v = (x - 110) * math.sin(tilt) + (y - 110) * math.cos(tilt)
            if -40 <= u <= 40 and abs(v) <= 4:
                return (160, 104, 56)
            if abs(math.hypot(u, v - 200) - 205) <= 3 and abs(u) <= 55:
                return (92, 58, 30)
            if segment_distance(u, v, 36, 0, 44, -60) <= 4:
                return (128, 82, 44)
        if extra_shape == "hammock":
            swing = math.sin(frame / 6.0 * 2 * math.pi) * 3
            if ((x - 110 - swing) / 80.0) ** 2 + ((y - 96) / 16.0) ** 2 <= 1.0 and y >= 88:
                return (236, 204, 120) if int((x - swing) / 14) % 2 else (196, 64, 52)
        return None
    return extra


def lying(frame, x, y):
    """He lies in the hammock: the hat tipped over his face, the boots out."""
    swing = math.sin(frame / 6.0 * 2 * math.pi) * 3
    if ((x - 110 - swing) / 80.0) ** 2 + ((y - 96) / 16.0) ** 2 <= 1.0 and y >= 88:
        return (236, 204, 120) if int((x - swing) / 14) % 2 else (196, 64, 52)
    if ((x - 60 - swing) / 14.0) ** 2 + ((y - 84) / 8.0) ** 2 <= 1.0:
        return (226, 196, 96)
    if 72 <= x - swing <= 150 and 80 <= y <= 92:
        return (62, 92, 150)
    if ((x - 158 - swing) / 6.0) ** 2 + ((y - 84) / 5.0) ** 2 <= 1.0:
        return (70, 46, 28)
    return None


# (name, figure kind, frames, direction, extra test or None, extra behind)
HAND_ANIMATIONS = (
    ("Vurir_ToHive4", "Take", 5, 4, None, False),
    ("Vurir_Hive4", "Take", 6, 4, held("jar"), False),
    ("Vurir_FeedDog5", "Take", 8, 5, held("feed"), False),
    ("Sit1", "Take", 5, 1, None, False),
    ("Sitting1", "Neytral", 4, 1, None, False),
    ("StayToFeedHen7", "StayWithObject", 5, 7, held("feed"), False),
    ("ToShowButterfly1", "Neytral", 5, 1, raised_hand(5, lambda f: f / 4.0), False),
    ("ShowButterfly1", "Neytral", 6, 1, raised_hand(6, lambda f: 1.0 - 0.15 * abs(math.sin(f))), False),
    ("SitChair7", "Take", 5, 7, seated("chair"), True),
    ("RockingChair7", "Take", 15, 7, seated("chair"), True),
    ("ToHammock5", "Take", 5, 5, seated("hammock"), True),
    ("Hammock5", "Hammock", 6, 5, None, False),
    ("FromHammock5", "Take", 5, 5, seated("hammock"), True),
    ("StayToDart4", "Neytral", 4, 4, held("dart"), False),
    ("Dart4", "Neytral", 6, 4, raised_hand(6, lambda f: math.sin(f / 5.0 * math.pi)), False),
    ("StayToDart5", "Neytral", 4, 5, None, False),
    ("Dart5", "Neytral", 5, 5, raised_hand(5, lambda f: f / 4.0), False),
    ("PhoneTake3", "Neytral", 5, 3, held("phone"), False),
    ("PhoneTalkOne1", "Talk", 6, 1, held("phone"), False),
    ("PhoneTalkTwo1", "Talk", 6, 1, held("phone"), False),
    ("PhoneTalkTree1", "Talk", 6, 1, held("phone"), False),
    ("ToHandUp1", "Neytral", 4, 1, raised_hand(4, lambda f: f / 3.0), False),
    ("HandUp1", "Neytral", 4, 1, raised_hand(4, lambda f: 1.0 - 0.1 * (f % 2)), False),
    ("TakeNewspaperStay1", "Take", 5, 1, held("paper"), False),
    ("ReadNewspaperStay1", "Neytral", 4, 1, held("paper"), False),
    ("ToTalkPlayer1", "Neytral", 4, 1, raised_hand(4, lambda f: f / 6.0), False),
    ("TalkPlayerOne1", "Talk", 6, 1, raised_hand(6, lambda f: 0.5), False),
    ("TalkPlayerTwo1", "Talk", 6, 1, raised_hand(6, lambda f: 0.3 + 0.2 * (f % 2)), False),
    ("Hlopaet1", "Neytral", 4, 1, raised_hand(4, lambda f: 0.4 * (f % 2)), False),
    ("TakeHatOff1", "Neytral", 6, 1, raised_hand(6, lambda f: math.sin(f / 5.0 * math.pi)), False),
)


def hand_animation(kind, direction, frames, extra, behind):
    if kind == "Hammock":
        def pixel(frame, x, y):
            colour = lying(frame, x + 0.5, y + 0.5)
            return bytes(colour) + b"\xff" if colour else CLEAR
        return pixel
    figure = vurir_animation(kind, direction, frames)
    return with_extra(figure, extra, behind) if extra else figure


def main(only=None):
    os.makedirs(OBJECTS, exist_ok=True)
    os.makedirs(PERSONS, exist_ok=True)
    if not only or "objects" in only:
        write_png(os.path.join(OBJECTS, "gamak.png"), 160, 60, hammock_cloth)
        write_png(os.path.join(OBJECTS, "gamak_shadow.png"), 160, 60, hammock_shadow)
        write_png(os.path.join(OBJECTS, "gamak_cord_left.png"), 8, 48, hammock_cord)
        write_png(os.path.join(OBJECTS, "gamak_cord_right.png"), 8, 48, hammock_cord)
        write_png(os.path.join(OBJECTS, "gamak_vetka.png"), 90, 40, branch)
        figure_sheet(OBJECTS, "kreslo", CHAIR_FRAMES, chair_frame, CHAIR_W, CHAIR_H)
        for name, colours in BOARD_COLOURS.items():
            write_png(os.path.join(OBJECTS, name + ".png"), BOARD_SIZE, BOARD_SIZE, dartboard(colours))
        write_png(os.path.join(OBJECTS, "Dartboard_aura.png"), BOARD_SIZE + 12, BOARD_SIZE + 12, board_aura)
        for kind in DREAMS:
            write_png(os.path.join(PERSONS, "dream_%s.png" % kind.lower()), 48, 48, dream(kind))
    if not only or "persons" in only:
        for name, kind, frames, direction, extra, behind in HAND_ANIMATIONS:
            figure_sheet(PERSONS, name, frames, hand_animation(kind, direction, frames, extra, behind),
                         VURIR_W, VURIR_H)


if __name__ == "__main__":
    main(sys.argv[1:])
