#!/usr/bin/env python3
# Writes the bundled demo's pictures into games/demo/, all drawn here from
# shapes and gradients, as GIF files (lossless, small, and read by the
# Windows player as well):
#   back.gif     640 x 480  the title's night sky: stars, a moon, two rows of hills
#   title.gif    320 x 120  "HESTREL" in white block letters over a blue-to-violet
#                           gradient; its first row is RGB 20 40 A0
#   star.gif     256 x 64   four pictures of a twinkling star, 64 x 64 each, on
#                           magenta (the colour key, taken from pixel 0, 0)
#   buttons.gif  800 x 96   the two buttons, 200 x 48, one row each (FLASH
#                           orange, SHAKE green), four looks per row: normal,
#                           hover bright, hover soft, pressed; magenta corners
#   sunset.gif   640 x 480  the first scene: the sun setting over the sea
#   hills.gif    640 x 480  the second scene: green hills under a blue sky
# scripts/window-check and the demo's end-to-end test probe these pixels.
#   scripts/tools/demo-pictures.py [OUTDIR]
import math
import struct
import sys

KEY = (255, 0, 255)

FONT = {  # 5 x 7 block letters, one string per row
    "A": [".XXX.", "X...X", "X...X", "XXXXX", "X...X", "X...X", "X...X"],
    "E": ["XXXXX", "X....", "X....", "XXXX.", "X....", "X....", "XXXXX"],
    "F": ["XXXXX", "X....", "X....", "XXXX.", "X....", "X....", "X...."],
    "H": ["X...X", "X...X", "X...X", "XXXXX", "X...X", "X...X", "X...X"],
    "K": ["X...X", "X..X.", "X.X..", "XX...", "X.X..", "X..X.", "X...X"],
    "L": ["X....", "X....", "X....", "X....", "X....", "X....", "XXXXX"],
    "R": ["XXXX.", "X...X", "X...X", "XXXX.", "X.X..", "X..X.", "X...X"],
    "S": [".XXXX", "X....", "X....", ".XXX.", "....X", "....X", "XXXX."],
    "T": ["XXXXX", "..X..", "..X..", "..X..", "..X..", "..X..", "..X.."],
}


class Picture:
    """Rows of RGB triples, drawn into with a few shapes."""

    def __init__(self, w, h, colour=(0, 0, 0)):
        self.w, self.h = w, h
        self.rows = [[colour] * w for _ in range(h)]

    def put(self, x, y, colour):
        if 0 <= x < self.w and 0 <= y < self.h:
            self.rows[y][x] = colour

    def rect(self, x0, y0, x1, y1, colour):
        for y in range(max(0, y0), min(self.h, y1)):
            for x in range(max(0, x0), min(self.w, x1)):
                self.rows[y][x] = colour

    def text(self, text, x0, y0, scale, colour):
        for n, ch in enumerate(text):
            for r, line in enumerate(FONT[ch]):
                for c, bit in enumerate(line):
                    if bit == "X":
                        x = x0 + (n * 6 + c) * scale
                        self.rect(x, y0 + r * scale, x + scale, y0 + (r + 1) * scale, colour)

    def paste(self, other, x0, y0):
        for y in range(other.h):
            self.rows[y0 + y][x0:x0 + other.w] = other.rows[y]


def text_width(text, scale):
    return len(text) * 6 * scale - scale


def mix(a, b, t):
    t = min(1.0, max(0.0, t))
    return tuple(int(round(a[i] + (b[i] - a[i]) * t)) for i in range(3))


def lcg(seed):
    # A small generator of our own, so the pictures are the same everywhere.
    state = seed
    while True:
        state = (state * 1103515245 + 12345) & 0x7FFFFFFF
        yield state >> 8


# ---- The pictures ----

