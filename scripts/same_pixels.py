#!/usr/bin/env python3
"""Compares the decoded pixels of the PNG files of the same name in two folders (the
handset's snapshots or recorded frames: 8-bit RGB or RGBA, not interlaced), whatever
their compression. Prints one line per folder pair and exits 1 when any file differs in
pixels or is missing from either side.

    scripts/same_pixels.py shots-before shots-now
"""
import os
import struct
import sys
import zlib


def decode(path):
    with open(path, "rb") as png:
        data = png.read()
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        raise ValueError(f"{path}: not a PNG file")
    position, header, compressed = 8, None, []
    while position < len(data):
        length, kind = struct.unpack(">I4s", data[position:position + 8])
        body = data[position + 8:position + 8 + length]
        position += 12 + length
        if kind == b"IHDR":
            header = struct.unpack(">IIBBBBB", body)
        elif kind == b"IDAT":
            compressed.append(body)
        elif kind == b"IEND":
            break
    width, height, depth, colour, _, _, interlace = header
    if depth != 8 or colour not in (2, 6) or interlace != 0:
        raise ValueError(f"{path}: only 8-bit RGB or RGBA without interlacing is read here")
    channels = 3 if colour == 2 else 4
    raw = zlib.decompress(b"".join(compressed))
    stride = width * channels
    previous = bytearray(stride)
    rows = []
    for row in range(height):
        start = row * (stride + 1)
        kind, line = raw[start], bytearray(raw[start + 1:start + 1 + stride])
        if kind == 1:
            for i in range(channels, stride):
                line[i] = (line[i] + line[i - channels]) & 0xFF
        elif kind == 2:
            for i in range(stride):
                line[i] = (line[i] + previous[i]) & 0xFF
        elif kind == 3:
            for i in range(stride):
                left = line[i - channels] if i >= channels else 0
                line[i] = (line[i] + ((left + previous[i]) >> 1)) & 0xFF
        elif kind == 4:
            for i in range(stride):
                a = line[i - channels] if i >= channels else 0
                b = previous[i]
                c = previous[i - channels] if i >= channels else 0
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                line[i] = (line[i] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 0xFF
        elif kind != 0:
            raise ValueError(f"{path}: row {row} has filter type {kind}")
        rows.append(bytes(line))
        previous = line
    return width, height, channels, b"".join(rows)


def main():
    if len(sys.argv) != 3:
        print(__doc__, file=sys.stderr)
        return 2
    left, right = sys.argv[1], sys.argv[2]
    names = sorted(name for name in set(os.listdir(left)) | set(os.listdir(right)) if name.endswith(".png"))
    differing, missing, same_bytes = [], [], 0
    for name in names:
        a, b = os.path.join(left, name), os.path.join(right, name)
        if not (os.path.isfile(a) and os.path.isfile(b)):
            missing.append(name)
            continue
        with open(a, "rb") as fa, open(b, "rb") as fb:
            if fa.read() == fb.read():
                same_bytes += 1
                continue
        if decode(a) != decode(b):
            differing.append(name)
    print(f"{len(names)} files: {len(names) - len(differing) - len(missing)} with the same pixels "
          f"({same_bytes} of them the same bytes), {len(differing)} differing, {len(missing)} on one side only")
    for name in differing[:10]:
        print(f"  differs: {name}")
    for name in missing[:10]:
        print(f"  one side only: {name}")
    return 1 if differing or missing else 0


if __name__ == "__main__":
    sys.exit(main())
