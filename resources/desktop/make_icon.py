#!/usr/bin/env python3
"""Draws the Standalone's icon: three stacked waves, their tops held flat as the instrument's
oscillator holds its carrier, on a dark rounded square. Writes tarnowick.svg and, through
ImageMagick's drawing commands, tarnowick-256.png beside this script.

    resources/desktop/make_icon.py
"""
import math
import os
import subprocess

HERE = os.path.dirname(os.path.abspath(__file__))
SIZE = 256
GROUND_TOP, GROUND_BOTTOM, EDGE = "#2b2f45", "#12131c", "#4b5275"
# centre line, height, phase, cycles, colour, opacity
WAVES = [(92, 26, 0.0, 2.0, "#7fd4ff", 0.95),
         (128, 30, 1.1, 1.5, "#b48cff", 0.85),
         (164, 24, 2.3, 2.5, "#ff9fcf", 0.75)]


def wave_points(centre, height, phase, cycles, steps=96):
    points = []
    for i in range(steps + 1):
        x = 24 + 208 * i / steps
        s = math.sin(2 * math.pi * cycles * i / steps + phase)
        s = max(-0.8, min(0.8, s)) / 0.8
        points.append((x, centre - height * s))
    return points


def svg():
    paths = "\n".join(
        '  <path d="M{}" fill="none" stroke="{}" stroke-width="9" stroke-linecap="round" '
        'stroke-linejoin="round" opacity="{}"/>'.format(
            " L".join("{:.1f},{:.1f}".format(x, y) for x, y in wave_points(c, h, p, n)), colour, opacity)
        for c, h, p, n, colour, opacity in WAVES)
    return """<?xml version="1.0" encoding="UTF-8"?>
<svg xmlns="http://www.w3.org/2000/svg" width="{s}" height="{s}" viewBox="0 0 {s} {s}">
  <defs>
    <linearGradient id="ground" x1="0" y1="0" x2="0" y2="1">
      <stop offset="0" stop-color="{top}"/>
      <stop offset="1" stop-color="{bottom}"/>
    </linearGradient>
  </defs>
  <rect x="8" y="8" width="240" height="240" rx="48" fill="url(#ground)"/>
  <rect x="8" y="8" width="240" height="240" rx="48" fill="none" stroke="{edge}" stroke-width="4"/>
{paths}
  <circle cx="204" cy="208" r="10" fill="#ffd27f"/>
</svg>
""".format(s=SIZE, top=GROUND_TOP, bottom=GROUND_BOTTOM, edge=EDGE, paths=paths)


def png(target):
    # The ground's gradient, cut to the rounded square by a mask, then the edge and the waves.
    command = ["convert", "-size", "{0}x{0}".format(SIZE), "gradient:{}-{}".format(GROUND_TOP, GROUND_BOTTOM),
               "(", "-size", "{0}x{0}".format(SIZE), "xc:none", "-fill", "white",
               "-draw", "roundrectangle 8,8 247,247 48,48", ")",
               "-alpha", "set", "-compose", "DstIn", "-composite", "-compose", "Over",
               "-fill", "none", "-stroke", EDGE, "-strokewidth", "4", "-draw", "roundrectangle 8,8 247,247 48,48",
               "-strokewidth", "9"]
    for c, h, p, n, colour, opacity in WAVES:
        # Segment by segment: this ImageMagick closes an open stroked path.
        points = wave_points(c, h, p, n)
        lines = " ".join("line {:.1f},{:.1f} {:.1f},{:.1f}".format(x0, y0, x1, y1)
                         for (x0, y0), (x1, y1) in zip(points, points[1:]))
        command += ["-fill", "none", "-stroke", colour, "-draw", "stroke-linecap round stroke-opacity {} {}".format(opacity, lines)]
    command += ["-stroke", "none", "-fill", "#ffd27f", "-draw", "circle 204,208 214,208", target]
    subprocess.run(command, check=True)


if __name__ == "__main__":
    with open(os.path.join(HERE, "tarnowick.svg"), "w") as out:
        out.write(svg())
    png(os.path.join(HERE, "tarnowick-256.png"))
