#!/usr/bin/env python3
"""The web page against the handset: the same seeded runs in headless Chromium and in
build/handset, frame for frame.

Each case is one page run (pace=0, virtual clock, view=screen) that keeps the pixels of
some frames in the page (shots=...) and is read back with --dump-dom, and one handset
run with the same seed, keys and frames, whose snapshots are the reference. A frame
matches when the mean absolute difference is at most 2 of 255 and at most 0.5 % of the
pixels are off by more than 48 in some channel (the handset's picture is RGB565, the
canvas 8-bit). Every run must end with the title "done frames=N live_blocks=0".

Usage: web_test.py HANDSET PAGE_FOLDER   (as scripts/test.sh runs it)
"""
import base64
import html
import http.server
import os
import re
import shutil
import struct
import subprocess
import sys
import tempfile
import threading
import zlib

SEED = 7
MEAN_LIMIT = 2.0
OFF_BY = 48
OFF_SHARE_LIMIT = 0.005

CHROMIUM_FLAGS = [
    "--headless", "--use-gl=angle", "--use-angle=swiftshader", "--enable-unsafe-swiftshader",
    "--disable-gpu", "--disable-quic", "--no-first-run", "--disable-background-networking",
    "--disable-component-update", "--disable-sync",
]

# name, frames to compare, frames to run, key script (the handset's syntax), asset present,
# whether the page draws only the frames compared (draw=shots: swiftshader makes every
# drawn frame cost, and the frames in between change no pixel that is compared; every GL
# call that changes state still runs)
CASES = [
    # A frame of each scene at rest, one during the first camera flight, and a whole
    # playlist cycle (9585 frames at 16 ms) to see every block given back.
    ("cycle", {300: "flag", 700: "flight", 2550: "cubes", 4650: "ship", 6800: "spheres", 8900: "ropes"},
     9585, "", True, True),
    # The star key switches scenes, the steering keys and a game key play the block game,
    # and a scripted suspend and resume stop the batches and start them again.
    ("keys", {400: "after star", 700: "after steering", 1000: "after game key and suspend"},
     1000, "200:star,450:left,460:left,470:right,480:up,600:5,800:suspend,805:resume", True, False),
    # Without the asset the flag scene draws no flag, and nothing fails.
    ("no-asset", {200: "flag scene without its texture"}, 300, "", False, False),
]

# What the page plants with leftover=KIND, how the title counts it, and the console's line.
LEFTOVERS = [
    ("timer", "live_blocks=0 timers=1", "demo3d: the applet left 1 timer armed after it was released"),
    ("surface", "live_blocks=0 surfaces=1", "demo3d: the applet left 1 EGL surface undestroyed"),
    ("block", "live_blocks=1", "demo3d: live platform block: 32 bytes, tag leftover line 1"),
]


def read_png(path):
    """8-bit RGB or RGBA, non-interlaced PNG (as the handset writes) -> (w, h, rgb bytes)."""
    with open(path, "rb") as f:
        data = f.read()
    assert data[:8] == b"\x89PNG\r\n\x1a\n", path
    pos, idat, width = 8, b"", 0
    while pos < len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        if kind == b"IHDR":
            width, height, depth, colour, _, _, interlace = struct.unpack(">IIBBBBB", body)
            assert depth == 8 and colour in (2, 6) and interlace == 0, (path, depth, colour)
            channels = 3 if colour == 2 else 4
        elif kind == b"IDAT":
            idat += body
        pos += 12 + length
    raw = zlib.decompress(idat)
    stride = width * channels
    rows, previous = [], bytearray(stride)
    for y in range(height):
        line = raw[y * (stride + 1):(y + 1) * (stride + 1)]
        kind, row = line[0], bytearray(line[1:])
        for x in range(stride):
            a = row[x - channels] if x >= channels else 0
            b = previous[x]
            c = previous[x - channels] if x >= channels else 0
            if kind == 1:
                row[x] = (row[x] + a) & 255
            elif kind == 2:
                row[x] = (row[x] + b) & 255
            elif kind == 3:
                row[x] = (row[x] + (a + b) // 2) & 255
            elif kind == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                row[x] = (row[x] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
        rows.append(bytes(row))
        previous = row
    pixels = b"".join(rows)
    if channels == 4:
        pixels = b"".join(pixels[i:i + 3] for i in range(0, len(pixels), 4))
    return width, height, pixels


def difference(page, handset, width, height):
    """(mean absolute difference over all channels, share of pixels off by more than OFF_BY)."""
    total, off = 0, 0
    for i in range(0, width * height * 3, 3):
        d = (abs(page[i] - handset[i]), abs(page[i + 1] - handset[i + 1]), abs(page[i + 2] - handset[i + 2]))
        total += d[0] + d[1] + d[2]
        if max(d) > OFF_BY:
            off += 1
    return total / (width * height * 3), off / (width * height)


class QuietHandler(http.server.SimpleHTTPRequestHandler):
    def log_message(self, *args):
        pass


def serve(folder):
    handler = lambda *a, **k: QuietHandler(*a, directory=folder, **k)
    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), handler)
    threading.Thread(target=server.serve_forever, daemon=True).start()
    return server


