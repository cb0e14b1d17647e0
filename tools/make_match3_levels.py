#!/usr/bin/env python3
"""Writes the match-3 level file content/match3Levels.xml: 130 board layouts,
level 0 the smallest and gentlest, later ones larger, with holes, more golden
and silver cells, boxes and ice. The same seed gives the same file. Run from
anywhere.

Each level is at most 14 columns by 12 rows. Its "Line" texts give the cells
from the top row down (letters: a plain, g golden, s silver, t box, f ice,
y/h golden under a box/ice, u/j silver under a box/ice, i/o/p a box over ice
on a plain/golden/silver cell, 0 no cell); the topmost cell of every column
is upper case, so new chips come in there. A "Chip" text after a "Line" puts
chips of the level's colours 1-5 on that row ('c' any colour, '+' none).
Every level has golden or silver cells to clear."""
import os
import random

COUNT = 130
MAX_COLUMNS, MAX_ROWS = 14, 12

# Covers of a plain, golden and silver cell: box, ice, box over ice.
COVERS = {"a": "tfi", "g": "yho", "s": "ujp"}


def shape(rng, number, columns, rows):
    """The cells that exist, as a set of (column, row) with row 0 at the
    bottom."""
    cells = {(c, r) for c in range(columns) for r in range(rows)}
    kind = number % 6 if number >= 6 else 0
    cx, cy = (columns - 1) / 2.0, (rows - 1) / 2.0
    if kind == 1:  # diamond: cut the corners
        cells = {(c, r) for c, r in cells
                 if abs(c - cx) / (cx + 1) + abs(r - cy) / (cy + 1) <= 1.15}
    elif kind == 2:  # ring: a hole in the middle
        cells = {(c, r) for c, r in cells if not (abs(c - cx) < 1.2 and abs(r - cy) < 1.2)}
    elif kind == 3:  # two islands joined at the bottom
        gap = columns // 2
        cells = {(c, r) for c, r in cells if c != gap or r < 2}
    elif kind == 4:  # hourglass
        cells = {(c, r) for c, r in cells
                 if abs(c - cx) <= 1.5 + abs(r - cy) * (cx / (cy + 1)) + 0.5}
    elif kind == 5:  # a few random holes away from the top row
        for _ in range(rng.randint(2, 5)):
            c, r = rng.randrange(columns), rng.randrange(rows - 1)
            cells.discard((c, r))
    # Every column and row keeps at least one cell.
    for c in range(columns):
        if not any((c, r) in cells for r in range(rows)):
            cells.add((c, 0))
    for r in range(rows):
        if not any((c, r) in cells for c in range(columns)):
            cells.add((0, r))
    return cells


def level(rng, number):
    if number == 0:
        columns, rows = 7, 6
    else:
        grow = min(1.0, number / 60.0)
        columns = min(MAX_COLUMNS, 6 + int(grow * 7) + rng.randint(0, 1))
        rows = min(MAX_ROWS, 6 + int(grow * 5) + rng.randint(0, 1))
    cells = shape(rng, number, columns, rows)
    letters = {cell: "a" for cell in cells}
    order = sorted(cells)
    rng.shuffle(order)
    # The top cell of a column lets new chips in: it is never covered.
    tops = {(c, max(r for cc, r in cells if cc == c)) for c in range(columns)}

    # The goal: golden cells, silver ones from level 10.
    goals = 3 if number == 0 else min(len(cells) // 2, 4 + number // 4 + rng.randint(0, 3))
    for cell in order[:goals]:
        letters[cell] = "s" if number >= 10 and rng.random() < 0.35 else "g"
    # Covers from level 5, more of them later.
    if number >= 5:
        covers = min(len(cells) // 4, number // 8 + rng.randint(0, 2))
        for cell in [cell for cell in order[goals:] if cell not in tops][:covers]:
            base = letters[cell]
            letters[cell] = rng.choice(COVERS[base][:2] if number < 40 else COVERS[base])
        # Some goal cells hide under covers too.
        if number >= 20:
            for cell in [cell for cell in order[:goals] if cell not in tops][:goals // 3]:
                letters[cell] = rng.choice(COVERS[letters[cell]][:2])

    lines = []
    for r in range(rows - 1, -1, -1):
        text = ""
        for c in range(columns):
            letter = letters.get((c, r), "0")
            top = letter != "0" and not any((c, above) in cells for above in range(r + 1, rows))
            text += letter.upper() if top else letter
        lines.append(text)

    # Level 0 lays a ready move on its bottom row: two red chips with a gap
    # that a red chip from above fills.
    chips = {}
    if number == 0:
        chips[0] = "11+2+33"
        chips[1] = "++1++++"
    time = 120 if number == 0 else 90 + 10 * (number % 7) + number
    attributes = 'id="Level %d" time="%d"' % (number + 1, time)
    if number % 10 == 9:
        attributes += ' sub="%d"' % (1 + number // 40)
    out = ["  <Level %s>" % attributes]
    for k, text in enumerate(lines):
        out.append("    <Line>%s</Line>" % text)
        if rows - 1 - k in chips:
            out.append("    <Chip>%s</Chip>" % chips[rows - 1 - k])
    out.append("  </Level>")
    return "\n".join(out)


# Levels drawn by hand after the generated ones: holes under boxes that only
# fill from the side, born cells over a narrow neck, a layout with no move
# that the board reshuffles as soon as it has appeared, and a level of twenty
# seconds that shows the timer jar running out.
HANDMADE = [
    ("Holes under boxes", 150,
     ["AAAAAAAA", "atatatat", "aaaaaaaa", "aaaaaaaa", "agaagaag", "aaaaaaaa"], {}),
    ("Neck", 150,
     ["AAA00AAA", "aaa00aaa", "aaaaaaaa", "aaaaaaaa", "aaa00aaa", "agag0aga"], {}),
    ("No move", 150,
     ["AAAAAA", "aaaaaa", "aaaaaa", "aaaaaa", "aaaaaa", "aaaaaa"],
     {r: "".join(str((2 * c + r) % 4 + 1) for c in range(6)) for r in range(6)}),
    ("Twenty seconds", 20,
     ["AAAAAAA", "agaaaga", "aaaaaaa", "aaagaaa", "aaaaaaa", "agaaaga"], {}),
]


def handmade(name, time, lines, chips):
    rows = len(lines)
    out = ['  <Level id="%s" time="%d">' % (name, time)]
    for k, text in enumerate(lines):
        out.append("    <Line>%s</Line>" % text)
        if rows - 1 - k in chips:
            out.append("    <Chip>%s</Chip>" % chips[rows - 1 - k])
    out.append("  </Level>")
    return "\n".join(out)


def main():
    rng = random.Random(31)
    root = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "content")
    body = "\n".join(level(rng, n) for n in range(COUNT))
    body += "\n" + "\n".join(handmade(*h) for h in HANDMADE)
    text = ("<!-- The match-3 levels, made by tools/make_match3_levels.py: level n is\n"
            "     the n-th \"Level\", counted from 0. -->\n"
            "<Match3Levels>\n" + body + "\n</Match3Levels>\n")
    with open(os.path.join(root, "match3Levels.xml"), "w") as f:
        f.write(text)


if __name__ == "__main__":
    main()
