#!/usr/bin/env python3
"""Draws every picture and cursor of the control library from its skin colour table and simple
geometry, and writes a resource script that names them.

    ctrl_art.py OUT_DIR

writes OUT_DIR/<id>.bmp, OUT_DIR/<id>.cur and OUT_DIR/ctrl_art.rc. The output depends on nothing
but this folder's sources, so it is byte-identical on every run.
"""

import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from raster import FONT3X5, SKINS, Image, bmp_bytes, cur_bytes, mix, scale  # noqa: E402

BLACK = (0, 0, 0)
WHITE = (255, 255, 255)

# --- glyphs of the bar buttons ('#' lit) ---------------------------------------------------------

UNDO = [
    "...#........",
    "..##........",
    ".########...",
    "##########..",
    ".##......##.",
    "..#.......##",
    "..........##",
    ".........##.",
    "......####..",
    "......###...",
]
REDO = [row[::-1] for row in UNDO]
FOLDER = [
    ".####.........",
    "#....#........",
    "#.....#######.",
    "#............#",
    "#..##########.#",
    "#.#..........#",
    "#.#.........#.",
    "##.........#..",
    "##........#...",
    "###########...",
]
DISK = [
    "###########.",
    "#..#####..##",
    "#..#####..##",
    "#..#####..##",
    "#.........##",
    "#..........#",
    "#.########.#",
    "#.#......#.#",
    "#.#......#.#",
    "#.#......#.#",
    "#.########.#",
    "############",
]
ARROW_RIGHT = [
    "........#....",
    "........##...",
    "############.",
    "#############",
    "############.",
    "........##...",
    "........#....",
]
ARROW_LEFT = [row[::-1] for row in ARROW_RIGHT]
SPIN_UP = [".......", "...#...", "..###..", ".#####.", "#######", ".......", "......."]
SPIN_DOWN = SPIN_UP[::-1]


def glyph_size(rows):
    return max(len(r) for r in rows), len(rows)


# --- skin pictures -------------------------------------------------------------------------------


def tone(skin, t):
    """Colour between the skin's dark (0) and light (1) colour."""
    return mix(skin["dark"], skin["light"], t)


def pattern(base, accent, lit):
    img = Image(8, 8, base)
    for y in range(8):
        for x in range(8):
            if lit(x, y):
                img.set(x, y, accent)
    return img


def button_cell(img, x0, w, h, skin, down):
    """A bar button's face and bevel in the cell (x0, 0, x0+w, h)."""
    if down:
        img.vgradient(x0, 0, x0 + w, h, tone(skin, 0.20), tone(skin, 0.45))
        img.hline(x0, x0 + w, 0, BLACK)
        img.vline(x0, 0, h, BLACK)
        img.hline(x0 + 1, x0 + w - 1, 1, skin["dark"])
        img.vline(x0 + 1, 1, h - 1, skin["dark"])
        img.hline(x0 + 1, x0 + w, h - 1, skin["light"])
        img.vline(x0 + w - 1, 1, h, skin["light"])
    else:
        img.vgradient(x0, 0, x0 + w, h, tone(skin, 0.70), tone(skin, 0.35))
        img.hline(x0, x0 + w, 0, skin["light"])
        img.vline(x0, 0, h, skin["light"])
        img.hline(x0, x0 + w, h - 1, BLACK)
        img.vline(x0 + w - 1, 0, h, BLACK)
        img.hline(x0 + 1, x0 + w - 1, h - 2, skin["dark"])
        img.vline(x0 + w - 2, 1, h - 1, skin["dark"])


def button_glyph(img, x0, w, h, skin, down, rows=None, text=None, s=1):
    if text is not None:
        gw, gh = img.text_width(text, s=s), 7 * s
    else:
        gw, gh = glyph_size(rows)
    gx = x0 + (w - gw) // 2 + (1 if down else 0)
    gy = (h - gh) // 2 + (1 if down else 0)
    colour = mix(skin["text"], WHITE, 0.35) if down else skin["text"]
    if text is not None:
        img.text_shadowed(text, gx, gy, colour, skin["shadow"], s=s)
    else:
        img.mask(rows, gx + 1, gy + 1, skin["shadow"])
        img.mask(rows, gx, gy, colour)


def two_state_button(skin, rows=None, text=None, s=1, cell=24):
    img = Image(cell * 2, 22)
    for i, down in enumerate((False, True)):
        button_cell(img, cell * i, cell, 22, skin, down)
        button_glyph(img, cell * i, cell, 22, skin, down, rows, text, s)
    return img


