#!/usr/bin/env python3
"""Makes the handset's skins: for each, skins/NAME/skin.png (the drawn handset, with an
alpha channel: transparent outside the body), skin@2x.png and skin@3x.png (the same drawing
rendered at two and three times the size, for the window's larger scales), and
skins/NAME/skin.json (its screen and key regions, in skin.png's pixels), beside this script.

The drawing is a plain candybar phone in flat vector style: a graphite body, the screen's
bezel, an earpiece, two soft keys (drawn inactive: the platform gives them no codes), a
five-way pad and the twelve keys of the keypad with their labels. Every measure follows from
the screen's width, so each skin is the same phone at another size. The labels are drawn
with strokes defined here (no font is read), and the key regions in the description are the
very shapes drawn (a rectangle's rounded corners given as its radius), so the two agree.

    make_skins.py            write every skin
    make_skins.py --check    exit 1 unless the stored skins are what this script makes

Needs python3-cairo.
"""

import argparse
import json
import math
import os
import sys

import cairo

HERE = os.path.dirname(os.path.abspath(__file__))

# The renderings beside skin.png: each scale's file holds the drawing at that many times
# its size, drawn as vectors, never enlarged pixels.
RENDERINGS = [(1, "skin.png"), (2, "skin@2x.png"), (3, "skin@3x.png")]

# (folder name, screen width, screen height); the first is the handset's default.
SKINS = [
    ("candybar240", 240, 320),
    ("candybar176", 176, 208),
]

BODY_TOP = (0x33, 0x38, 0x41)
BODY = (0x24, 0x27, 0x2D)
BODY_EDGE = (0x4A, 0x50, 0x5A)
BEZEL = (0x0B, 0x0C, 0x0E)
SLOT = (0x0F, 0x10, 0x13)
KEY_TOP = (0xF1, 0xF3, 0xF6)
KEY_BOTTOM = (0xD9, 0xDD, 0xE3)
KEY_EDGE = (0xA9, 0xAF, 0xB8)
LABEL = (0x1F, 0x23, 0x29)
SOFT_EDGE = (0x3A, 0x3F, 0x48)
SOFT_MARK = (0x5C, 0x62, 0x6C)
PAD_RING = (0xC9, 0xCE, 0xD6)
PAD_MARK = (0x4A, 0x50, 0x5A)
ACCENT = (0x4F, 0xC3, 0xF7)

KEYPAD = [["1", "2", "3"], ["4", "5", "6"], ["7", "8", "9"], ["star", "0", "pound"]]


def rgb(colour):
    return tuple(c / 255.0 for c in colour)


def rounded_rect(cr, x, y, w, h, r):
    r = min(r, w / 2, h / 2)
    cr.new_sub_path()
    cr.arc(x + w - r, y + r, r, -math.pi / 2, 0)
    cr.arc(x + w - r, y + h - r, r, 0, math.pi / 2)
    cr.arc(x + r, y + h - r, r, math.pi / 2, math.pi)
    cr.arc(x + r, y + r, r, math.pi, 3 * math.pi / 2)
    cr.close_path()


def vertical_gradient(y0, y1, top, bottom):
    gradient = cairo.LinearGradient(0, y0, 0, y1)
    gradient.add_color_stop_rgb(0, *rgb(top))
    gradient.add_color_stop_rgb(1, *rgb(bottom))
    return gradient