def back():
    p = Picture(640, 480)
    top, low = (10, 14, 44), (62, 40, 104)
    for y in range(480):
        p.rect(0, y, 640, y + 1, mix(top, low, y / 400))
    rnd = lcg(7)
    for _ in range(140):
        x, y = next(rnd) % 640, next(rnd) % 330
        shade = 150 + next(rnd) % 4 * 35
        p.put(x, y, (shade, shade, min(255, shade + 30)))
        if next(rnd) % 5 == 0:  # a few brighter ones, a small cross
            for dx, dy in ((1, 0), (-1, 0), (0, 1), (0, -1)):
                p.put(x + dx, y + dy, (shade - 60, shade - 60, shade - 30))
    # The moon: a pale disc, darker towards its lower right.
    cx, cy, r = 548, 86, 34
    for y in range(cy - r, cy + r + 1):
        for x in range(cx - r, cx + r + 1):
            d = math.hypot(x - cx, y - cy)
            if d <= r:
                step = int(((x - cx) + (y - cy) + r) / (3 * r) * 12) / 12
                p.put(x, y, mix((250, 244, 210), (206, 196, 150), step))
    # Two rows of hills, the far one lighter.
    for y_base, amp, colour, phase in ((396, 26, (36, 30, 78), 0.0), (430, 22, (20, 16, 46), 1.7)):
        for x in range(640):
            h = y_base - amp * (math.sin(x / 97 + phase) + 0.5 * math.sin(x / 41 + 2 * phase))
            p.rect(x, int(h), x + 1, 480, colour)
    return p