def copy_button(skin):
    # Cells: B current (copy B onto A: arrow left) up, pressed; A current (arrow right) up, pressed.
    img = Image(96, 22)
    for i, (rows, down) in enumerate(((ARROW_LEFT, False), (ARROW_LEFT, True), (ARROW_RIGHT, False),
                                      (ARROW_RIGHT, True))):
        button_cell(img, 24 * i, 24, 22, skin, down)
        button_glyph(img, 24 * i, 24, 22, skin, down, rows)
    return img


def bar_tile(skin):
    img = Image(32, 22)
    img.vgradient(0, 0, 32, 22, tone(skin, 0.55), tone(skin, 0.15))
    img.hline(0, 32, 0, skin["light"])
    img.hline(0, 32, 21, BLACK)
    img.vline(0, 1, 21, tone(skin, 0.65))
    img.vline(31, 1, 21, skin["dark"])
    return img


def end_cap(skin):
    img = Image(5, 22)
    for x, c in enumerate((skin["light"], tone(skin, 0.6), tone(skin, 0.4), skin["dark"], BLACK)):
        img.vline(x, 0, 22, c)
    img.hline(0, 4, 0, skin["light"])
    img.hline(0, 5, 21, BLACK)
    return img


def skin_pictures(s, skin):
    base = 2000 + 100 * s
    bg = tone(skin, 0.42)
    panel = tone(skin, 0.14)
    face = tone(skin, 0.55)
    selected = tone(skin, 0.85)
    pics = {
        base + 0: pattern(bg, scale(bg, 1.25), lambda x, y: (x + 2 * y) % 4 == 0),
        base + 1: pattern(panel, scale(panel, 1.35), lambda x, y: (x + y) % 4 == 0 and y % 2 == 0),
        base + 2: pattern(selected, scale(selected, 0.9), lambda x, y: y % 2 == 1),
        base + 3: pattern(face, scale(face, 0.88), lambda x, y: y % 2 == 1),
        base + 4: bar_tile(skin),
        base + 5: two_state_button(skin, text="SETTINGS", cell=99),
        base + 6: end_cap(skin),
        base + 7: two_state_button(skin, text="A", s=2),
        base + 8: two_state_button(skin, text="B", s=2),
        base + 9: two_state_button(skin, rows=UNDO),
        base + 10: two_state_button(skin, rows=REDO),
        base + 11: two_state_button(skin, rows=FOLDER),
        base + 12: two_state_button(skin, rows=DISK),
        base + 13: two_state_button(skin, text="?", s=2),
        # The slot-copy picture of every skin (the library falls back to skin 0's if one is absent).
        base + 14: copy_button(skin),
    }
    return pics


# --- shared pictures -----------------------------------------------------------------------------


def side_strip():
    img = Image(31, 284)
    for x in range(31):
        u = 2 * x + 1  # 1 .. 61, centre 31
        v = 4 * u * (62 - u) / (62 * 62)  # 0 at the edges, 1 in the middle
        img.vline(x, 0, 284, mix((40, 40, 46), (176, 176, 186), v))
    img.vline(0, 0, 284, (20, 20, 24))
    img.vline(30, 0, 284, (12, 12, 14))
    for cy in (14, 270):
        img.disc(31, 2 * cy + 1, 11, (60, 60, 66))
        img.disc(31, 2 * cy + 1, 9, (150, 150, 160))
        img.hline(12, 19, cy, (50, 50, 56))
    return img


def value_box_pattern():
    return pattern((208, 204, 188), (194, 190, 174), lambda x, y: (x + 3 * y) % 5 == 0)


def knob(width, dim, seam_left=False, seam_right=False):
    img = Image(width, 32)
    top, bottom = ((150, 150, 154), (70, 70, 74)) if dim else ((232, 232, 236), (96, 96, 102))
    img.vgradient(0, 0, width, 32, top, bottom)
    rib = scale(bottom, 0.7)
    for y in range(4, 29, 4):
        if y != 16:
            img.hline(2, width - 2, y, rib)
    img.hline(1, width - 1, 15, (40, 40, 40))
    img.hline(1, width - 1, 16, (120, 120, 120) if dim else WHITE)
    img.bevel(0, 0, width, 32, mix(top, WHITE, 0.5), (30, 30, 34))
    if seam_left:
        img.vline(0, 0, 32, (30, 30, 34))
    if seam_right:
        img.vline(width - 1, 0, 32, (30, 30, 34))
    return img


def spin_arrow(rows):
    img = Image(7, 7, WHITE)
    img.mask(rows, 0, 0, BLACK)
    return img


def plot_pattern():
    return pattern((18, 22, 28), (30, 36, 44), lambda x, y: (x % 4 == 0 and y % 4 == 0))


def plot_shadow(kind):
    base = plot_pattern()
    img = Image(8, 8)
    for y in range(8):
        for x in range(8):
            d = {"corner": min(x, y), "top": y, "left": x}[kind]
            img.set(x, y, scale(base.get(x, y), 0.3 + 0.7 * d / 8))
    return img


