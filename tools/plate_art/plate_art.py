#!/usr/bin/env python3
"""Draws a plug-in's name plate: the picture at the left end of its editor's bottom bar, 22 pixels
high, the plug-in's name in the skin's text colour on a brushed plate of the skin's tones.

    plate_art.py NAME OUT.bmp [SKIN]

The output is a 24-bit BMP, byte-identical on every host (integer arithmetic only). Nothing is
committed: add_effect_plugin (cmake/EffectPlugin.cmake) runs this at build time with the name from
the plug-in's descriptor and puts the plate into the module's resources under the descriptor's
name-plate bitmap id.
"""

import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "ctrl_art"))
from raster import SKINS, Image, bmp_bytes, mix  # noqa: E402

HEIGHT = 22
BLACK = (0, 0, 0)

# Proportional 9-row font: rows 0-6 above the baseline, 7-8 the descenders ('#' lit).
GLYPHS = {
    "A": [".###.", "#...#", "#...#", "#####", "#...#", "#...#", "#...#", ".....", "....."],
    "B": ["####.", "#...#", "#...#", "####.", "#...#", "#...#", "####.", ".....", "....."],
    "C": [".###.", "#...#", "#....", "#....", "#....", "#...#", ".###.", ".....", "....."],
    "D": ["####.", "#...#", "#...#", "#...#", "#...#", "#...#", "####.", ".....", "....."],
    "E": ["#####", "#....", "#....", "####.", "#....", "#....", "#####", ".....", "....."],
    "F": ["#####", "#....", "#....", "####.", "#....", "#....", "#....", ".....", "....."],
    "G": [".###.", "#...#", "#....", "#.###", "#...#", "#...#", ".####", ".....", "....."],
    "M": ["#...#", "##.##", "#.#.#", "#.#.#", "#...#", "#...#", "#...#", ".....", "....."],
    "P": ["####.", "#...#", "#...#", "####.", "#....", "#....", "#....", ".....", "....."],
    "Q": [".###.", "#...#", "#...#", "#...#", "#.#.#", "#..#.", ".##.#", ".....", "....."],
    "R": ["####.", "#...#", "#...#", "####.", "#.#..", "#..#.", "#...#", ".....", "....."],
    "S": [".####", "#....", "#....", ".###.", "....#", "....#", "####.", ".....", "....."],
    "T": ["#####", "..#..", "..#..", "..#..", "..#..", "..#..", "..#..", ".....", "....."],
    "V": ["#...#", "#...#", "#...#", "#...#", "#...#", ".#.#.", "..#..", ".....", "....."],
    "Z": ["#####", "....#", "...#.", "..#..", ".#...", "#....", "#####", ".....", "....."],
    "a": [".....", ".....", ".###.", "....#", ".####", "#...#", ".####", ".....", "....."],
    "b": ["#....", "#....", "####.", "#...#", "#...#", "#...#", "####.", ".....", "....."],
    "c": [".....", ".....", ".####", "#....", "#....", "#....", ".####", ".....", "....."],
    "d": ["....#", "....#", ".####", "#...#", "#...#", "#...#", ".####", ".....", "....."],
    "e": [".....", ".....", ".###.", "#...#", "#####", "#....", ".####", ".....", "....."],
    "g": [".....", ".....", ".####", "#...#", "#...#", "#...#", ".####", "....#", ".###."],
    "h": ["#....", "#....", "####.", "#...#", "#...#", "#...#", "#...#", ".....", "....."],
    "i": ["#", ".", "#", "#", "#", "#", "#", ".", "."],
    "l": ["##.", ".#.", ".#.", ".#.", ".#.", ".#.", "###", "...", "..."],
    "m": [".......", ".......", "###.##.", "#..#..#", "#..#..#", "#..#..#", "#..#..#", ".......", "......."],
    "n": [".....", ".....", "####.", "#...#", "#...#", "#...#", "#...#", ".....", "....."],
    "o": [".....", ".....", ".###.", "#...#", "#...#", "#...#", ".###.", ".....", "....."],
    "p": [".....", ".....", "####.", "#...#", "#...#", "#...#", "####.", "#....", "#...."],
    "r": ["....", "....", "#.##", "##..", "#...", "#...", "#...", "....", "...."],
    "s": [".....", ".....", ".####", "#....", ".###.", "....#", "####.", ".....", "....."],
    "t": [".#..", ".#..", "####", ".#..", ".#..", ".#..", "..##", "....", "...."],
    "u": [".....", ".....", "#...#", "#...#", "#...#", "#...#", ".####", ".....", "....."],
    "v": [".....", ".....", "#...#", "#...#", "#...#", ".#.#.", "..#..", ".....", "....."],
    "y": [".....", ".....", "#...#", "#...#", "#...#", "#...#", ".####", "....#", ".###."],
}


def text_width(text):
    return sum(len(GLYPHS[ch][0]) + 1 for ch in text) - 1


def draw_text(img, text, x0, y0, c):
    x = x0
    for ch in text:
        rows = GLYPHS[ch]
        img.mask(rows, x, y0, c)
        x += len(rows[0]) + 1


def plate(name, skin):
    width = text_width(name) + 24
    img = Image(width, HEIGHT)
    # A plate of the bar's tones, lit from the top, with fine horizontal brushing.
    for y in range(HEIGHT):
        t = y / (HEIGHT - 1)
        c = mix(mix(skin["light"], skin["dark"], 0.35), skin["dark"], t)
        if y % 2 == 1:
            c = mix(c, BLACK, 0.12)
        img.hline(0, width, y, c)
    img.hline(0, width, 0, skin["light"])
    img.vline(0, 0, HEIGHT, skin["light"])
    img.hline(0, width, HEIGHT - 1, BLACK)
    img.vline(width - 1, 0, HEIGHT, BLACK)
    img.hline(1, width - 1, HEIGHT - 2, skin["dark"])
    img.vline(width - 2, 1, HEIGHT - 1, skin["dark"])
    # Two rivets.
    for x in (5, width - 7):
        img.rect(x, 9, x + 3, 12, skin["dark"])
        img.set(x, 9, skin["light"])
    x0 = (width - text_width(name)) // 2
    y0 = 6
    draw_text(img, name, x0 + 1, y0 + 1, skin["shadow"])
    draw_text(img, name, x0, y0, skin["text"])
    return img


def main(argv):
    if len(argv) not in (3, 4):
        sys.stderr.write(__doc__)
        return 2
    name, out = argv[1], argv[2]
    skin = SKINS[int(argv[3]) if len(argv) == 4 else 0]
    missing = sorted(set(ch for ch in name if ch not in GLYPHS))
    if missing:
        sys.stderr.write("plate_art.py: no glyph for %s\n" % " ".join(missing))
        return 1
    data = bmp_bytes(plate(name, skin))
    with open(out, "wb") as f:
        f.write(data)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
