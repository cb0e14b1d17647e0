#!/usr/bin/env python3
"""Writes the ranch's walk grid (content/PathMap.xml) and the purchase map
(content/PurchasesMaps.xml): 90 lines of 90 cells over the ranch area with a
pond, a hill, a hen yard, a kennel run and their doorways, and the cells the
bought objects and the quests open or close."""
import os
import sys

LINES = 90
CELLS = 90


def cell_point(line, cell):
    # Line i runs along the ranch from the bottom up, cell j from left to right.
    return 30 + cell * 11, 40 + line * 8


def in_ellipse(line, cell, cl, cc, rl, rc):
    return ((line - cl) / rl) ** 2 + ((cell - cc) / rc) ** 2 <= 1.0


def build_grid():
    grid = []
    for line in range(LINES):
        row = []
        for cell in range(CELLS):
            x, y = cell_point(line, cell)
            c = {"x": x, "y": y, "t": 1, "numPerson": 0, "numSound": 0, "h": 0, "yBound": 0}
            # The pond: closed water.
            if in_ellipse(line, cell, 28, 64, 8, 12):
                c["t"] = 0
                c["numSound"] = 2
            # The hill: rings of height, the crest bounded higher.
            for radius, height in ((12, 12), (8, 24), (4, 36)):
                if in_ellipse(line, cell, 70, 22, radius, radius * 1.5):
                    c["h"] = height
                    c["yBound"] = height // 2
            # The hen yard (hens only) with a fence and a doorway.
            if 10 <= line <= 18 and 10 <= cell <= 26:
                c["numPerson"] = 3
                if line in (10, 18) or cell in (10, 26):
                    c["t"] = 0 if not (line == 18 and cell in (17, 18)) else 1
            # The kennel run (the dog only) with its doorway.
            if 8 <= line <= 16 and 36 <= cell <= 46:
                c["numPerson"] = 2
                if line in (8, 16) or cell in (36, 46):
                    c["t"] = 0 if not (cell == 36 and line in (11, 12)) else 1
            # The house: closed, its door line open for everybody.
            if 50 <= line <= 60 and 55 <= cell <= 75:
                c["t"] = 0
            if line == 49 and 63 <= cell <= 66:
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
    return ('<IRect x="%d" y="%d" width="%d" height="%d" numPerson="%d" h="%d" transparent="%s"/>'
            % (x, y, w, h, person, height, "true" if transparent else "false"))


def purchases_xml():
    entries = [
        # The bridge over the pond: nothing before it is bought, then a
        # raised walkway across the water.
        ("Bridge", [rect(19, 60, 19, 8, 0, -1, False)]),
        ("Bridge1", [rect(19, 62, 19, 4, 4, 6, True)]),
        ("Bridge2", [rect(19, 61, 19, 6, 4, 8, True)]),
        # The building site of the store is fenced off until it is bought.
        ("Store", [rect(40, 10, 6, 10, 0, -1, False)]),
        ("Fence", [rect(5, 60, 1, 20, 0, -1, True)]),
        ("Fence1", [rect(5, 60, 1, 20, 0, -1, False), rect(5, 69, 1, 2, 0, -1, True)]),
        ("Kennel1", [rect(12, 48, 3, 3, 0, -1, False)]),
        ("Coop1", [rect(19, 12, 3, 4, 3, -1, False)]),
        ("Bench1", [rect(35, 30, 1, 3, 0, -1, False)]),
        ("House1", [rect(49, 63, 1, 4, 4, -1, True)]),
        ("Sprinkler1", [rect(44, 70, 2, 2, 0, -1, False)]),
    ]
    quests = [
        [rect(50, 55, 1, 3, 0, 0, True)],
        [rect(28, 60, 1, 10, 0, 0, True)],
        [rect(10, 17, 1, 2, 0, 0, True)],
        [rect(16, 40, 1, 2, 0, 0, True)],
        [rect(60, 70, 1, 3, 0, 0, True)],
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