def info_picture():
    img = Image(245, 109)
    img.vgradient(0, 0, 245, 109, (10, 24, 64), (0, 0, 8))
    # One period of a wave across the picture (Bhaskara's sine approximation keeps it exact).
    for x in range(245):
        p = (x * 360 / 244) % 360
        q = p if p <= 180 else p - 180
        s = 4 * q * (180 - q) / (40500 - q * (180 - q))
        if p > 180:
            s = -s
        y = int(86 - 14 * s + 0.5)
        img.rect(x, y, x + 1, y + 2, (0, 160, 200))
    img.text_shadowed("PERNITODE", (245 - img.text_width("PERNITODE", s=3)) // 2, 16, (0, 255, 255),
                      (0, 90, 110), s=3)
    img.text_shadowed("ZEPHCTRL", (245 - img.text_width("ZEPHCTRL", s=2)) // 2, 48, (255, 255, 255),
                      (60, 60, 90), s=2)
    img.bevel(0, 0, 245, 109, (90, 120, 220), (0, 0, 0))
    return img


SEGMENTS = {  # seven segments a b c d e f g
    0: "abcdef", 1: "bc", 2: "abged", 3: "abgcd", 4: "fgbc",
    5: "afgcd", 6: "afgedc", 7: "abc", 8: "abcdefg", 9: "abcdfg",
}


def digit_strip(lit):
    img = Image(110, 19)
    unlit = scale(lit, 0.16)
    boxes = {
        "a": (3, 1, 8, 3), "b": (8, 2, 10, 9), "c": (8, 10, 10, 17), "d": (3, 16, 8, 18),
        "e": (1, 10, 3, 17), "f": (1, 2, 3, 9), "g": (3, 8, 8, 10),
    }
    for n in range(10):
        for seg, (x0, y0, x1, y1) in boxes.items():
            img.rect(11 * n + x0, y0, 11 * n + x1, y1, lit if seg in SEGMENTS[n] else unlit)
    return img


BODY = (40, 40, 44)


def small_label(img, text, x, y, c):
    for i, ch in enumerate(text):
        img.mask(FONT3X5[ch], x + 4 * i, y, c)


