#!/usr/bin/env python3
"""Draws the application icon of the Windows build from the logo and writes it as an .ico file.

The icon is the logo's first letter, the white "K", on a rounded square in the brand gradient, at
16, 24, 32, 48 and 256 pixels (each stored as a PNG inside the .ico). The logo is read from
Resources/logo_full_white_cropped.png (8-bit RGBA, as the build embeds it).

Only the standard library is used. Run from the repository root:
    python3 scripts/make-app-icon.py
It rewrites Resources/windows/KavoAI.ico.
"""

import struct
import zlib
from pathlib import Path

LOGO = Path("Resources/logo_full_white_cropped.png")
OUTPUT = Path("Resources/windows/KavoAI.ico")
SIZES = [256, 48, 32, 24, 16]
CANVAS = 256
CORNER = 0.22           # corner radius, as a share of the side
GLYPH_HEIGHT = 0.56     # the letter's height, as a share of the side

BRAND_START = (0x51, 0x1C, 0xE3)
BRAND_MID = (0xAA, 0x14, 0xF0)
BRAND_END = (0xC9, 0x16, 0xEA)


def read_png_rgba(path):
    """Decodes a non-interlaced 8-bit RGBA PNG into rows of (r, g, b, a) tuples."""
    data = path.read_bytes()
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        raise ValueError(f"{path} is not a PNG")
    position, idat, header = 8, b"", None
    while position < len(data):
        length, kind = struct.unpack(">I4s", data[position:position + 8])
        body = data[position + 8:position + 8 + length]
        if kind == b"IHDR":
            header = struct.unpack(">IIBBBBB", body)
        elif kind == b"IDAT":
            idat += body
        position += 12 + length
    width, height, depth, colour_type, _, _, interlace = header
    if depth != 8 or colour_type != 6 or interlace != 0:
        raise ValueError(f"{path}: expected 8-bit RGBA without interlacing")

    raw = zlib.decompress(idat)
    stride = width * 4
    rows, previous = [], bytearray(stride)
    for y in range(height):
        start = y * (stride + 1)
        kind, line = raw[start], bytearray(raw[start + 1:start + 1 + stride])
        for i in range(stride):
            left = line[i - 4] if i >= 4 else 0
            up = previous[i]
            up_left = previous[i - 4] if i >= 4 else 0
            if kind == 1:
                line[i] = (line[i] + left) & 0xFF
            elif kind == 2:
                line[i] = (line[i] + up) & 0xFF
            elif kind == 3:
                line[i] = (line[i] + (left + up) // 2) & 0xFF
            elif kind == 4:
                p = left + up - up_left
                pa, pb, pc = abs(p - left), abs(p - up), abs(p - up_left)
                predictor = left if pa <= pb and pa <= pc else (up if pb <= pc else up_left)
                line[i] = (line[i] + predictor) & 0xFF
        rows.append(line)
        previous = line
    return width, height, rows


def first_letter_alpha(width, height, rows):
    """The alpha channel of the first run of non-empty columns (the letter K), cropped tight."""
    def column_used(x):
        return any(rows[y][x * 4 + 3] for y in range(height))

    left = next(x for x in range(width) if column_used(x))
    right = left
    while right + 1 < width and column_used(right + 1):
        right += 1
    top = next(y for y in range(height) if any(rows[y][x * 4 + 3] for x in range(left, right + 1)))
    bottom = next(y for y in reversed(range(height))
                  if any(rows[y][x * 4 + 3] for x in range(left, right + 1)))
    return [[rows[y][x * 4 + 3] / 255.0 for x in range(left, right + 1)] for y in range(top, bottom + 1)]


def resample(alpha, out_width, out_height):
    """Box-filters a coverage grid down to the given size."""
    in_height, in_width = len(alpha), len(alpha[0])
    result = []
    for oy in range(out_height):
        y0, y1 = oy * in_height / out_height, (oy + 1) * in_height / out_height
        row = []
        for ox in range(out_width):
            x0, x1 = ox * in_width / out_width, (ox + 1) * in_width / out_width
            total = weight = 0.0
            for y in range(int(y0), min(in_height, int(y1) + 1)):
                wy = min(y + 1, y1) - max(y, y0)
                if wy <= 0:
                    continue
                for x in range(int(x0), min(in_width, int(x1) + 1)):
                    wx = min(x + 1, x1) - max(x, x0)
                    if wx > 0:
                        total += alpha[y][x] * wx * wy
                        weight += wx * wy
            row.append(total / weight if weight else 0.0)
        result.append(row)
    return result


def brand_colour(t):
    def mix(c1, c2, u):
        return tuple(a + (b - a) * u for a, b in zip(c1, c2))
    return mix(BRAND_START, BRAND_MID, t / 0.5) if t < 0.5 else mix(BRAND_MID, BRAND_END, (t - 0.5) / 0.5)


def rounded_square_coverage(x, y, side):
    radius = CORNER * side
    px, py = x + 0.5, y + 0.5
    dx = max(radius - px, 0.0, px - (side - radius))
    dy = max(radius - py, 0.0, py - (side - radius))
    if dx == 0.0 or dy == 0.0:
        return 1.0
    return min(1.0, max(0.0, radius - (dx * dx + dy * dy) ** 0.5 + 0.5))


def draw_canvas(letter):
    """The icon at CANVAS pixels as premultiplied (r, g, b, a) floats."""
    glyph_height = round(CANVAS * GLYPH_HEIGHT)
    glyph_width = round(len(letter[0]) * glyph_height / len(letter))
    glyph = resample(letter, glyph_width, glyph_height)
    left, top = (CANVAS - glyph_width) // 2, (CANVAS - glyph_height) // 2

    canvas = []
    for y in range(CANVAS):
        row = []
        for x in range(CANVAS):
            coverage = rounded_square_coverage(x, y, CANVAS)
            r, g, b = brand_colour((x + y) / (2.0 * CANVAS))
            gx, gy = x - left, y - top
            white = glyph[gy][gx] if 0 <= gy < glyph_height and 0 <= gx < glyph_width else 0.0
            r, g, b = (c + (255.0 - c) * white for c in (r, g, b))
            row.append((r * coverage, g * coverage, b * coverage, 255.0 * coverage))
        canvas.append(row)
    return canvas


def shrink(canvas, size):
    factor = CANVAS / size
    result = []
    for oy in range(size):
        row = []
        for ox in range(size):
            sums = [0.0, 0.0, 0.0, 0.0]
            y0, x0 = int(oy * factor), int(ox * factor)
            y1, x1 = int((oy + 1) * factor), int((ox + 1) * factor)
            for y in range(y0, y1):
                for x in range(x0, x1):
                    for i, value in enumerate(canvas[y][x]):
                        sums[i] += value
            count = (y1 - y0) * (x1 - x0)
            row.append(tuple(s / count for s in sums))
        result.append(row)
    return result


def png_bytes(pixels):
    size = len(pixels)

    def chunk(kind, body):
        return (struct.pack(">I", len(body)) + kind + body
                + struct.pack(">I", zlib.crc32(kind + body) & 0xFFFFFFFF))

    raw = bytearray()
    for row in pixels:
        raw.append(0)
        for r, g, b, a in row:
            if a <= 0.0:
                raw += b"\0\0\0\0"
            else:  # back from premultiplied
                raw += bytes(min(255, round(c * 255.0 / a)) for c in (r, g, b)) + bytes([min(255, round(a))])
    header = struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header)
            + chunk(b"IDAT", zlib.compress(bytes(raw), 9)) + chunk(b"IEND", b""))


def ico_bytes(images):
    """An .ico file of PNG images: header, one directory entry each, then the images."""
    offset = 6 + 16 * len(images)
    directory, data = b"", b""
    for size, png in images:
        side = 0 if size >= 256 else size  # 0 stands for 256
        directory += struct.pack("<BBBBHHII", side, side, 0, 0, 1, 32, len(png), offset + len(data))
        data += png
    return struct.pack("<HHH", 0, 1, len(images)) + directory + data


def main():
    width, height, rows = read_png_rgba(LOGO)
    canvas = draw_canvas(first_letter_alpha(width, height, rows))
    images = [(size, png_bytes(canvas if size == CANVAS else shrink(canvas, size))) for size in SIZES]
    OUTPUT.parent.mkdir(parents=True, exist_ok=True)
    OUTPUT.write_bytes(ico_bytes(images))
    print(f"wrote {OUTPUT} ({', '.join(str(s) for s in SIZES)} px)")


if __name__ == "__main__":
    main()
