#!/usr/bin/python3
"""Builds the editor's display typeface: a subset of a freely licensed sans-serif with the
characters the window's captions and value texts use, keeping the symbol glyphs
(U+00B2, U+00B3, U+00B5, U+00A7, U+00B6) that some captions are made of.

usage: make_display_font.py <source.ttf> <output.ttf>
"""
import sys

from fontTools import subset
from fontTools.ttLib import TTFont

SYMBOLS = [0xB2, 0xB3, 0xB5, 0xA7, 0xB6]

# Printable ASCII, Latin-1 (accented preset names), the arrow of the depth captions, the
# infinity of the level meter and a few punctuation marks.
UNICODES = list(range(0x20, 0x7F)) + list(range(0xA0, 0x100)) + [0x2013, 0x2014, 0x2022, 0x2026, 0x2191, 0x221E]


FAMILY = "Tarnowick Display"


def rename(font):
    """A modified font carries its own name (the source's licence asks for it)."""
    style = "Bold" if font["OS/2"].fsSelection & 0x20 else "Regular"
    names = {
        1: FAMILY,
        2: style,
        3: FAMILY + " " + style + " 1.0",
        4: FAMILY + " " + style,
        6: FAMILY.replace(" ", "") + "-" + style,
        16: FAMILY,
        17: style,
    }
    for record in font["name"].names:
        if record.nameID in names:
            record.string = names[record.nameID]


def main(source, output):
    font = TTFont(source)
    options = subset.Options()
    options.layout_features = ["kern", "liga"]
    options.name_IDs = ["*"]
    options.notdef_outline = True
    options.hinting = False
    options.desubroutinize = True
    options.drop_tables += ["FFTM"]
    subsetter = subset.Subsetter(options)
    subsetter.populate(unicodes=UNICODES)
    subsetter.subset(font)

    cmap = font.getBestCmap()
    missing = [hex(c) for c in SYMBOLS + [0x221E, 0x2191] if c not in cmap]
    if missing:
        sys.exit("display font lacks " + ", ".join(missing))

    rename(font)
    font.save(output)


if __name__ == "__main__":
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    main(sys.argv[1], sys.argv[2])
