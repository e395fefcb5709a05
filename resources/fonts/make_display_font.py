#!/usr/bin/python3
"""Builds the editor's display typeface: a subset of a freely licensed sans-serif with the
characters the window's captions and value texts use, in which five Latin-1 code points
are redrawn as the small pictures some captions are made of:

  U+00B3  falling filter curve (shift down)     U+00B2  rising filter curve (shift up)
  U+00B5  inverted envelope (negative amount)   U+00A7  envelope (positive amount)
  U+00B6  sine wave (modulator)

usage: make_display_font.py <source.ttf> <output.ttf>
"""
import math
import sys

from fontTools import subset
from fontTools.pens.ttGlyphPen import TTGlyphPen
from fontTools.ttLib import TTFont

SYMBOLS = [0xB2, 0xB3, 0xB5, 0xA7, 0xB6]

# Printable ASCII, Latin-1 (accented preset names), the arrow of the depth captions, the
# infinity of the level meter and a few punctuation marks.
UNICODES = list(range(0x20, 0x7F)) + list(range(0xA0, 0x100)) + [0x2013, 0x2014, 0x2022, 0x2026, 0x2191, 0x221E]


FAMILY = "Tarnowick Display"


def low_pass(x):
    return 0.12 + 0.68 / math.sqrt(1.0 + (x / 0.6) ** 8)


def envelope(x):
    return 0.1 + 0.75 * (x / 0.2) if x < 0.2 else 0.1 + 0.75 * math.exp(-(x - 0.2) * 4.0)


# Each picture is the graph of a function of x in 0..1 with values in 0..1.
PICTURES = {
    0xB3: low_pass,
    0xB2: lambda x: low_pass(1.0 - x),
    0xB5: lambda x: 0.95 - (envelope(x) - 0.1),
    0xA7: envelope,
    0xB6: lambda x: 0.5 + 0.36 * math.sin(2.0 * math.pi * x),
}


def draw_pictures(font):
    """Replaces the outlines of the picture code points by their graphs, drawn as ribbons."""
    glyphs = font["glyf"]
    metrics = font["hmtx"]
    cmap = font.getBestCmap()
    height = getattr(font["OS/2"], "sCapHeight", 0) or int(font["head"].unitsPerEm * 0.73)
    advance = int(height * 1.1)
    margin = int(height * 0.08)
    thickness = 0.19 if font["OS/2"].fsSelection & 0x20 else 0.13
    steps = 32

    half = thickness * height / 2

    for code, curve in PICTURES.items():
        # The graph in font units, then a ribbon of even width around it: each point pushed
        # out both ways along the mean normal of its two segments.
        line = [(margin + i / steps * (advance - 2 * margin), curve(i / steps) * height) for i in range(steps + 1)]
        upper, lower = [], []
        for i, (x, y) in enumerate(line):
            before = line[max(i - 1, 0)]
            after = line[min(i + 1, steps)]
            dx, dy = after[0] - before[0], after[1] - before[1]
            length = math.hypot(dx, dy)
            nx, ny = -dy / length * half, dx / length * half
            upper.append((round(x + nx), round(y + ny)))
            lower.append((round(x - nx), round(y - ny)))

        pen = TTGlyphPen(None)
        pen.moveTo(upper[0])
        for point in upper[1:] + list(reversed(lower)):
            pen.lineTo(point)
        pen.closePath()

        name = cmap[code]
        glyphs[name] = pen.glyph()
        glyphs[name].recalcBounds(glyphs)
        metrics[name] = (advance, glyphs[name].xMin)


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

    draw_pictures(font)
    rename(font)
    font.save(output)


if __name__ == "__main__":
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    main(sys.argv[1], sys.argv[2])