# Strokes of each label in a box 0.6 wide and 1 high, y downward.
def glyph(cr, name):
    def circle(cx, cy, r):
        cr.new_sub_path()
        cr.arc(cx, cy, r, 0, 2 * math.pi)

    if name == "0":
        cr.save()
        cr.translate(0.3, 0.5)
        cr.scale(0.3, 0.5)
        cr.new_sub_path()
        cr.arc(0, 0, 1, 0, 2 * math.pi)
        cr.restore()
    elif name == "1":
        cr.move_to(0.1, 0.22)
        cr.line_to(0.36, 0.0)
        cr.line_to(0.36, 1.0)
    elif name == "2":
        cr.new_sub_path()
        cr.arc(0.3, 0.28, 0.28, math.pi, 2.2 * math.pi)
        cr.line_to(0.02, 1.0)
        cr.line_to(0.6, 1.0)
    elif name == "3":
        cr.new_sub_path()
        cr.arc(0.3, 0.24, 0.24, 1.15 * math.pi, 2.5 * math.pi)
        cr.new_sub_path()
        cr.arc(0.3, 0.74, 0.26, 1.5 * math.pi, 2.85 * math.pi)
    elif name == "4":
        cr.move_to(0.46, 1.0)
        cr.line_to(0.46, 0.0)
        cr.line_to(0.0, 0.68)
        cr.line_to(0.6, 0.68)
    elif name == "5":
        cr.move_to(0.56, 0.0)
        cr.line_to(0.1, 0.0)
        cr.line_to(0.06, 0.46)
        cr.arc(0.3, 0.7, 0.3, 1.25 * math.pi, 2.8 * math.pi)
    elif name == "6":
        circle(0.3, 0.7, 0.3)
        cr.move_to(0.52, 0.02)
        cr.curve_to(0.22, 0.04, 0.0, 0.34, 0.0, 0.7)
    elif name == "7":
        cr.move_to(0.0, 0.0)
        cr.line_to(0.6, 0.0)
        cr.line_to(0.2, 1.0)
    elif name == "8":
        circle(0.3, 0.24, 0.24)
        circle(0.3, 0.74, 0.26)
    elif name == "9":
        circle(0.3, 0.3, 0.3)
        cr.move_to(0.6, 0.3)
        cr.curve_to(0.6, 0.66, 0.38, 0.96, 0.08, 0.98)
    elif name == "star":
        for step in range(3):
            angle = math.pi / 2 + step * math.pi / 3
            dx, dy = 0.32 * math.cos(angle), 0.32 * math.sin(angle)
            cr.move_to(0.3 - dx, 0.5 - dy)
            cr.line_to(0.3 + dx, 0.5 + dy)
    elif name == "pound":
        cr.move_to(0.22, 0.08)
        cr.line_to(0.14, 0.92)
        cr.move_to(0.48, 0.08)
        cr.line_to(0.40, 0.92)
        cr.move_to(0.0, 0.36)
        cr.line_to(0.62, 0.36)
        cr.move_to(-0.02, 0.64)
        cr.line_to(0.60, 0.64)
    else:
        raise ValueError(name)


def draw_label(cr, name, cx, cy, height):
    cr.save()
    cr.translate(cx - 0.3 * height, cy - 0.5 * height)
    cr.scale(height, height)
    glyph(cr, name)
    cr.restore()
    cr.set_line_width(height * 0.13)
    cr.set_line_cap(cairo.LINE_CAP_ROUND)
    cr.set_line_join(cairo.LINE_JOIN_ROUND)
    cr.set_source_rgb(*rgb(LABEL))
    cr.stroke()


def polygon_points(cx, cy, inner, outer, start, end, steps):
    """A ring sector as a polygon of whole pixels, outer arc then inner arc."""
    points = []
    for i in range(steps + 1):
        a = start + (end - start) * i / steps
        points.append((cx + outer * math.cos(a), cy + outer * math.sin(a)))
    for i in range(steps, -1, -1):
        a = start + (end - start) * i / steps
        points.append((cx + inner * math.cos(a), cy + inner * math.sin(a)))
    return [[int(round(x)), int(round(y))] for x, y in points]


def trace(cr, points):
    cr.move_to(*points[0])
    for point in points[1:]:
        cr.line_to(*point)
    cr.close_path()


