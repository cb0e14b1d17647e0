#!/usr/bin/env python3
"""Writes the ranch's walk grid (content/PathMap.xml) and the purchase map
(content/PurchasesMaps.xml): 90 lines of 90 cells laid over the ranch as a
diamond, with a pond under the bridge, a hill by the windmill, the poultry
pen before the coop, a kennel run behind the kennel, the house with its door
line, and the cells the bought objects and the quests open or close.

The ranch's coordinates grow rightwards and upwards. One line step goes up
and to the right, one cell step up and to the left, both at the same slant,
so that the eight neighbours of a cell lie in the eight walking directions
in the order of the persons' neighbour table: the path search takes a leg's
direction from that order, and the walk draws the person facing it."""
import os
import sys

LINES = 90
CELLS = 90

# The ranch screen and the ground the persons walk on (nothing is drawn at
# y 700 and above).
SCREEN_W = 1024
SCREEN_H = 768
CENTRE_X = 512
CENTRE_Y = 350

# Screen offset of one line step (STEP_X, STEP_Y) and of one cell step
# (-STEP_X, STEP_Y). The slant, atan(6 / 9) = 34 degrees, lies well inside
# the persons' up-right direction (15 to 59 degrees). The diamond reaches
# 801 pixels left and right of the centre and 534 up and down, so it covers
# the whole ground but for the four screen corners.
STEP_X = 9
STEP_Y = 6


def cell_point(line, cell):
    # The diamond's middle lies at the centre of the ground: line 0 cell 0
    # is its bottom corner, line 89 cell 0 its right corner, line 0 cell 89
    # its left corner and line 89 cell 89 its top corner.
    return (CENTRE_X + (line - cell) * STEP_X,
            CENTRE_Y + (line + cell - (LINES - 1)) * STEP_Y)


def on_screen(x, y):
    return 0 <= x < SCREEN_W and 0 <= y < SCREEN_H


def in_disc(line, cell, cl, cc, radius):
    return (line - cl) ** 2 + (cell - cc) ** 2 <= radius * radius


def in_box(line, cell, l0, l1, c0, c1):
    return l0 <= line <= l1 and c0 <= cell <= c1


def on_border(line, cell, l0, l1, c0, c1):
    return in_box(line, cell, l0, l1, c0, c1) and (line in (l0, l1) or cell in (c0, c1))


# The features, in grid indices (lines l0..l1, cells c0..c1). On the screen a
# box of the grid is a diamond; its lowest line is the side facing down-left,
# its lowest cell the side facing down-right.
POND = (35, 23, 8)                  # under the bridge, (620, 164) on the ranch
HILL = (42, 82, ((7, 12), (4.5, 24), (2, 36)))   # by the windmill, (152, 560)
# The poultry pen (the hens and the turkey walk only where everybody may,
# owner 4), with the coop's door (226, 415) inside it, and the strip beside
# it that holds the points Tom chases the hens round.
PEN = (20, 49, 55, 69)              # (264, 395) on the ranch
CHASE_STRIP = (20, 49, 70, 75)
KENNEL_RUN = (48, 56, 33, 41)       # the dog's run, (647, 350)
KENNEL_DOOR = ((51, 52), 41)        # in the side facing up-left
HOUSE = (61, 69, 59, 67)            # (530, 584), right of the kennel
DOOR_LINE = (60, (60, 63))          # before the house's down-left side


def build_grid():
    grid = []
    for line in range(LINES):
        row = []
        for cell in range(CELLS):
            x, y = cell_point(line, cell)
            c = {"x": x, "y": y, "t": 1, "numPerson": 0, "numSound": 0, "h": 0, "yBound": 0}
            # The corners of the diamond beyond the screen are no ground.
            if not on_screen(x, y):
                c["t"] = 0
            # The pond: closed water.
            if in_disc(line, cell, *POND):
                c["t"] = 0
                c["numSound"] = 2
            # The hill: rings of height, the crest bounded higher.
            hl, hc, rings = HILL
            for radius, height in rings:
                if in_disc(line, cell, hl, hc, radius):
                    c["h"] = height
                    c["yBound"] = height // 2
            # The pen and the chase strip: open to everybody.
            if in_box(line, cell, *PEN) or in_box(line, cell, *CHASE_STRIP):
                c["numPerson"] = 4
            # The kennel run (the dog only) with its doorway.
            if in_box(line, cell, *KENNEL_RUN):
                c["numPerson"] = 2
                if on_border(line, cell, *KENNEL_RUN):
                    c["t"] = 1 if (cell == KENNEL_DOOR[1] and line in KENNEL_DOOR[0]) else 0
            # The house: closed, its door line open for everybody.
            if in_box(line, cell, *HOUSE):
                c["t"] = 0
            if line == DOOR_LINE[0] and DOOR_LINE[1][0] <= cell <= DOOR_LINE[1][1]:
                c["numPerson"] = 4
            row.append(c)
        grid.append(row)
    return grid