def title():
    w, h, scale = 320, 120, 6
    p = Picture(w, h)
    for y in range(h):
        t = y / (h - 1)
        p.rect(0, y, w, y + 1, (int(0x20 + t * 0x70), int(0x40 - t * 0x30), int(0xA0 + t * 0x40)))
    p.text("HESTREL", (w - text_width("HESTREL", scale)) // 2, (h - 7 * scale) // 2, scale, (255, 255, 255))
    return p


def star():
    p = Picture(256, 64, KEY)
    core, glow = (255, 255, 236), (255, 206, 64)
    # A quarter turn in four steps, growing and shrinking: a loop that spins.
    for frame, reach in enumerate((18, 22, 24, 21)):
        turn = frame * math.pi / 8
        c, s = math.cos(turn), math.sin(turn)
        for y in range(64):
            for x in range(64):
                dx, dy = x - 31.5, y - 31.5
                u, v = abs(dx * c + dy * s), abs(-dx * s + dy * c)
                # Four points: thin along both axes, round at the middle.
                inside = u * v / 5 + math.hypot(u, v) * 0.8
                if inside < reach:
                    p.put(frame * 64 + x, y, mix(core, glow, inside / reach))
    return p


def button(label, fill_top, fill_low, border, scale=4, drop=0):
    w, h, radius = 200, 48, 12
    p = Picture(w, h, KEY)
    for y in range(h):
        for x in range(w):
            # Rounded corners: outside the corner circles stays the key colour.
            cx = min(max(x, radius), w - 1 - radius)
            cy = min(max(y, radius), h - 1 - radius)
            d = math.hypot(x - cx, y - cy)
            if d > radius:
                continue
            p.put(x, y, border if d > radius - 3 else mix(fill_top, fill_low, y // 4 / 11))
    tw = text_width(label, scale)
    p.text(label, (w - tw) // 2 + 2, (h - 7 * scale) // 2 + drop + 2, scale, (0, 0, 0))
    p.text(label, (w - tw) // 2, (h - 7 * scale) // 2 + drop, scale, (255, 255, 255))
    return p


def buttons():
    p = Picture(800, 96, KEY)
    rows = (
        ("FLASH", ((232, 120, 40), (168, 64, 16)), ((255, 160, 80), (200, 90, 30)), ((244, 140, 60), (184, 76, 22)),
         ((140, 54, 12), (110, 40, 8)), (255, 200, 150)),
        ("SHAKE", ((56, 168, 72), (24, 110, 40)), ((96, 214, 110), (40, 150, 60)), ((76, 190, 92), (32, 130, 50)),
         ((20, 90, 32), (14, 70, 24)), (170, 240, 170)),
    )
    for r, (label, normal, bright, soft, pressed, border) in enumerate(rows):
        looks = (
            button(label, *normal, border),
            button(label, *bright, (255, 255, 255)),
            button(label, *soft, border),
            button(label, *pressed, border, drop=2),
        )
        for c, look in enumerate(looks):
            p.paste(look, c * 200, r * 48)
    return p


def sunset():
    p = Picture(640, 480)
    horizon = 300
    for y in range(horizon):
        t = y // 3 * 3 / horizon  # bands of three rows keep the colours few
        p.rect(0, y, 640, y + 1, mix((70, 40, 120), (255, 128, 64), t * 1.1) if t < 0.9 else
               mix((255, 142, 70), (255, 208, 120), (t - 0.9) * 10))
    cx, cy, r = 320, horizon + 10, 80
    for y in range(cy - r, horizon):
        for x in range(cx - r, cx + r + 1):
            if math.hypot(x - cx, y - cy) <= r:
                p.put(x, y, mix((255, 236, 150), (255, 180, 80), (y - (cy - r)) // 6 / (r // 6)))
    for y in range(horizon, 480):
        t = (y - horizon) // 4 * 4 / (480 - horizon)
        p.rect(0, y, 640, y + 1, mix((40, 44, 110), (12, 16, 50), t))
        # The sun's path on the water: short bright strokes, wider nearer.
        if (y - horizon) % 6 < 2:
            half = int(20 + t * 140)
            p.rect(cx - half, y, cx + half, y + 1, mix((255, 200, 110), (220, 110, 60), t))
    return p


def hills():
    p = Picture(640, 480)
    for y in range(480):
        p.rect(0, y, 640, y + 1, mix((70, 130, 220), (190, 226, 250), y / 320))
    for cx, cy, rx, ry in ((130, 80, 70, 22), (190, 70, 50, 18), (460, 120, 90, 24), (520, 108, 46, 16)):
        for y in range(cy - ry, cy + ry + 1):
            for x in range(cx - rx, cx + rx + 1):
                if ((x - cx) / rx) ** 2 + ((y - cy) / ry) ** 2 <= 1:
                    p.put(x, y, (250, 250, 252) if y < cy + ry // 3 else (226, 232, 242))
    rows = ((300, 40, (120, 190, 90), 0.3, 140), (350, 34, (70, 150, 60), 2.1, 110), (410, 28, (36, 104, 40), 4.0, 80))
    for y_base, amp, colour, phase, wave in rows:
        for x in range(640):
            h = y_base - amp * (math.sin(x / wave + phase) + 0.4 * math.sin(x / (wave / 3) + phase))
            p.rect(x, int(h), x + 1, 480, colour)
    return p


# ---- GIF ----

def lzw(indices):
    """The pixel indices coded with LZW for a GIF of 8-bit codes."""
    clear, end = 256, 257
    out, bits, nbits = bytearray(), 0, 0
    size = 9

    def emit(code):
        nonlocal bits, nbits
        bits |= code << nbits
        nbits += size
        while nbits >= 8:
            out.append(bits & 0xFF)
            bits >>= 8
            nbits -= 8

    table, next_code = {}, end + 1
    emit(clear)
    prefix = indices[0]
    for i in indices[1:]:
        key = (prefix, i)
        if key in table:
            prefix = table[key]
            continue
        emit(prefix)
        if next_code == 4096:  # full: start a new table
            emit(clear)
            table, next_code, size = {}, end + 1, 9
        else:
            table[key] = next_code
            # The reader widens its codes one entry after this one.
            if next_code == 1 << size and size < 12:
                size += 1
            next_code += 1
        prefix = i
    emit(prefix)
    emit(end)
    if nbits:
        out.append(bits & 0xFF)
    return bytes(out)


def write_gif(path, picture):
    colours = {}
    for row in picture.rows:
        for c in row:
            colours.setdefault(c, len(colours))
    if len(colours) > 256:
        sys.exit(f"{path}: {len(colours)} colours, a GIF holds 256")
    palette = sorted(colours, key=colours.get) + [(0, 0, 0)] * (256 - len(colours))
    indices = [colours[c] for row in picture.rows for c in row]
    data = lzw(indices)
    blocks = b"".join(bytes((len(data[i:i + 255]),)) + data[i:i + 255] for i in range(0, len(data), 255))
    with open(path, "wb") as f:
        f.write(b"GIF89a" + struct.pack("<HHBBB", picture.w, picture.h, 0xF7, 0, 0))
        f.write(b"".join(bytes(c) for c in palette))
        f.write(b"\x2c" + struct.pack("<HHHHB", 0, 0, picture.w, picture.h, 0))
        f.write(b"\x08" + blocks + b"\x00\x3b")


def main():
    out = sys.argv[1] if len(sys.argv) > 1 else "games/demo"
    for name, make in (("back", back), ("title", title), ("star", star), ("buttons", buttons),
                       ("sunset", sunset), ("hills", hills)):
        write_gif(f"{out}/{name}.gif", make())


if __name__ == "__main__":
    main()
