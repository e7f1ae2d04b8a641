#!/usr/bin/env python3
"""Makes american_flag.tga, the flag scene's texture, beside this script.

The flag scene maps the full width of the image and the band of rows from t = 19660/65536
to t = 46645/65536 onto its grid, with t = 0 at the first row of the file and t growing
upward on screen. So the file holds the flag's bottom edge near row 77 and its top edge
near row 182, stored bottom row first (the TGA bottom-left origin); the rows outside the
band are a neutral grey. 256 x 256, 24 bits, run-length encoded (image type 10), packets
kept within rows.

    make_flag_tga.py            write the image
    make_flag_tga.py --check    exit 1 unless the stored image is what this script makes
    make_flag_tga.py --png P    also write an upright PNG preview to P

Only the standard library is used, and only exact arithmetic where it decides a pixel (the
star outline comes from square roots, not from trigonometry), so every machine makes the
same bytes.
"""

import argparse
import math
import os
import struct
import sys
import zlib

SIZE = 256
BAND_BOTTOM = 19660 / 65536 * SIZE  # texture rows, from the first row of the file
BAND_TOP = 46645 / 65536 * SIZE
HOIST = BAND_TOP - BAND_BOTTOM
# Linear filtering reads up to one texel past the band's edges: the flag continues there.
EDGE_MARGIN = 1.5

RED = (178, 34, 52)
WHITE = (255, 255, 255)
BLUE = (60, 59, 110)
NEUTRAL = (96, 96, 96)

STRIPES = 13
CANTON_STRIPES = 7
CANTON_LENGTH = 0.4  # of the flag's length
STAR_RADIUS = 0.0616 / 2  # of the hoist
SAMPLES = 4  # per texel and axis

_ROOT5 = math.sqrt(5.0)
_COS18 = math.sqrt(10.0 + 2.0 * _ROOT5) / 4.0
_SIN18 = (_ROOT5 - 1.0) / 4.0
_COS54 = math.sqrt(10.0 - 2.0 * _ROOT5) / 4.0
_SIN54 = (_ROOT5 + 1.0) / 4.0
_INNER = _SIN18 / _SIN54  # inner radius of a regular five-pointed star, outer radius 1
# Outline of a star pointing up, outer radius 1: outer and inner corners alternating.
_STAR = [
    (0.0, 1.0), (-_COS54 * _INNER, _SIN54 * _INNER),
    (-_COS18, _SIN18), (-_COS18 * _INNER, -_SIN18 * _INNER),
    (-_COS54, -_SIN54), (0.0, -_INNER),
    (_COS54, -_SIN54), (_COS18 * _INNER, -_SIN18 * _INNER),
    (_COS18, _SIN18), (_COS54 * _INNER, _SIN54 * _INNER),
]


def star_centres():
    """Fifty stars in nine rows of six and five, in texels (x right, y up)."""
    canton_width = CANTON_LENGTH * SIZE
    canton_height = HOIST * CANTON_STRIPES / STRIPES
    centres = []
    for row in range(9):
        y = BAND_TOP - (row + 1) * canton_height / 10
        columns = range(6) if row % 2 == 0 else range(5)
        for column in columns:
            x = (2 * column + 1 + row % 2) * canton_width / 12
            centres.append((x, y))
    return centres


def inside_star(px, py, cx, cy, radius):
    x = (px - cx) / radius
    y = (py - cy) / radius
    inside = False
    j = len(_STAR) - 1
    for i in range(len(_STAR)):
        xi, yi = _STAR[i]
        xj, yj = _STAR[j]
        if (yi > y) != (yj > y) and x < (xj - xi) * (y - yi) / (yj - yi) + xi:
            inside = not inside
        j = i
    return inside


def field_colour(x, y, stars):
    """The flag's colour at texel position (x, y), y counted up from the first row."""
    if y < BAND_BOTTOM - EDGE_MARGIN or y > BAND_TOP + EDGE_MARGIN:
        return NEUTRAL
    down = min(max((BAND_TOP - y) / HOIST, 0.0), 1.0)  # 0 at the top edge, 1 at the bottom
    stripe = min(int(down * STRIPES), STRIPES - 1)
    if stripe < CANTON_STRIPES and x < CANTON_LENGTH * SIZE:
        radius = STAR_RADIUS * HOIST
        for cx, cy in stars:
            if abs(x - cx) <= radius and abs(y - cy) <= radius and inside_star(x, y, cx, cy, radius):
                return WHITE
        return BLUE
    return RED if stripe % 2 == 0 else WHITE