def path_map_xml(grid):
    out = ["<root>"]
    for row in grid:
        out.append("<Line>")
        for c in row:
            out.append('<Elem x="%d" y="%d" t="%d" numPerson="%d" numSound="%d" h="%d" yBound="%d"/>'
                       % (c["x"], c["y"], c["t"], c["numPerson"], c["numSound"], c["h"], c["yBound"]))
        out.append("</Line>")
    out.append("</root>")
    return "\n".join(out) + "\n"


def rect(x, y, w, h, person, height, transparent):
    # x is the first line, y the first cell, w the number of lines, h the
    # number of cells.
    return ('<IRect x="%d" y="%d" width="%d" height="%d" numPerson="%d" h="%d" transparent="%s"/>'
            % (x, y, w, h, person, height, "true" if transparent else "false"))


def purchases_xml():
    entries = [
        # The bridge over the pond, running up-right across it: nothing
        # before it is bought, then a raised walkway across the water.
        ("Bridge", [rect(26, 19, 19, 8, 0, -1, False)]),
        ("Bridge1", [rect(26, 21, 19, 4, 4, 6, True)]),
        ("Bridge2", [rect(26, 20, 19, 6, 4, 8, True)]),
        # The building site of the store is fenced off until it is bought.
        ("Store", [rect(70, 38, 6, 6, 0, -1, False)]),
        # The fence along the road with its gate.
        ("Fence", [rect(4, 40, 1, 25, 0, -1, True)]),
        ("Fence1", [rect(4, 40, 1, 25, 0, -1, False), rect(4, 51, 1, 2, 0, -1, True)]),
        # The kennel beside the house; its door (363, 569) stays open.
        ("Kennel1", [rect(59, 69, 3, 3, 0, -1, False)]),
        ("Coop1", [rect(36, 67, 3, 3, 3, -1, False)]),
        ("Bench1", [rect(25, 39, 1, 3, 0, -1, False)]),
        ("House1", [rect(60, 60, 1, 4, 4, -1, True)]),
        ("Sprinkler1", [rect(35, 64, 2, 2, 0, -1, False)]),
    ]
    quests = [
        # A way into the house; a ford through the pond; a corner of the
        # ranch's far side; a gap in the kennel run's back fence; the house's
        # back wall.
        [rect(61, 59, 1, 3, 0, 0, True)],
        [rect(35, 18, 1, 10, 0, 0, True)],
        [rect(68, 23, 1, 2, 0, 0, True)],
        [rect(56, 36, 1, 2, 0, 0, True)],
        [rect(69, 62, 1, 3, 0, 0, True)],
    ]
    out = ["<PurchasesMaps>"]
    for name, rects in entries:
        out.append('<Purchase name="%s">' % name)
        out.extend("  " + r for r in rects)
        out.append("</Purchase>")
    out.append("<Quests>")
    for i, rects in enumerate(quests):
        out.append("<Quest%d>" % i)
        out.extend("  " + r for r in rects)
        out.append("</Quest%d>" % i)
    out.append("</Quests>")
    out.append("</PurchasesMaps>")
    return "\n".join(out) + "\n"


def main():
    root = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..")
    content = sys.argv[1] if len(sys.argv) > 1 else os.path.join(root, "content")
    with open(os.path.join(content, "PathMap.xml"), "w") as f:
        f.write(path_map_xml(build_grid()))
    with open(os.path.join(content, "PurchasesMaps.xml"), "w") as f:
        f.write(purchases_xml())


if __name__ == "__main__":
    main()