def make_skin(name, screen_w, screen_h, scale=1):
    """The skin's picture at this scale (an ARGB32 cairo surface, transparent outside the
    body) and its description (a dict, in the pixels of scale 1)."""
    s = screen_w
    # Compact enough that the default skin with a window's title bar fits a 720-pixel-high
    # display at scale 1.
    margin = round(s * 0.15)
    top = round(s * 0.17)
    bezel = round(s * 0.04)
    gap = round(s * 0.045)
    nav = round(s * 0.36)
    key_w = round(s / 3) - round(s * 0.04)
    key_h = round(s * 0.13)
    pitch = key_h + round(s * 0.025)
    bottom = round(s * 0.08)
    width = screen_w + 2 * margin
    height = top + screen_h + gap + nav + gap + 4 * pitch + bottom

    surface = cairo.ImageSurface(cairo.FORMAT_ARGB32, width * scale, height * scale)
    cr = cairo.Context(surface)
    cr.scale(scale, scale)

    # The body, with a thin lighter edge.
    radius = s * 0.14
    rounded_rect(cr, 1, 1, width - 2, height - 2, radius)
    # A subtle sheen from top to bottom: the picture is composed at 8 bits a channel, so
    # it does not band.
    cr.set_source(vertical_gradient(0, height, BODY_TOP, BODY))
    cr.fill_preserve()
    cr.set_line_width(2)
    cr.set_source_rgb(*rgb(BODY_EDGE))
    cr.stroke()

    # Earpiece and camera.
    slot_w = s * 0.26
    slot_h = max(4, s * 0.025)
    rounded_rect(cr, (width - slot_w) / 2, top * 0.42, slot_w, slot_h, slot_h / 2)
    cr.set_source_rgb(*rgb(SLOT))
    cr.fill()
    cr.arc(width / 2 + slot_w / 2 + s * 0.07, top * 0.42 + slot_h / 2, slot_h * 0.8, 0, 2 * math.pi)
    cr.fill()

    # The bezel; the screen itself is black until the handset draws into it.
    rounded_rect(cr, margin - bezel, top - bezel, screen_w + 2 * bezel, screen_h + 2 * bezel, bezel * 1.2)
    cr.set_source_rgb(*rgb(BEZEL))
    cr.fill()
    cr.rectangle(margin, top, screen_w, screen_h)
    cr.set_source_rgb(0, 0, 0)
    cr.fill()

    keys = []
    # Soft keys, left and right above the pad: drawn, but the platform has no codes for them.
    nav_top = top + screen_h + gap
    soft_w = s * 0.24
    soft_h = s * 0.09
    for side in (0, 1):
        x = margin if side == 0 else width - margin - soft_w
        rounded_rect(cr, x + 0.5, nav_top + s * 0.02 + 0.5, soft_w - 1, soft_h - 1, soft_h / 2)
        cr.set_line_width(1)
        cr.set_source_rgb(*rgb(SOFT_EDGE))
        cr.stroke()
        cr.set_line_width(max(1.5, s * 0.012))
        cr.set_line_cap(cairo.LINE_CAP_ROUND)
        cr.set_source_rgb(*rgb(SOFT_MARK))
        cr.move_to(x + soft_w * 0.36, nav_top + s * 0.02 + soft_h / 2)
        cr.line_to(x + soft_w * 0.64, nav_top + s * 0.02 + soft_h / 2)
        cr.stroke()

    # The five-way pad: a ring of four directions around select.
    cx = width / 2
    cy = nav_top + nav / 2
    outer = nav / 2
    inner = outer * 0.45
    cr.arc(cx, cy, outer, 0, 2 * math.pi)
    cr.set_source(vertical_gradient(cy - outer, cy + outer, PAD_RING, KEY_BOTTOM))
    cr.fill()
    cr.set_line_width(1.2)
    cr.set_source_rgb(*rgb(KEY_EDGE))
    for quarter in range(4):
        a = math.pi / 4 + quarter * math.pi / 2
        cr.move_to(cx + inner * math.cos(a), cy + inner * math.sin(a))
        cr.line_to(cx + outer * math.cos(a), cy + outer * math.sin(a))
    cr.stroke()
    for key, angle in (("right", 0.0), ("down", math.pi / 2), ("left", math.pi), ("up", 3 * math.pi / 2)):
        mid = (inner + outer) / 2
        tip = outer * 0.12
        mx, my = cx + mid * math.cos(angle), cy + mid * math.sin(angle)
        ux, uy = math.cos(angle), math.sin(angle)
        cr.move_to(mx + ux * tip, my + uy * tip)
        cr.line_to(mx - ux * tip * 0.6 - uy * tip, my - uy * tip * 0.6 + ux * tip)
        cr.line_to(mx - ux * tip * 0.6 + uy * tip, my - uy * tip * 0.6 - ux * tip)
        cr.close_path()
        cr.set_source_rgb(*rgb(PAD_MARK))
        cr.fill()
        keys.append({"key": key, "polygon": polygon_points(cx, cy, inner + 1, outer - 1, angle - math.pi / 4,
                                                           angle + math.pi / 4, 10)})
    select_r = inner - s * 0.015
    cr.arc(cx, cy, select_r, 0, 2 * math.pi)
    cr.set_source(vertical_gradient(cy - select_r, cy + select_r, KEY_TOP, KEY_BOTTOM))
    cr.fill_preserve()
    cr.set_line_width(max(1.5, s * 0.012))
    cr.set_source_rgb(*rgb(ACCENT))
    cr.stroke()
    keys.append({"key": "select", "polygon": [
        [int(round(cx + (select_r - 1) * math.cos(2 * math.pi * i / 24))),
         int(round(cy + (select_r - 1) * math.sin(2 * math.pi * i / 24)))] for i in range(24)]})

    # The keypad.
    pad_top = nav_top + nav + gap
    column_w = screen_w / 3
    for row, names in enumerate(KEYPAD):
        for column, key in enumerate(names):
            x = int(round(margin + column * column_w + (column_w - key_w) / 2))
            y = pad_top + row * pitch
            radius = round(key_h * 0.3)
            rounded_rect(cr, x + 0.5, y + 0.5, key_w - 1, key_h - 1, radius)
            cr.set_source(vertical_gradient(y, y + key_h, KEY_TOP, KEY_BOTTOM))
            cr.fill_preserve()
            cr.set_line_width(1)
            cr.set_source_rgb(*rgb(KEY_EDGE))
            cr.stroke()
            draw_label(cr, key, x + key_w / 2, y + key_h / 2, key_h * 0.48)
            keys.append({"key": key, "rect": [x, y, key_w, key_h], "radius": radius})

    surface.flush()
    description = {
        "name": name,
        "screen": {"x": margin, "y": top, "width": screen_w, "height": screen_h},
        "device": {"width": screen_w, "height": screen_h},
        "keys": keys,
    }
    return surface, description


