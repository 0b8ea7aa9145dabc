#!/usr/bin/env python3
# Writes the bundled demo's title picture, games/demo/title.bmp: "HESTREL" in
# white block letters over a blue-to-violet gradient, 320 x 120, as an 8-bit
# run-length coded BMP (a few kilobytes). scripts/window-check probes its
# pixels: the gradient's first row is palette colour 0 (RGB 20 40 A0) and the
# letters are white.
#   scripts/tools/demo-title.py [OUT.bmp]
import struct
import sys

W, H, SCALE = 320, 120, 6
FONT = {  # 5 x 7 block letters, one string per row
    "H": ["X...X", "X...X", "X...X", "XXXXX", "X...X", "X...X", "X...X"],
    "E": ["XXXXX", "X....", "X....", "XXXX.", "X....", "X....", "XXXXX"],
    "S": [".XXXX", "X....", "X....", ".XXX.", "....X", "....X", "XXXX."],
    "T": ["XXXXX", "..X..", "..X..", "..X..", "..X..", "..X..", "..X.."],
    "R": ["XXXX.", "X...X", "X...X", "XXXX.", "X.X..", "X..X.", "X...X"],
    "L": ["X....", "X....", "X....", "X....", "X....", "X....", "XXXXX"],
}
WHITE = 255


def palette():
    # Entries 0..H-1: the gradient, one per row; 255: white.
    out = []
    for i in range(256):
        if i == WHITE:
            out.append((255, 255, 255))
        elif i < H:
            t = i / (H - 1)
            out.append((int(0x20 + t * 0x70), int(0x40 - t * 0x30), int(0xA0 + t * 0x40)))
        else:
            out.append((0, 0, 0))
    return out


def pixels():
    rows = [[y] * W for y in range(H)]  # rows top-down
    text = "HESTREL"
    width = len(text) * 6 * SCALE - SCALE
    x0, y0 = (W - width) // 2, (H - 7 * SCALE) // 2
    for n, ch in enumerate(text):
        for r, line in enumerate(FONT[ch]):
            for c, bit in enumerate(line):
                if bit != "X":
                    continue
                for dy in range(SCALE):
                    for dx in range(SCALE):
                        rows[y0 + r * SCALE + dy][x0 + (n * 6 + c) * SCALE + dx] = WHITE
    return rows


def rle8(rows):
    out = bytearray()
    for row in reversed(rows):  # bottom-up
        x = 0
        while x < W:
            run = 1
            while x + run < W and run < 255 and row[x + run] == row[x]:
                run += 1
            out += bytes((run, row[x]))
            x += run
        out += b"\x00\x00"  # end of line
    out += b"\x00\x01"  # end of picture
    return bytes(out)


def main():
    path = sys.argv[1] if len(sys.argv) > 1 else "games/demo/title.bmp"
    bits = rle8(pixels())
    pal = b"".join(bytes((b, g, r, 0)) for (r, g, b) in palette())
    info = struct.pack("<IiiHHIIiiII", 40, W, H, 1, 8, 1, len(bits), 2835, 2835, 256, 0)
    offset = 14 + len(info) + len(pal)
    head = b"BM" + struct.pack("<IHHI", offset + len(bits), 0, 0, offset)
    with open(path, "wb") as f:
        f.write(head + info + pal + bits)


if __name__ == "__main__":
    main()
