#!/usr/bin/env python3
"""Draws the setup wizard's art: the picture panel beside the pages, the welcome logo and the
program icon. Deterministic, standard library only.

usage: make_setup_art.py OUTPUT_FOLDER
writes setup_picture.bmp (169 x 301), setup_logo.bmp (200 x 60), setup.ico (32 x 32)
"""
import math
import os
import struct
import sys

# 5 x 7 glyphs of the logo's lettering, rows top to bottom, "#" set.
GLYPHS = {
    "Z": ["#####", "....#", "...#.", "..#..", ".#...", "#....", "#####"],
    "E": ["#####", "#....", "#....", "####.", "#....", "#....", "#####"],
    "P": ["####.", "#...#", "#...#", "####.", "#....", "#....", "#...."],
    "H": ["#...#", "#...#", "#...#", "#####", "#...#", "#...#", "#...#"],
    "L": ["#....", "#....", "#....", "#....", "#....", "#....", "#####"],
    "I": ["#####", "..#..", "..#..", "..#..", "..#..", "..#..", "#####"],
    "N": ["#...#", "##..#", "#.#.#", "#.#.#", "#..##", "#...#", "#...#"],
    "-": [".....", ".....", ".....", "####.", ".....", ".....", "....."],
    " ": [".....", ".....", ".....", ".....", ".....", ".....", "....."],
}


def clamp(v):
    return max(0, min(255, int(round(v))))


def mix(a, b, t):
    return tuple(a[i] + (b[i] - a[i]) * t for i in range(3))


class Canvas:
    def __init__(self, width, height, colour=(0, 0, 0)):
        self.width = width
        self.height = height
        self.px = [[tuple(colour) for _ in range(width)] for _ in range(height)]

    def blend(self, x, y, colour, alpha):
        if 0 <= x < self.width and 0 <= y < self.height and alpha > 0:
            self.px[y][x] = mix(self.px[y][x], colour, min(1.0, alpha))

    def line_plot(self, f, colour, thickness, alpha=1.0):
        """Draws y = f(x), `thickness` pixels wide: each column covers the curve's span over
        that column, with soft edges, so steep parts stay unbroken."""
        for x in range(self.width):
            a, b = f(x - 0.5), f(x + 0.5)
            top = min(a, b) - thickness / 2
            bottom = max(a, b) + thickness / 2
            for y in range(int(math.floor(top)) - 1, int(math.ceil(bottom)) + 2):
                cover = max(0.0, min(y + 1.0, bottom) - max(float(y), top))
                self.blend(x, y, colour, alpha * min(1.0, cover))

    def bmp(self):
        row_bytes = (self.width * 3 + 3) & ~3
        data = bytearray()
        for y in range(self.height - 1, -1, -1):
            row = bytearray()
            for (r, g, b) in self.px[y]:
                row += bytes((clamp(b), clamp(g), clamp(r)))
            row += b"\0" * (row_bytes - len(row))
            data += row
        header = struct.pack("<2sIHHI", b"BM", 54 + len(data), 0, 0, 54)
        info = struct.pack("<IiiHHIIiiII", 40, self.width, self.height, 1, 24, 0, len(data), 2835, 2835, 0, 0)
        return header + info + bytes(data)


NAVY = (12, 24, 52)
TEAL = (18, 112, 128)
AMBER = (255, 176, 64)
PALE = (196, 232, 240)