def description_text(description):
    # One key a line keeps the file readable and its diffs small.
    lines = ["{",
             '  "name": %s,' % json.dumps(description["name"]),
             '  "screen": %s,' % json.dumps(description["screen"]),
             '  "device": %s,' % json.dumps(description["device"]),
             '  "keys": [']
    keys = description["keys"]
    for i, key in enumerate(keys):
        lines.append("    %s%s" % (json.dumps(key), "," if i + 1 < len(keys) else ""))
    lines += ["  ]", "}"]
    return "\n".join(lines) + "\n"


def pixels(surface):
    stride = surface.get_stride()
    data = bytes(surface.get_data())
    width = surface.get_width()
    rows = [data[y * stride:y * stride + 4 * width] for y in range(surface.get_height())]
    return surface.get_width(), surface.get_height(), b"".join(rows)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--check", action="store_true", help="compare instead of writing")
    args = parser.parse_args()
    stale = []
    for name, screen_w, screen_h in SKINS:
        folder = os.path.join(HERE, name)
        json_path = os.path.join(folder, "skin.json")
        if not args.check:
            os.makedirs(folder, exist_ok=True)
        for scale, file_name in RENDERINGS:
            surface, description = make_skin(name, screen_w, screen_h, scale)
            image_path = os.path.join(folder, file_name)
            if not args.check:
                surface.write_to_png(image_path)
                continue
            try:
                stored = cairo.ImageSurface.create_from_png(image_path)
            except (OSError, cairo.Error, MemoryError) as error:
                stale.append("%s: cannot read: %s" % (image_path, error))
                continue
            if pixels(stored) != pixels(surface):
                stale.append(image_path)
        text = description_text(description)
        if not args.check:
            with open(json_path, "w", encoding="utf-8") as f:
                f.write(text)
            continue
        try:
            with open(json_path, encoding="utf-8") as f:
                if f.read() != text:
                    stale.append(json_path)
        except OSError as error:
            stale.append("%s: cannot read: %s" % (json_path, error))
    if stale:
        for what in stale:
            print("differs from what make_skins.py makes: %s" % what, file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