def run_page(port, fragment, profile):
    flags = list(CHROMIUM_FLAGS)
    if os.geteuid() == 0:
        flags.append("--no-sandbox")  # Chromium refuses to run as root with its sandbox
    url = "http://127.0.0.1:%d/index.html#%s" % (port, fragment)
    # Virtual time runs out only once the page is idle; the run itself is bounded by frames.
    # The console goes to stderr with the browser's own log.
    result = subprocess.run(["chromium", *flags, "--user-data-dir=" + profile, "--virtual-time-budget=100000000",
                             "--enable-logging=stderr", "--v=0", "--dump-dom", url],
                            capture_output=True, text=True, timeout=900)
    dom = result.stdout
    title = re.search(r"<title>([^<]*)</title>", dom)
    shots = {}
    for match in re.finditer(r'<pre class="shot" data-frame="(\d+)" data-size="(\d+)x(\d+)">([^<]*)</pre>', dom):
        shots[int(match.group(1))] = (int(match.group(2)), int(match.group(3)), base64.b64decode(match.group(4)))
    return (html.unescape(title.group(1)) if title else "(no title)"), shots, result.stderr


def screenshot_page(port, fragment, profile, path):
    """The page as Chromium composites it, in a window of the device's size."""
    flags = list(CHROMIUM_FLAGS)
    if os.geteuid() == 0:
        flags.append("--no-sandbox")
    url = "http://127.0.0.1:%d/index.html#%s" % (port, fragment)
    subprocess.run(["chromium", *flags, "--user-data-dir=" + profile, "--virtual-time-budget=100000000",
                    "--window-size=240,320", "--hide-scrollbars", "--screenshot=" + path, url],
                   capture_output=True, text=True, timeout=900)
    return read_png(path) if os.path.exists(path) else None


def run_handset(handset, folder, frames, keys, every, module_dir):
    args = [handset, os.path.join(module_dir, "demo3d.so"), "--seed", str(SEED), "--clock", "virtual",
            "--frames", str(frames), "--shots", folder, "--every", str(every), "--strict"]
    if keys:
        args += ["--keys", keys]
    subprocess.run(args, check=True, capture_output=True, timeout=900)


