#!/usr/bin/env python3
"""Draws the sign-up dialog's background picture and writes it as a PNG (the build compiles it in).

The picture is 1064 x 784 pixels with alpha: a rounded panel whose left part carries the brand
gradient with a few soft "response curve" waves, and whose right part is the dark form area the
dialog's fields sit on. It is drawn dark on purpose: the dialog brightens it by 1.4 when it is built.

Only the standard library is used. Run from the repository root:
    python3 scripts/make-signup-background.py
It rewrites Resources/SignupBackground.png.
"""

import math
import struct
import zlib
from pathlib import Path

WIDTH, HEIGHT = 1064, 784
CORNER = 32.0
SEAM = 556.0          # where the art panel gives way to the form area
SEAM_SOFTNESS = 26.0

BRAND_START = (0x51, 0x1C, 0xE3)
BRAND_MID = (0xAA, 0x14, 0xF0)
BRAND_END = (0xC9, 0x16, 0xEA)
DARK_TOP = (0x0C, 0x02, 0x13)
DARK_BOTTOM = (0x06, 0x00, 0x10)


def lerp(a, b, t):
    return a + (b - a) * t


def mix(c1, c2, t):
    return tuple(lerp(x, y, t) for x, y in zip(c1, c2))


def smoothstep(edge0, edge1, x):
    t = min(1.0, max(0.0, (x - edge0) / (edge1 - edge0)))
    return t * t * (3.0 - 2.0 * t)


def rounded_rect_coverage(x, y):
    """Anti-aliased coverage of the pixel centre (x + 0.5, y + 0.5) by the rounded panel."""
    px, py = x + 0.5, y + 0.5
    dx = max(CORNER - px, 0.0, px - (WIDTH - CORNER))
    dy = max(CORNER - py, 0.0, py - (HEIGHT - CORNER))
    if dx == 0.0 or dy == 0.0:
        return 1.0
    distance = math.hypot(dx, dy)
    return min(1.0, max(0.0, CORNER - distance + 0.5))


def brand_colour(t):
    if t < 0.5:
        return mix(BRAND_START, BRAND_MID, t / 0.5)
    return mix(BRAND_MID, BRAND_END, (t - 0.5) / 0.5)


# Wave k: centre line, amplitude, wavelength, phase, brightness.
WAVES = [
    (HEIGHT * 0.50, 70.0, 520.0, 0.0, 0.55),
    (HEIGHT * 0.50, 48.0, 380.0, 1.1, 0.40),
    (HEIGHT * 0.52, 96.0, 700.0, 2.3, 0.30),
    (HEIGHT * 0.47, 30.0, 260.0, 0.6, 0.35),
    (HEIGHT * 0.55, 120.0, 900.0, 4.0, 0.22),
]


def wave_rows():
    rows = []
    for centre, amplitude, wavelength, phase, brightness in WAVES:
        ys = []
        for x in range(WIDTH):
            envelope = math.sin(math.pi * min(1.0, x / SEAM)) ** 0.8
            ys.append(centre + amplitude * envelope * math.sin(2.0 * math.pi * x / wavelength + phase))
        rows.append((ys, brightness))
    return rows


def draw():
    waves = wave_rows()
    glow_x, glow_y, glow_radius = WIDTH * 0.80, HEIGHT * 0.10, 460.0
    pixels = bytearray(WIDTH * HEIGHT * 4)

    for y in range(HEIGHT):
        vertical = y / (HEIGHT - 1)
        dark = mix(DARK_TOP, DARK_BOTTOM, vertical)
        for x in range(WIDTH):
            # Form area: dark with a faint brand glow near its top right.
            glow = max(0.0, 1.0 - math.hypot(x - glow_x, y - glow_y) / glow_radius)
            form = mix(dark, BRAND_MID, 0.22 * glow * glow)

            # Art panel: diagonal brand gradient, kept dark, with bright wave lines.
            t = min(1.0, max(0.0, (x / SEAM * 0.7 + vertical * 0.3)))
            art = tuple(c * 0.50 for c in brand_colour(t))
            vignette = 1.0 - 0.35 * smoothstep(0.55, 1.0, math.hypot(x / SEAM - 0.45, vertical - 0.5))
            art = tuple(c * vignette for c in art)
            light = 0.0
            for ys, brightness in waves:
                distance = abs(y - ys[x])
                if distance < 14.0:
                    light += brightness * (math.exp(-(distance / 1.4) ** 2) + 0.35 * math.exp(-(distance / 6.0) ** 2))
            art = mix(art, (255.0, 235.0, 255.0), min(0.85, light))

            blend = smoothstep(SEAM - SEAM_SOFTNESS, SEAM + SEAM_SOFTNESS, x)
            colour = mix(art, form, blend)

            alpha = rounded_rect_coverage(x, y)
            offset = (y * WIDTH + x) * 4
            pixels[offset] = int(round(min(255.0, colour[0])))
            pixels[offset + 1] = int(round(min(255.0, colour[1])))
            pixels[offset + 2] = int(round(min(255.0, colour[2])))
            pixels[offset + 3] = int(round(255.0 * alpha))
    return pixels


def paeth(a, b, c):
    p = a + b - c
    pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
    if pa <= pb and pa <= pc:
        return a
    return b if pb <= pc else c


def filtered_rows(pixels):
    stride = WIDTH * 4
    previous = bytes(stride)
    out = bytearray()
    for y in range(HEIGHT):
        row = pixels[y * stride:(y + 1) * stride]
        candidates = []
        for kind in range(5):
            filtered = bytearray(stride)
            for i in range(stride):
                left = row[i - 4] if i >= 4 else 0
                up = previous[i]
                upper_left = previous[i - 4] if i >= 4 else 0
                predictor = (0, left, up, (left + up) // 2, paeth(left, up, upper_left))[kind]
                filtered[i] = (row[i] - predictor) & 0xFF
            cost = sum(v if v < 128 else 256 - v for v in filtered)
            candidates.append((cost, kind, filtered))
        _, kind, filtered = min(candidates, key=lambda c: c[0])
        out.append(kind)
        out += filtered
        previous = row
    return bytes(out)


def png_bytes(pixels):
    def chunk(tag, data):
        body = tag + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    header = struct.pack(">IIBBBBB", WIDTH, HEIGHT, 8, 6, 0, 0, 0)  # 8-bit RGBA
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) +
            chunk(b"IDAT", zlib.compress(filtered_rows(pixels), 9)) + chunk(b"IEND", b""))


def main():
    resources = Path(__file__).resolve().parent.parent / "Resources"
    data = png_bytes(draw())
    (resources / "SignupBackground.png").write_bytes(data)
    print("Wrote %d bytes of PNG" % len(data))


if __name__ == "__main__":
    main()
