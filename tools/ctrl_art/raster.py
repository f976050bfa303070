"""A tiny deterministic raster kit for the control library's pictures: RGB images, rectangles,
lines, bevels, gradients, discs, polygons, pixel-font text, and BMP / CUR writers.

Coordinates follow GDI: x to the right, y downwards, rectangles exclude their right and bottom
edges. Everything is integer arithmetic or rounds explicitly, so the output is byte-identical on
every host.
"""

import struct

# The skins' colours, light, dark, text and shadow, by skin index (the control library's own table
# must match).
SKINS = [
    {"light": (64, 96, 255), "dark": (0, 0, 96), "text": (0, 255, 255), "shadow": (0, 128, 128)},
    {"light": (255, 64, 64), "dark": (96, 0, 0), "text": (255, 185, 70), "shadow": (128, 92, 35)},
    {"light": (128, 128, 128), "dark": (0, 0, 0), "text": (255, 255, 0), "shadow": (128, 128, 0)},
    {"light": (0, 224, 0), "dark": (0, 96, 0), "text": (203, 255, 129), "shadow": (80, 111, 5)},
]

# 5x7 pixel font, one string of five columns' rows per character ('#' lit).
FONT5X7 = {
    "A": [".###.", "#...#", "#...#", "#####", "#...#", "#...#", "#...#"],
    "B": ["####.", "#...#", "#...#", "####.", "#...#", "#...#", "####."],
    "C": [".###.", "#...#", "#....", "#....", "#....", "#...#", ".###."],
    "D": ["####.", "#...#", "#...#", "#...#", "#...#", "#...#", "####."],
    "E": ["#####", "#....", "#....", "####.", "#....", "#....", "#####"],
    "F": ["#####", "#....", "#....", "####.", "#....", "#....", "#...."],
    "G": [".###.", "#...#", "#....", "#.###", "#...#", "#...#", ".####"],
    "H": ["#...#", "#...#", "#...#", "#####", "#...#", "#...#", "#...#"],
    "I": [".###.", "..#..", "..#..", "..#..", "..#..", "..#..", ".###."],
    "L": ["#....", "#....", "#....", "#....", "#....", "#....", "#####"],
    "N": ["#...#", "##..#", "#.#.#", "#..##", "#...#", "#...#", "#...#"],
    "O": [".###.", "#...#", "#...#", "#...#", "#...#", "#...#", ".###."],
    "P": ["####.", "#...#", "#...#", "####.", "#....", "#....", "#...."],
    "R": ["####.", "#...#", "#...#", "####.", "#.#..", "#..#.", "#...#"],
    "S": [".####", "#....", "#....", ".###.", "....#", "....#", "####."],
    "T": ["#####", "..#..", "..#..", "..#..", "..#..", "..#..", "..#.."],
    "U": ["#...#", "#...#", "#...#", "#...#", "#...#", "#...#", ".###."],
    "V": ["#...#", "#...#", "#...#", "#...#", "#...#", ".#.#.", "..#.."],
    "Z": ["#####", "....#", "...#.", "..#..", ".#...", "#....", "#####"],
    "?": [".###.", "#...#", "....#", "...#.", "..#..", ".....", "..#.."],
    "/": ["....#", "....#", "...#.", "..#..", ".#...", "#....", "#...."],
    " ": [".....", ".....", ".....", ".....", ".....", ".....", "....."],
}

# 3x5 digits for scale labels.
FONT3X5 = {
    "0": ["###", "#.#", "#.#", "#.#", "###"],
    "1": [".#.", "##.", ".#.", ".#.", "###"],
    "2": ["###", "..#", "###", "#..", "###"],
    "3": ["###", "..#", ".##", "..#", "###"],
    "4": ["#.#", "#.#", "###", "..#", "..#"],
    "5": ["###", "#..", "###", "..#", "###"],
    "6": ["###", "#..", "###", "#.#", "###"],
    "7": ["###", "..#", "..#", ".#.", ".#."],
    "8": ["###", "#.#", "###", "#.#", "###"],
    "9": ["###", "#.#", "###", "..#", "###"],
    "-": ["...", "...", "###", "...", "..."],
    "+": ["...", ".#.", "###", ".#.", "..."],
    "d": ["..#", "..#", "###", "#.#", "###"],
    "B": ["##.", "#.#", "##.", "#.#", "##."],
}


def mix(a, b, t):
    """Colour between a (t = 0) and b (t = 1), rounded half up."""
    return tuple(int(a[i] + (b[i] - a[i]) * t + 0.5) for i in range(3))


def scale(c, f):
    return tuple(max(0, min(255, int(v * f + 0.5))) for v in c)