def vu_background():
    img = Image(56, 207, BODY)
    img.bevel(0, 0, 56, 207, (90, 90, 96), (16, 16, 18))
    for x0 in (3, 35):
        img.rect(x0, 3, x0 + 17, 185, BLACK)
    for i, d in enumerate(range(10, -60, -10)):
        y = 34 - 3 * d
        c = (255, 80, 60) if d > 0 else (200, 200, 200)
        img.hline(21, 24, y, c)
        img.hline(31, 34, y, c)
        if -50 <= d:
            label = str(abs(d))
            small_label(img, label, 28 - (4 * len(label) - 1) // 2, y - 6 if y > 8 else y + 2, c)
    for d in range(5, -50, -10):
        y = 34 - 3 * d
        img.set(21, y, (140, 140, 140))
        img.set(33, y, (140, 140, 140))
    img.rect(3, 185, 53, 206, BLACK)
    small_label(img, "dB", 39, 193, (160, 160, 160))
    return img


def vu_over():
    img = Image(56, 23, BODY)
    img.rect(3, 1, 53, 22, (200, 0, 0))
    img.bevel(3, 1, 53, 22, (255, 90, 90), (90, 0, 0))
    img.text_shadowed("OVER", (56 - img.text_width("OVER")) // 2, 8, WHITE, (90, 0, 0))
    return img


def segmented_bar(width, height, colour_of_row):
    img = Image(width, height)
    for y in range(height):
        c = colour_of_row(y)
        if y % 3 == 2:
            c = scale(c, 0.45)
        img.hline(0, width, y, c)
        img.set(0, y, scale(c, 0.7))
        img.set(width - 1, y, scale(c, 0.6))
    return img


def vu_bar():
    def colour(row):
        if row < 30:  # above 0 dB
            return (255, 40, 30)
        if row < 48:  # 0 .. -6 dB
            return (255, 220, 0)
        return (40, 230, 60)
    return segmented_bar(15, 180, colour)


def meter_background():
    img = Image(40, 231, BODY)
    img.bevel(0, 0, 40, 231, (90, 90, 96), (16, 16, 18))
    img.rect(3, 3, 20, 215, BLACK)
    for k in range(8):
        y = 4 + 30 * k
        img.hline(21, 25, y, (200, 200, 200))
        label = str(10 * k)
        small_label(img, label, 27, max(2, min(y - 2, 224)), (200, 200, 200))
    small_label(img, "dB", 13, 220, (160, 160, 160))
    return img


def meter_bar():
    return segmented_bar(15, 210, lambda row: mix((255, 200, 0), (255, 70, 0), row / 209))


def led_strip():
    img = Image(105, 15, BLACK)
    img.rect(0, 0, 15, 15, WHITE)
    img.disc(15, 15, 13, BLACK)
    colours = [((84, 76, 0), (255, 236, 40)), ((0, 76, 0), (70, 255, 70)), ((84, 0, 0), (255, 50, 40))]
    for i, (off, on) in enumerate(colours):
        for j, c in enumerate((off, on)):
            cell = Image(15, 15, BLACK)
            cell.disc(15, 15, 13, scale(c, 0.75))
            cell.disc(15, 15, 11, c)
            cell.disc(11, 11, 4, mix(c, WHITE, 0.6 if j else 0.2))
            img.blit(cell, 15 + 30 * i + 15 * j, 0)
    return img


# --- cursors -------------------------------------------------------------------------------------


def cursor_shape(polygons):
    """Interior white, a one-pixel black outline around it, everything else transparent."""
    img = Image(32, 32, BLACK)
    for poly in polygons:
        img.polygon(poly, WHITE)
    inside = [[img.get(x, y) == WHITE for x in range(32)] for y in range(32)]
    rows = []
    for y in range(32):
        row = ""
        for x in range(32):
            if inside[y][x]:
                row += "o"
            elif any(0 <= y + j < 32 and 0 <= x + i < 32 and inside[y + j][x + i]
                     for j in (-1, 0, 1) for i in (-1, 0, 1)):
                row += "X"
            else:
                row += "."
        rows.append(row)
    return rows


def vertical_double_arrow():
    return [
        [(15.5, 1), (22, 8), (9, 8)],
        [(14, 8), (17, 8), (17, 24), (14, 24)],
        [(9, 24), (22, 24), (15.5, 31)],
    ]


def cursors():
    move = [
        [(15.5, 1), (21, 6), (10, 6)], [(15.5, 30), (21, 25), (10, 25)],
        [(1, 15.5), (6, 10), (6, 21)], [(30, 15.5), (25, 10), (25, 21)],
        [(14, 6), (17, 6), (17, 25), (14, 25)], [(6, 14), (25, 14), (25, 17), (6, 17)],
    ]
    grab = vertical_double_arrow() + [[(8, 13), (23, 13), (23, 18), (8, 18)]]
    return {
        1000: cursor_shape(move),
        1001: cursor_shape(vertical_double_arrow()),
        1002: cursor_shape(grab),
    }


# --- output --------------------------------------------------------------------------------------


def pictures():
    pics = {
        139: side_strip(),
        140: value_box_pattern(),
        1200: knob(23, False),
        1201: knob(23, True),
        1202: knob(14, False, seam_left=True),
        1203: knob(14, True, seam_left=True),
        1204: knob(14, False, seam_right=True),
        1205: knob(14, True, seam_right=True),
        1206: spin_arrow(SPIN_UP),
        1207: spin_arrow(SPIN_DOWN),
        1209: plot_pattern(),
        1210: plot_shadow("corner"),
        1211: plot_shadow("top"),
        1212: plot_shadow("left"),
        1213: info_picture(),
        189: digit_strip((255, 70, 30)),
        193: digit_strip((255, 70, 30)),
        190: vu_background(),
        192: vu_over(),
        194: vu_bar(),
        195: meter_background(),
        196: meter_bar(),
        197: led_strip(),
    }
    for s, skin in enumerate(SKINS):
        pics.update(skin_pictures(s, skin))
    return pics


def write_if_changed(path, data):
    if os.path.exists(path):
        with open(path, "rb") as f:
            if f.read() == data:
                return
    with open(path, "wb") as f:
        f.write(data)


def main():
    if len(sys.argv) != 2:
        sys.exit("usage: ctrl_art.py OUT_DIR")
    out = os.path.abspath(sys.argv[1])
    os.makedirs(out, exist_ok=True)
    lines = ["// Generated by tools/ctrl_art/ctrl_art.py: the control library's pictures and cursors.\n"]
    for rid, img in sorted(pictures().items()):
        name = "%d.bmp" % rid
        write_if_changed(os.path.join(out, name), bmp_bytes(img))
        lines.append('%d BITMAP "%s/%s"\n' % (rid, out, name))
    for rid, shape in sorted(cursors().items()):
        name = "%d.cur" % rid
        write_if_changed(os.path.join(out, name), cur_bytes(32, 32, (15, 15), shape))
        lines.append('%d CURSOR "%s/%s"\n' % (rid, out, name))
    # Always rewritten: it is the build's stamp of this run.
    with open(os.path.join(out, "ctrl_art.rc"), "wb") as f:
        f.write("".join(lines).encode("ascii"))


if __name__ == "__main__":
    main()
