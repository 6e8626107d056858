#!/usr/bin/python3
"""Makes the demo's font: converts a CFF-outline OpenType font to TrueType outlines and
renames its family, so that the demo can ask for it by that name.

Usage: make_font.py IN.otf OUT.ttf FAMILY
"""
import os
import sys

from fontTools.pens.cu2quPen import Cu2QuPen
from fontTools.pens.ttGlyphPen import TTGlyphPen
from fontTools.ttLib import TTFont, newTable

# Largest distance, in font units (1000 per em), between a cubic and its quadratic stand-in:
# a thousandth of the em is far below one pixel at the sizes the demo draws.
MAX_ERROR = 1.0


def to_truetype_outlines(font):
    order = font.getGlyphOrder()
    cubic = font.getGlyphSet()
    glyf = newTable("glyf")
    glyf.glyphOrder = order
    glyf.glyphs = {}
    for name in order:
        pen = TTGlyphPen(cubic)
        # CFF outlines run counter-clockwise, TrueType ones clockwise.
        cubic[name].draw(Cu2QuPen(pen, MAX_ERROR, reverse_direction=True))
        glyf.glyphs[name] = pen.glyph()
    font["loca"] = newTable("loca")
    font["glyf"] = glyf
    del font["CFF "]
    glyf.compile(font)

    hmtx = font["hmtx"]
    for name, glyph in glyf.glyphs.items():
        if hasattr(glyph, "xMin"):
            hmtx[name] = (hmtx[name][0], glyph.xMin)

    maxp = newTable("maxp")
    maxp.tableVersion = 0x00010000
    maxp.numGlyphs = len(order)
    maxp.maxZones = 1
    maxp.maxTwilightPoints = 0
    maxp.maxStorage = 0
    maxp.maxFunctionDefs = 0
    maxp.maxInstructionDefs = 0
    maxp.maxStackElements = 0
    maxp.maxSizeOfInstructions = 0
    maxp.maxComponentElements = 0
    font["maxp"] = maxp  # the remaining counts are recalculated on save

    post = font["post"]
    post.formatType = 2.0
    post.extraNames = []
    post.mapping = {}
    post.glyphOrder = order
    font.sfntVersion = "\x00\x01\x00\x00"


def rename(font, family):
    names = font["name"]
    postscript = family.replace(" ", "") + "-Regular"
    for record in list(names.names):
        if record.nameID in (16, 17, 21, 22):
            # Typographic and WWS family names would take precedence over ID 1 in most font
            # matchers; without them the family is ID 1 alone.
            names.removeNames(nameID=record.nameID)
    for record in names.names:
        if record.nameID in (1, 4):
            record.string = family
        elif record.nameID == 3:
            record.string = family + ": 1.002"
        elif record.nameID == 5:
            # A Modified Version should say so.
            record.string = str(record) + "; TrueType outlines, renamed"
        elif record.nameID == 6:
            record.string = postscript


def main(argv):
    if len(argv) != 4:
        sys.stderr.write("usage: make_font.py IN.otf OUT.ttf FAMILY\n")
        return 2
    source, target, family = argv[1:]
    try:
        font = TTFont(source, recalcTimestamp=False)
    except Exception as error:  # fontTools raises many kinds; all mean "not a font"
        sys.stderr.write(f"make_font: cannot read {source}: {error}\n")
        return 1
    if "CFF " not in font:
        sys.stderr.write(f"make_font: {source} has no CFF outlines to convert\n")
        return 1
    to_truetype_outlines(font)
    rename(font, family)
    temporary = target + ".tmp"
    font.save(temporary)
    os.replace(temporary, target)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