def make_pixels():
    """Rows of (r, g, b) tuples, the first row being the bottom of the image."""
    stars = star_centres()
    rows = []
    for ty in range(SIZE):
        row = []
        for tx in range(SIZE):
            total = [0, 0, 0]
            for sy in range(SAMPLES):
                for sx in range(SAMPLES):
                    colour = field_colour(tx + (sx + 0.5) / SAMPLES, ty + (sy + 0.5) / SAMPLES, stars)
                    for k in range(3):
                        total[k] += colour[k]
            count = SAMPLES * SAMPLES
            row.append(tuple((value + count // 2) // count for value in total))
        rows.append(row)
    return rows


def encode_row(row):
    """Run-length packets for one row: runs of two or more equal pixels, raw otherwise."""
    out = bytearray()
    i = 0
    while i < len(row):
        run = 1
        while i + run < len(row) and run < 128 and row[i + run] == row[i]:
            run += 1
        if run >= 2:
            r, g, b = row[i]
            out += bytes((0x80 | (run - 1), b, g, r))
            i += run
            continue
        start = i
        while i < len(row) and i - start < 128 and (i + 1 >= len(row) or row[i + 1] != row[i]):
            i += 1
        out.append(i - start - 1)
        for r, g, b in row[start:i]:
            out += bytes((b, g, r))
    return bytes(out)


def make_tga(rows):
    header = struct.pack("<BBBHHBHHHHBB", 0, 0, 10, 0, 0, 0, 0, 0, SIZE, SIZE, 24, 0)
    return header + b"".join(encode_row(row) for row in rows)


def decode_tga(data):
    """Pixels of a type-10, 24-bit file as written above, for the self-check."""
    width, height = struct.unpack_from("<HH", data, 12)
    position = 18 + data[0]
    pixels = []
    while len(pixels) < width * height:
        packet = data[position]
        position += 1
        count = (packet & 0x7F) + 1
        if packet & 0x80:
            b, g, r = data[position:position + 3]
            position += 3
            pixels += [(r, g, b)] * count
        else:
            for _ in range(count):
                b, g, r = data[position:position + 3]
                position += 3
                pixels.append((r, g, b))
    return [pixels[y * width:(y + 1) * width] for y in range(height)]


def write_png(path, rows):
    """Preview with the top of the flag at the top, as it stands on screen."""
    raw = b"".join(b"\x00" + bytes(v for pixel in row for v in pixel) for row in reversed(rows))

    def chunk(kind, body):
        return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body))

    png = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", SIZE, SIZE, 8, 2, 0, 0, 0))
    png += chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b"")
    with open(path, "wb") as f:
        f.write(png)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--check", action="store_true", help="compare with the stored image instead of writing it")
    parser.add_argument("--png", metavar="PATH", help="also write an upright PNG preview")
    parser.add_argument("--output", default=os.path.join(os.path.dirname(os.path.abspath(__file__)),
                                                         "american_flag.tga"))
    args = parser.parse_args()

    rows = make_pixels()
    data = make_tga(rows)
    if decode_tga(data) != rows:
        print("encoder and decoder disagree", file=sys.stderr)
        return 1
    if args.png:
        write_png(args.png, rows)
    if args.check:
        try:
            with open(args.output, "rb") as f:
                stored = f.read()
        except OSError as error:
            print(f"{args.output}: {error}", file=sys.stderr)
            return 1
        if stored != data:
            print(f"{args.output} differs from what make_flag_tga.py makes; rerun it", file=sys.stderr)
            return 1
        print(f"{args.output}: up to date ({len(data)} bytes)")
        return 0
    with open(args.output, "wb") as f:
        f.write(data)
    print(f"wrote {args.output} ({len(data)} bytes)")
    return 0


if __name__ == "__main__":
    sys.exit(main())