def main():
    handset, page_folder = sys.argv[1], sys.argv[2]
    applet_dir = os.path.join(os.path.dirname(os.path.abspath(handset)), "applet")
    passed, failed = 0, 0
    work = tempfile.mkdtemp(prefix="demo3d-web-")
    try:
        for name, compare, frames, keys, with_asset, shots_only in CASES:
            site = os.path.join(work, name, "site")
            shutil.copytree(page_folder, site)
            module_dir = applet_dir
            if not with_asset:
                os.remove(os.path.join(site, "american_flag.tga"))
                module_dir = os.path.join(work, name, "applet")
                os.makedirs(module_dir)
                shutil.copy(os.path.join(applet_dir, "demo3d.so"), module_dir)
            server = serve(site)
            fragment = "seed=%d&frames=%d&clock=virtual&pace=0&view=screen&shots=%s" % (
                SEED, frames, ",".join(str(f) for f in sorted(compare)))
            if keys:
                fragment += "&keys=" + keys
            if shots_only:
                fragment += "&draw=shots"
            title, shots, log = run_page(server.server_address[1], fragment, os.path.join(work, name, "profile"))
            server.shutdown()
            every = 50 if all(f % 50 == 0 for f in compare) else 1
            reference = os.path.join(work, name, "handset")
            run_handset(handset, reference, frames, keys, every, module_dir)

            expected_title = "done frames=%d live_blocks=0" % frames
            ok = title == expected_title
            print("%s %s: title %r%s" % ("ok  " if ok else "FAIL", name, title,
                                         "" if ok else " (expected %r)" % expected_title))
            passed, failed = (passed + 1, failed) if ok else (passed, failed + 1)
            for frame, what in sorted(compare.items()):
                if frame not in shots:
                    print("FAIL %s frame %d (%s): the page kept no shot of it" % (name, frame, what))
                    failed += 1
                    continue
                width, height, page = shots[frame]
                hw, hh, wanted = read_png(os.path.join(reference, "frame-%06d.png" % frame))
                if (hw, hh) != (width, height):
                    print("FAIL %s frame %d (%s): page %dx%d, handset %dx%d" % (name, frame, what, width, height, hw, hh))
                    failed += 1
                    continue
                mean, share = difference(page, wanted, width, height)
                ok = mean <= MEAN_LIMIT and share <= OFF_SHARE_LIMIT
                print("%s %s frame %d (%s): mean abs diff %.3f, %.3f %% of pixels off by > %d" % (
                    "ok  " if ok else "FAIL", name, frame, what, mean, 100 * share, OFF_BY))
                passed, failed = (passed + 1, failed) if ok else (passed, failed + 1)
            if failed and os.environ.get("DEMO3D_WEB_LOG"):
                sys.stderr.write(log)

        # Leaving the page stops the applet where it is, though the run is waiting for the
        # browser in the middle of a batch, and everything is given back. Without leaving,
        # the run would not end: it has no frame count.
        site = os.path.join(work, "cycle", "site")
        server = serve(site)
        title, _, log = run_page(server.server_address[1], "seed=%d&clock=virtual&pace=0&view=screen&leave=400" % SEED,
                                 os.path.join(work, "leave-profile"))
        server.shutdown()
        left = re.fullmatch(r"done frames=(\d+) live_blocks=0", title)
        ok = left is not None and int(left.group(1)) >= 400
        print("%s leaving the page: title %r" % ("ok  " if ok else "FAIL", title))
        passed, failed = (passed + 1, failed) if ok else (passed, failed + 1)

        # Hiding the tab suspends the applet and showing it resumes, between batches, as
        # the console says; the handset given the same suspend and resume at the same
        # frames then shows the same frame afterwards.
        frames = 400
        server = serve(site)
        title, shots, log = run_page(server.server_address[1], "seed=%d&frames=%d&clock=virtual&pace=0&view=screen"
                                     "&hide=100:5000&shots=%d" % (SEED, frames, frames), os.path.join(work, "hide-profile"))
        server.shutdown()
        steps = re.findall(r"demo3d: frame (\d+): (suspend|resume)", log)
        ok = title == "done frames=%d live_blocks=0" % frames and [s[1] for s in steps] == ["suspend", "resume"]
        print("%s hiding the tab: title %r, console %s" % ("ok  " if ok else "FAIL", title,
                                                          ", ".join("%s at frame %s" % (s[1], s[0]) for s in steps)))
        passed, failed = (passed + 1, failed) if ok else (passed, failed + 1)
        if ok and frames in shots:
            reference = os.path.join(work, "hide-handset")
            run_handset(handset, reference, frames, ",".join("%s:%s" % step for step in steps), 50, applet_dir)
            width, height, page = shots[frames]
            hw, hh, wanted = read_png(os.path.join(reference, "frame-%06d.png" % frames))
            mean, share = difference(page, wanted, width, height)
            ok = (hw, hh) == (width, height) and mean <= MEAN_LIMIT and share <= OFF_SHARE_LIMIT
            print("%s hiding the tab, frame %d: mean abs diff %.3f, %.3f %% of pixels off by > %d" % (
                "ok  " if ok else "FAIL", frames, mean, 100 * share, OFF_BY))
            passed, failed = (passed + 1, failed) if ok else (passed, failed + 1)
        elif ok:
            print("FAIL hiding the tab: the page kept no shot of frame %d" % frames)
            failed += 1

        # What the applet leaves behind is named in the console and counted in the title,
        # as the handset reports it: each kind planted alone once the applet is released.
        for kind, counted, line in LEFTOVERS:
            server = serve(site)
            title, _, log = run_page(server.server_address[1], "seed=%d&frames=30&clock=virtual&pace=0&view=screen"
                                     "&leftover=%s" % (SEED, kind), os.path.join(work, "leftover-%s-profile" % kind))
            server.shutdown()
            wanted = "done frames=30 " + counted
            ok = title == wanted and line in log
            print("%s leftover %s: title %r%s%s" % ("ok  " if ok else "FAIL", kind, title,
                                                   "" if title == wanted else " (expected %r)" % wanted,
                                                   "" if line in log else ", console lacks %r" % line))
            passed, failed = (passed + 1, failed) if ok else (passed, failed + 1)

        # What the page shows with view=screen is the canvas alone at the top-left, at
        # device size: Chromium's own screenshot of it is the handset's last frame.
        frames = 300
        site = os.path.join(work, "cycle", "site")
        server = serve(site)
        shot = screenshot_page(server.server_address[1], "seed=%d&frames=%d&clock=virtual&pace=0&view=screen" % (
            SEED, frames), os.path.join(work, "screen-profile"), os.path.join(work, "screen.png"))
        server.shutdown()
        reference = os.path.join(work, "cycle", "handset", "frame-%06d.png" % frames)
        if shot is None:
            print("FAIL view=screen: Chromium took no screenshot")
            failed += 1
        else:
            width, height, page = shot
            hw, hh, wanted = read_png(reference)
            if (width, height) != (hw, hh):
                print("FAIL view=screen: screenshot %dx%d, handset %dx%d" % (width, height, hw, hh))
                failed += 1
            else:
                mean, share = difference(page, wanted, width, height)
                ok = mean <= MEAN_LIMIT and share <= OFF_SHARE_LIMIT
                print("%s view=screen frame %d as composited: mean abs diff %.3f, %.3f %% of pixels off by > %d" % (
                    "ok  " if ok else "FAIL", frames, mean, 100 * share, OFF_BY))
                passed, failed = (passed + 1, failed) if ok else (passed, failed + 1)
    finally:
        shutil.rmtree(work, ignore_errors=True)
    print("web: %d passed, %d failed" % (passed, failed))
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