def picture():
    c = Canvas(169, 301)
    for y in range(c.height):
        for x in range(c.width):
            t = y / (c.height - 1)
            base = mix(NAVY, TEAL, t ** 1.4)
            # a soft light from the upper left
            d = math.hypot(x - 30, y - 40) / 260.0
            c.px[y][x] = mix(base, PALE, max(0.0, 0.22 - d * 0.22))
    # rings spreading from a point low on the panel, like sound from a source
    cx, cy = 84, 250
    for y in range(c.height):
        for x in range(c.width):
            r = math.hypot(x - cx, y - cy)
            ring = 0.5 + 0.5 * math.cos(r / 7.0)
            fade = max(0.0, 1.0 - r / 180.0)
            c.blend(x, y, PALE, 0.10 * ring ** 8 * fade)
    # layered waveforms: a delay's echoes, each quieter and later
    for k in range(6):
        amp = 26 * (0.72 ** k)
        phase = k * 0.9
        y0 = 70 + k * 30
        colour = mix(AMBER, PALE, k / 6.0)

        def wave(x, amp=amp, phase=phase, y0=y0):
            env = math.sin(math.pi * x / 168.0)
            return y0 + amp * env * (math.sin(x / 9.0 + phase) + 0.35 * math.sin(x / 3.7 + 2 * phase))

        c.line_plot(wave, colour, 1.6 if k == 0 else 1.1, 0.95 - 0.1 * k)
    # a meter column on the right edge
    for i in range(16):
        top = 292 - i * 9
        lit = i < 11
        colour = AMBER if i >= 8 else PALE
        for y in range(top - 6, top):
            for x in range(150, 162):
                c.blend(x, y, colour, 0.85 if lit else 0.18)
    return c


def logo():
    c = Canvas(200, 60, (236, 233, 216))
    # the plate fills the picture: no corners that would show a colour other than the page's
    for y in range(60):
        for x in range(200):
            c.px[y][x] = mix(NAVY, TEAL, y / 59.0)
    for x in range(200):
        c.px[0][x] = c.px[59][x] = mix(c.px[0][x], PALE, 0.5)
    for y in range(60):
        c.px[y][0] = c.px[y][199] = mix(c.px[y][0], PALE, 0.5)
    text = "ZEPH-LINE"
    scale = 3
    width = len(text) * 6 * scale - scale
    x0 = (200 - width) // 2
    y0 = 8
    for i, ch in enumerate(text):
        glyph = GLYPHS[ch]
        for gy, row in enumerate(glyph):
            for gx, bit in enumerate(row):
                if bit != "#":
                    continue
                for sy in range(scale):
                    for sx in range(scale):
                        c.blend(x0 + (i * 6 + gx) * scale + sx, y0 + gy * scale + sy, PALE, 1.0)
    # a waveform under the lettering
    c.line_plot(lambda x: 44 + 5 * math.sin(x / 6.0) * math.sin(math.pi * x / 199.0), AMBER, 1.4)
    return c


def icon_bytes():
    size = 32
    c = Canvas(size, size)
    mask_rows = []
    for y in range(size):
        for x in range(size):
            c.px[y][x] = mix(NAVY, TEAL, y / (size - 1))
    c.line_plot(lambda x: 16 + 9 * math.sin(x / 3.2) * math.sin(math.pi * x / 31.0), AMBER, 2.0)
    xor = bytearray()
    for y in range(size - 1, -1, -1):
        for (r, g, b) in c.px[y]:
            xor += bytes((clamp(b), clamp(g), clamp(r), 255))
    and_mask = b"\0" * (4 * size)  # all opaque, rows padded to 32 bits
    info = struct.pack("<IiiHHIIiiII", 40, size, size * 2, 1, 32, 0, len(xor) + len(and_mask), 0, 0, 0, 0)
    image = info + bytes(xor) + and_mask
    header = struct.pack("<HHH", 0, 1, 1)
    entry = struct.pack("<BBBBHHII", size, size, 0, 0, 1, 32, len(image), 6 + 16)
    return header + entry + image


def main():
    out = sys.argv[1] if len(sys.argv) > 1 else "."
    os.makedirs(out, exist_ok=True)
    with open(os.path.join(out, "setup_picture.bmp"), "wb") as f:
        f.write(picture().bmp())
    with open(os.path.join(out, "setup_logo.bmp"), "wb") as f:
        f.write(logo().bmp())
    with open(os.path.join(out, "setup.ico"), "wb") as f:
        f.write(icon_bytes())


if __name__ == "__main__":
    main()
