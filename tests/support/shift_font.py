#!/usr/bin/python3
"""Makes a hostile font for the tests from a TrueType one: every glyph outline moved DY font
units up (negative: down), the glyph of CHAR by CHAR_DY instead, and the family renamed so
that it is found by that name beside the original.

Usage: shift_font.py IN.ttf OUT.ttf FAMILY DY [CHAR CHAR_DY]
"""
import sys

from fontTools.ttLib import TTFont


def main(argv):
    if len(argv) not in (5, 7):
        sys.stderr.write(__doc__)
        return 2
    source, target, family, dy = argv[1], argv[2], argv[3], int(argv[4])
    font = TTFont(source, recalcTimestamp=False)
    glyf = font["glyf"]
    shifts = {name: dy for name in glyf.keys()}
    if len(argv) == 7:
        shifts[font.getBestCmap()[ord(argv[5])]] = int(argv[6])
    for name, shift in shifts.items():
        glyph = glyf[name]
        # A composite moves with the outlines it is made of; an empty glyph has none.
        if glyph.isComposite() or glyph.numberOfContours <= 0:
            continue
        glyph.coordinates.translate((0, shift))
        glyph.recalcBounds(glyf)
    for record in font["name"].names:
        if record.nameID in (1, 4):
            record.string = family
        elif record.nameID == 6:
            record.string = family.replace(" ", "")
    font.save(target)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