class Image:
    def __init__(self, width, height, fill=(0, 0, 0)):
        self.width = width
        self.height = height
        self.px = [[fill] * width for _ in range(height)]

    def set(self, x, y, c):
        if 0 <= x < self.width and 0 <= y < self.height:
            self.px[y][x] = c

    def get(self, x, y):
        return self.px[y][x]

    def rect(self, x0, y0, x1, y1, c):
        for y in range(max(0, y0), min(self.height, y1)):
            row = self.px[y]
            for x in range(max(0, x0), min(self.width, x1)):
                row[x] = c

    def hline(self, x0, x1, y, c):
        self.rect(x0, y, x1, y + 1, c)

    def vline(self, x, y0, y1, c):
        self.rect(x, y0, x + 1, y1, c)

    def bevel(self, x0, y0, x1, y1, light, dark, sunken=False):
        """One-pixel bevel inside the rectangle: light top/left and dark bottom/right (swapped
        when sunken)."""
        tl, br = (dark, light) if sunken else (light, dark)
        self.hline(x0, x1, y0, tl)
        self.vline(x0, y0, y1, tl)
        self.hline(x0, x1, y1 - 1, br)
        self.vline(x1 - 1, y0, y1, br)
        self.set(x1 - 1, y0, br if sunken else tl)
        self.set(x0, y1 - 1, tl if sunken else br)

    def vgradient(self, x0, y0, x1, y1, top, bottom):
        h = max(1, y1 - y0 - 1)
        for y in range(y0, y1):
            self.hline(x0, x1, y, mix(top, bottom, (y - y0) / h))

    def hgradient(self, x0, y0, x1, y1, left, right):
        w = max(1, x1 - x0 - 1)
        for x in range(x0, x1):
            self.vline(x, y0, y1, mix(left, right, (x - x0) / w))

    def disc(self, cx2, cy2, r2, c):
        """Filled disc; centre and radius in half pixels so even sizes centre exactly."""
        for y in range(self.height):
            for x in range(self.width):
                dx = 2 * x + 1 - cx2
                dy = 2 * y + 1 - cy2
                if dx * dx + dy * dy <= r2 * r2:
                    self.px[y][x] = c

    def polygon(self, points, c):
        """Even-odd fill of a polygon at pixel centres."""
        n = len(points)
        for y in range(self.height):
            yc = y + 0.5
            xs = []
            for i in range(n):
                (xa, ya), (xb, yb) = points[i], points[(i + 1) % n]
                if (ya <= yc < yb) or (yb <= yc < ya):
                    xs.append(xa + (yc - ya) * (xb - xa) / (yb - ya))
            xs.sort()
            for k in range(0, len(xs) - 1, 2):
                for x in range(self.width):
                    if xs[k] <= x + 0.5 < xs[k + 1]:
                        self.px[y][x] = c

    def mask(self, rows, x0, y0, c, s=1):
        """Draws an ASCII-art mask ('#' lit) with its top-left at (x0, y0), scaled by s."""
        for j, row in enumerate(rows):
            for i, ch in enumerate(row):
                if ch == "#":
                    self.rect(x0 + i * s, y0 + j * s, x0 + (i + 1) * s, y0 + (j + 1) * s, c)

    def blit(self, src, x0, y0):
        for y in range(src.height):
            for x in range(src.width):
                self.set(x0 + x, y0 + y, src.px[y][x])

    def text_width(self, text, font=FONT5X7, s=1):
        cw = len(next(iter(font.values()))[0])
        return len(text) * (cw + 1) * s - s if text else 0

    def text(self, text, x0, y0, c, font=FONT5X7, s=1):
        cw = len(next(iter(font.values()))[0])
        x = x0
        for ch in text:
            self.mask(font[ch], x, y0, c, s)
            x += (cw + 1) * s

    def text_shadowed(self, text, x0, y0, c, shadow, font=FONT5X7, s=1):
        self.text(text, x0 + 1, y0 + 1, shadow, font, s)
        self.text(text, x0, y0, c, font, s)


def bmp_bytes(img):
    """24-bit bottom-up BMP file."""
    stride = (img.width * 3 + 3) & ~3
    data = bytearray()
    for y in range(img.height - 1, -1, -1):
        row = bytearray()
        for r, g, b in img.px[y]:
            row += bytes((b, g, r))
        row += b"\0" * (stride - len(row))
        data += row
    header = struct.pack("<2sIHHI", b"BM", 14 + 40 + len(data), 0, 0, 54)
    info = struct.pack("<IiiHHIIiiII", 40, img.width, img.height, 1, 24, 0, len(data), 2835, 2835, 0, 0)
    return header + info + bytes(data)


def cur_bytes(width, height, hotspot, shape):
    """Monochrome cursor file. shape[y][x] is 'X' black, 'o' white, anything else transparent."""
    def plane(lit):
        stride = ((width + 31) // 32) * 4
        out = bytearray()
        for y in range(height - 1, -1, -1):
            row = bytearray(stride)
            for x in range(width):
                if lit(shape[y][x]):
                    row[x // 8] |= 0x80 >> (x % 8)
            out += row
        return out

    xor = plane(lambda ch: ch == "o")
    and_ = plane(lambda ch: ch not in "Xo")
    info = struct.pack("<IiiHHIIiiII", 40, width, height * 2, 1, 1, 0, len(xor) + len(and_), 0, 0, 2, 0)
    palette = bytes((0, 0, 0, 0, 255, 255, 255, 0))
    image = info + palette + bytes(xor) + bytes(and_)
    directory = struct.pack("<HHH", 0, 2, 1)
    entry = struct.pack("<BBBBHHII", width, height, 2, 0, hotspot[0], hotspot[1], len(image), 6 + 16)
    return directory + entry + image
