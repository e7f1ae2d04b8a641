"""The web page as a person meets it, in headless Chromium through the DevTools protocol:
the layout at phone, laptop and desktop sizes (and after a resize), touch and the keyboard
on the drawn keys, help, pause, stop and restart, errors and a changed address.

Run by web_test.py after its frame-for-frame cases (run() below); alone:
    page_test.py HANDSET PAGE_FOLDER
    page_test.py --pictures PAGE_FOLDER FOLDER   (the README's pictures of a phone and a laptop)"""
import base64
import os
import re
import shutil
import subprocess
import sys
import tempfile
import time

import devtools
import web_test

SEED = web_test.SEED
BAR = 32  # the page's bar over the handset, CSS pixels

# name, width, height, device pixel ratio, mobile (touch), then a size to resize to
VIEWPORTS = [
    ("phone 390x844 at 3", 390, 844, 3, True, None),
    ("phone landscape 844x390 at 3", 844, 390, 3, True, None),
    ("small phone 320x480 at 2", 320, 480, 2, True, None),
    ("laptop 1280x720", 1280, 720, 1, False, None),
    ("desktop 1920x1080", 1920, 1080, 1, False, None),
    ("4K 3840x2160", 3840, 2160, 1, False, None),
    ("window 800x600 resized to 500x400", 800, 600, 1, False, (500, 400)),
]

GEOMETRY = """(function () {
  var box = function (e) { var r = e.getBoundingClientRect(); return [r.left, r.top, r.right, r.bottom]; };
  return {view: [innerWidth, innerHeight], dpr: devicePixelRatio, screen: box(document.getElementById('canvas')),
          device: box(document.getElementById('device')),
          arrangement: Module.demo3dPage.arrangement ? Module.demo3dPage.arrangement.name : null,
          keys: Array.prototype.map.call(document.querySelectorAll('#keys .key'), function (k) {
            return [k.getAttribute('data-key'), box(k)]; })};
})()"""

STATE = "document.body.getAttribute('data-state')"


class Results:
    def __init__(self):
        self.passed = 0
        self.failed = 0

    def check(self, ok, text):
        print("%s %s" % ("ok  " if ok else "FAIL", text))
        if ok:
            self.passed += 1
        else:
            self.failed += 1
        return ok


def layout_faults(g):
    """What is wrong with a laid out page: [] when the handset is whole, centred and exact."""
    faults = []
    width, height = g["view"]
    inside = lambda b: b[0] >= -0.01 and b[1] >= -0.01 and b[2] <= width + 0.01 and b[3] <= height + 0.01
    if not inside(g["screen"]):
        faults.append("the screen %s is not inside the viewport" % g["screen"])
    outside = [name for name, b in g["keys"] if not inside(b)]
    if len(g["keys"]) != 17 or outside:
        faults.append("keys outside the viewport: %s (of %d)" % (outside, len(g["keys"])))
    scale = (g["screen"][2] - g["screen"][0]) * g["dpr"] / 240
    scale_y = (g["screen"][3] - g["screen"][1]) * g["dpr"] / 320
    if scale < 1 - 1e-6 or abs(scale - round(scale)) > 0.01 or abs(scale_y - scale) > 0.01:
        faults.append("the screen is %.3f x %.3f physical pixels per device pixel" % (scale, scale_y))
    left, right = g["device"][0], width - g["device"][2]
    above, below = g["device"][1] - BAR, height - g["device"][3]
    if abs(left - right) > 1.01 or abs(above - below) > 1.01:
        faults.append("not centred: %.1f left, %.1f right, %.1f above, %.1f below" % (left, right, above, below))
    return faults


def open_page(browser, url, width, height, dpr, mobile):
    page = devtools.Page(browser)
    page.viewport(width, height, dpr, mobile, mobile)
    page.go(url)
    page.wait_for("window.Module && Module.demo3dPage && Module.demo3dPage.arrangement && %s != 'loading'" % STATE)
    return page


def center(box):
    return (box[0] + box[2]) / 2, (box[1] + box[3]) / 2


def key_box(page, name):
    g = page.evaluate(GEOMETRY)
    return dict(g["keys"])[name]


def lit(page):
    return page.evaluate("Array.prototype.map.call(document.querySelectorAll('#keys .key.lit'), "
                         "function (k) { return k.getAttribute('data-key'); }).sort().join(' ')")


def key_steps(page):
    """The person's key steps the page's console gave, in the handset's script words."""
    return [m.group(1) for line in page.console() for m in [re.match(r"demo3d: key step (\S+)", line)] if m]


def shots_of(page, run):
    selector = "pre.shot[data-run='%d']" % run if run > 1 else "pre.shot:not([data-run])"
    return page.evaluate("Array.prototype.map.call(document.querySelectorAll(\"%s\"), function (s) { "
                         "return [+s.getAttribute('data-frame'), s.textContent]; })" % selector)


def pictures(page_folder, folder, work):
    """The README's pictures of the page, mid-run: a phone and a laptop."""
    server = web_test.serve(page_folder)
    base = "http://127.0.0.1:%d/index.html" % server.server_address[1]
    browser = devtools.Browser(os.path.join(work, "pictures-profile"))
    try:
        for file, width, height, dpr, mobile in [("web-phone.png", 390, 844, 3, True),
                                                  ("web-laptop.png", 1280, 720, 1, False)]:
            page = open_page(browser, base + "#seed=1&clock=virtual", width, height, dpr, mobile)
            page.wait_for("Module.demo3dPage.frames >= 300")
            page.screenshot(os.path.join(folder, file))
            print("page: wrote %s" % os.path.join(folder, file))
    finally:
        browser.close()
        server.shutdown()


def run(handset, page_folder, work, results):
    applet_dir = os.path.join(os.path.dirname(os.path.abspath(handset)), "applet")
    server = web_test.serve(page_folder)
    base = "http://127.0.0.1:%d/index.html" % server.server_address[1]
    browser = devtools.Browser(os.path.join(work, "devtools-profile"))

    def case_layout():
        # Layout: the screen and every key inside the viewport, whole physical pixels per
        # device pixel, centred; again after the window is resized.
        for name, width, height, dpr, mobile, resized in VIEWPORTS:
            page = open_page(browser, base + "#seed=%d&clock=virtual&frames=30" % SEED, width, height, dpr, mobile)
            g = page.evaluate(GEOMETRY)
            faults = layout_faults(g)
            if resized:
                page.viewport(resized[0], resized[1], dpr, mobile, mobile)
                page.wait_for("innerWidth == %d && Module.demo3dPage.viewSeen[0] == %d" % (resized[0], resized[0]))
                g = page.evaluate(GEOMETRY)
                faults += ["after the resize: " + f for f in layout_faults(g)]
            scale = (g["screen"][2] - g["screen"][0]) * g["dpr"] / 240
            results.check(not faults, "layout %s: %s, %g physical pixels per device pixel%s" % (
                name, g["arrangement"], scale, "" if not faults else ": " + "; ".join(faults)))

    def case_star():
        # A touch on star switches the scene: the page's frame after it is the handset's
        # frame after the same key step. The run goes at the display's pace, so that the
        # touch comes long before the frame compared.
        frame = 360
        page = open_page(browser, base + "#seed=%d&clock=virtual&frames=%d&shots=%d" % (SEED, frame, frame),
                         390, 844, 3, True)
        page.wait_for("Module.demo3dPage.frames >= 30")
        star = center(key_box(page, "star"))
        page.touch("touchStart", [(star[0], star[1], 1)])
        held = lit(page)
        page.wait_for("Module.demo3dPage.frames >= 60")
        page.touch("touchEnd", [])
        page.wait_for("%s == 'stopped'" % STATE)
        steps = key_steps(page)
        ok = results.check(held == "star" and [s.split(":")[1] for s in steps] == ["+star", "-star"],
                           "a touch on star: lit %r while held, key steps %s" % (held, steps))
        if ok and frame < int(steps[0].split(":")[0]) + 200:
            results.check(False, "the touch came too late (frame %s) for frame %d to show the next scene" % (steps[0], frame))
        elif ok:
            shot = dict(shots_of(page, 1)).get(frame)
            reference = os.path.join(work, "star-handset")
            web_test.run_handset(handset, reference, frame, ",".join(steps), 1, applet_dir)
            plain = os.path.join(work, "star-plain")
            web_test.run_handset(handset, plain, frame, "", frame, applet_dir)
            if shot is None:
                results.check(False, "a touch on star: the page kept no shot of frame %d" % frame)
            else:
                pixels = base64.b64decode(shot)
                _, _, wanted = web_test.read_png(os.path.join(reference, "frame-%06d.png" % frame))
                _, _, unswitched = web_test.read_png(os.path.join(plain, "frame-%06d.png" % frame))
                mean, share = web_test.difference(pixels, wanted, 240, 320)
                apart, _ = web_test.difference(pixels, unswitched, 240, 320)
                results.check(mean <= web_test.MEAN_LIMIT and share <= web_test.OFF_SHARE_LIMIT and apart > 10,
                              "a touch on star, frame %d against the handset's replay: mean abs diff %.3f, %.3f %% off "
                              "(%.1f from the run without it)" % (frame, mean, 100 * share, apart))

    def case_touch():
        # Touch: a finger sliding off a held key lets go of it at once; two fingers hold
        # two keys. The mouse presses and releases the same way.
        page = open_page(browser, base + "#seed=%d&clock=virtual" % SEED, 390, 844, 3, True)
        four, six, five = center(key_box(page, "4")), center(key_box(page, "6")), center(key_box(page, "5"))
        page.touch("touchStart", [(four[0], four[1], 1)])
        before = lit(page)
        page.touch("touchMove", [(four[0], four[1] - 200, 1)])
        after = lit(page)
        page.wait_for("document.querySelectorAll('#keys .key.lit').length == 0")
        page.touch("touchEnd", [])
        page.touch("touchStart", [(four[0], four[1], 1), (six[0], six[1], 2)])
        both = lit(page)
        page.touch("touchEnd", [])
        page.mouse("mousePressed", five[0], five[1])
        clicked = lit(page)
        page.mouse("mouseReleased", five[0], five[1])
        results.check(before == "4" and after == "" and both == "4 6" and clicked == "5",
                      "touch: lit %r, slid off %r, two fingers %r, mouse %r" % (before, after, both, clicked))
        # The run takes them between its batches, in order.
        deadline = time.monotonic() + 60
        while len(key_steps(page)) < 8 and time.monotonic() < deadline:
            time.sleep(0.1)
            page.evaluate("0")  # the console's lines come in with the answers
        steps = [s.split(":")[1] for s in key_steps(page)]
        results.check(steps[:2] == ["+4", "-4"] and steps[2:4] in (["+4", "+6"], ["+6", "+4"]) and
                      sorted(steps[4:6]) == ["-4", "-6"] and steps[6:8] == ["+5", "-5"],
                      "touch and mouse reach the applet as presses and releases: %s" % steps)

    def case_keyboard():
        # The keyboard: each of the twelve keypad keys lights its key while held.
        keys = [("1", "Digit1", 49), ("2", "Digit2", 50), ("3", "Digit3", 51), ("4", "Digit4", 52),
                ("5", "Digit5", 53), ("6", "Digit6", 54), ("7", "Digit7", 55), ("8", "Digit8", 56),
                ("9", "Digit9", 57), ("0", "Digit0", 48), ("star", "NumpadMultiply", 106), ("pound", "#", 51)]
        page = open_page(browser, base + "#seed=%d&clock=virtual" % SEED, 1280, 720, 1, False)
        seen = {}
        for name, code, key_code in keys:
            char = {"star": "*", "pound": "#"}.get(name, name)
            params = {"type": "keyDown", "key": char, "code": code if name != "pound" else "Digit3",
                      "windowsVirtualKeyCode": key_code, "text": char, "modifiers": 8 if name == "pound" else 0}
            page.browser.call("Input.dispatchKeyEvent", params)
            down = lit(page)
            params["type"] = "keyUp"
            del params["text"]
            page.browser.call("Input.dispatchKeyEvent", params)
            seen[name] = (down, lit(page))
        wrong = {name: s for name, s in seen.items() if s != (name, "")}
        results.check(not wrong, "the keyboard lights each keypad key while held%s" % (
            "" if not wrong else ": wrong %s" % wrong))

    def case_help_and_pause():
        # h opens the help (what each control does) and closes it; p pauses with the
        # overlay over the screen, and p again resumes.
        page = open_page(browser, base + "#seed=%d&clock=virtual" % SEED, 1280, 720, 1, False)
        page.key("keyDown", "h", "KeyH", 72, "h")
        page.key("keyUp", "h", "KeyH", 72)
        rows = page.evaluate("document.getElementById('help').hidden ? -1 : document.getElementById('help-table').rows.length")
        page.key("keyDown", "h", "KeyH", 72, "h")
        page.key("keyUp", "h", "KeyH", 72)
        closed = page.evaluate("document.getElementById('help').hidden")
        results.check(rows > 5 and closed, "h opens the help (%d rows of controls) and closes it" % rows)
        page.key("keyDown", "p", "KeyP", 80, "p")
        page.key("keyUp", "p", "KeyP", 80)
        page.wait_for("%s == 'paused'" % STATE)
        overlay = page.evaluate("(function () { var o = document.getElementById('overlay'), c = document.getElementById('canvas');"
                                "var a = o.getBoundingClientRect(), b = c.getBoundingClientRect();"
                                "return getComputedStyle(o).display != 'none' && a.left <= b.left && a.right >= b.right &&"
                                " a.top <= b.top && a.bottom >= b.bottom ? document.getElementById('paused').textContent : '';"
                                "})()")
        title = page.evaluate("document.title")
        page.key("keyDown", "p", "KeyP", 80, "p")
        page.key("keyUp", "p", "KeyP", 80)
        page.wait_for("%s == 'running'" % STATE)
        results.check("press p or tap to resume" in overlay and "paused" in title,
                      "p pauses: overlay %r, title %r; p again resumes" % (overlay, title))

    def case_heap_panel():
        # The heap panel, opened with the bar's button at a phone's size while paused: the
        # session's figures at that frame, the blocks and objects those the handset's
        # --cycle-report gives for the same seed and keys (five stars end a cycle at frame
        # 99; the bytes differ, wasm32's objects being smaller). F2 closes it.
        keys = ",".join("%d:+star,%d:-star" % (18 * n, 18 * n) for n in range(1, 6))
        report = subprocess.run([handset, os.path.join(applet_dir, "demo3d.so"), "--headless", "--seed", str(SEED),
                                 "--clock", "virtual", "--keys", keys, "--frames", "100", "--cycle-report"],
                                check=True, capture_output=True, text=True, timeout=300).stdout
        reported = dict(pair.split("=") for pair in report.split("\n")[0].split())
        page = open_page(browser, base + "#seed=%d&clock=virtual&keys=%s" % (SEED, keys), 360, 640, 2, True)
        page.wait_for("Module.demo3dPage.frames >= 120")
        page.key("keyDown", "p", "KeyP", 80, "p")
        page.key("keyUp", "p", "KeyP", 80)
        page.wait_for("%s == 'paused'" % STATE)
        button = page.evaluate("(function () { var r = document.getElementById('heap-button').getBoundingClientRect();"
                               " return [r.left, r.top, r.right, r.bottom]; })()")
        tap = center(button)
        page.touch("touchStart", [(tap[0], tap[1], 1)])
        page.touch("touchEnd", [])
        page.wait_for("!document.getElementById('heap').hidden")
        lines = page.wait_for("(function () { var l = Array.prototype.map.call(document.querySelectorAll('#heap div'),"
                              " function (d) { return d.textContent; }); return l.length > 5 && l; })()", timeout=30)
        frames = page.evaluate("Module.demo3dPage.frames")
        box = page.evaluate("(function () { var r = document.getElementById('heap').getBoundingClientRect();"
                            " return [r.left, r.top, r.right, r.bottom, innerWidth, innerHeight]; })()")
        page.screenshot(os.path.join(work, "heap-360x640.png"))
        wanted = ["frame %d" % frames, "flag, paused", " in %s blocks" % reported["live_blocks"],
                  "objects alive %s" % reported["live_objects"], "timers armed 0"]
        text = "\n".join(lines or [])
        missing = [w for w in wanted if w not in text]
        inside = box[0] >= 0 and box[1] >= BAR and box[2] <= box[4] and box[3] <= box[5]
        results.check(not missing and "GL" not in text and inside,
                      "the Heap button at 360x640 shows the session's figures (%s%s): %r" % (
                          "inside the viewport" if inside else "outside the viewport %s" % box,
                          "" if not missing else ", missing %s" % missing, lines))
        page.key("keyDown", "F2", "F2", 113)
        page.key("keyUp", "F2", "F2", 113)
        closed = page.wait_for("document.getElementById('heap').hidden", timeout=30)
        page.viewport(1280, 720, 1, False, False)
        page.key("keyDown", "F2", "F2", 113)
        page.key("keyUp", "F2", "F2", 113)
        opened = page.wait_for("!document.getElementById('heap').hidden", timeout=30)
        page.screenshot(os.path.join(work, "heap-1280x720.png"))
        results.check(closed and opened, "F2 closes the panel and opens it again")

    def case_restart():
        # Stop and restart: the restart's frames are those of the fresh load.
        shots = "30,90"
        page = open_page(browser, base + "#seed=%d&clock=virtual&pace=0&frames=90&shots=%s" % (SEED, shots), 1280, 720, 1, False)
        page.wait_for("%s == 'stopped'" % STATE)
        page.evaluate("document.getElementById('restart').click()")
        page.wait_for("document.querySelectorAll(\"pre.shot[data-run='2']\").length == 2 && %s == 'stopped'" % STATE)
        first, again = dict(shots_of(page, 1)), dict(shots_of(page, 2))
        results.check(sorted(first) == [30, 90] and first == again,
                      "restart after the stop gives the frames of the fresh load (frames %s: %s)" % (
                          shots, "same" if first == again else "differ"))
        # Esc stops a run that has no end of its own.
        page.go(base + "#seed=%d&clock=virtual" % SEED)
        page.wait_for("%s == 'running'" % STATE)
        page.key("keyDown", "Escape", "Escape", 27)
        page.wait_for("%s == 'stopped'" % STATE)
        text = page.evaluate("document.getElementById('stopped-text').textContent")
        done = page.evaluate("document.body.getAttribute('data-done')")
        results.check(re.fullmatch(r"Stopped after \d+ frames\.", text) is not None and done.endswith(" live_blocks=0"),
                      "Esc stops the run: %r, %r" % (text, done))

    def case_errors():
        # Errors over the screen in the page's words; a changed # runs the new options.
        page = devtools.Page(browser)
        page.viewport(390, 844, 3, True, True)
        for fragment, said in [("seed=abc", "seed: not a whole number"),
                               ("keys=12%zzstar", "\"%zz\" is not a percent escape"),
                               ("frames=10&zoom=2", "unknown option zoom")]:
            page.go(base + "#" + fragment)
            page.wait_for("%s == 'error'" % STATE)
            text = page.evaluate("document.getElementById('error-text').textContent")
            shown = page.evaluate("getComputedStyle(document.getElementById('overlay')).display")
            results.check(said in text and shown != "none", "#%s: the banner says %r" % (fragment, text))
        done = "(document.body.getAttribute('data-done') || '').indexOf('done frames=%d ') == 0 && %s == 'stopped' && " \
               "document.body.getAttribute('data-done')"
        page.evaluate("location.hash = 'seed=%d&clock=virtual&pace=0&frames=40'" % SEED)
        said = page.wait_for(done % (40, STATE))
        results.check(said == "done frames=40 live_blocks=0", "a changed # after an error runs the new options: %r" % said)
        page.go(base + "#seed=%d&clock=virtual" % SEED)
        page.wait_for("Module.demo3dPage.frames > 10")
        page.evaluate("location.hash = 'seed=%d&clock=virtual&pace=0&frames=25'" % SEED)
        said = page.wait_for(done % (25, STATE))
        results.check(said == "done frames=25 live_blocks=0", "a changed # during a run stops it and runs the new "
                      "options: %r" % said)

    def case_suspend():
        # A scripted suspend with no resume ends the run and says so, as on the handset.
        page = devtools.Page(browser)
        page.viewport(390, 844, 3, True, True)
        page.go(base + "#seed=%d&clock=virtual&pace=0&keys=50:suspend" % SEED)
        page.wait_for("%s == 'stopped'" % STATE)
        text = page.evaluate("document.getElementById('stopped-text').textContent")
        # The script's steps are taken between batches of frames, as on the handset.
        results.check(re.search(r"suspended the applet at frame 5\d and never resumed it", text) is not None,
                      "a scripted suspend without resume: %r" % text)

    cases = [case_layout, case_star, case_touch, case_keyboard, case_help_and_pause, case_heap_panel, case_restart,
             case_errors, case_suspend]
    try:
        for case in cases:
            try:
                case()
            except devtools.DevToolsError as error:
                # A page that never came to the state waited for.
                results.check(False, "%s: %s" % (case.__name__[5:], error))
    finally:
        browser.close()
        server.shutdown()


def main():
    results = Results()
    work = tempfile.mkdtemp(prefix="demo3d-page-")
    try:
        if sys.argv[1] == "--pictures":
            pictures(sys.argv[2], sys.argv[3], work)
            return 0
        run(sys.argv[1], sys.argv[2], work, results)
    finally:
        shutil.rmtree(work, ignore_errors=True)
    print("page: %d passed, %d failed" % (results.passed, results.failed))
    return 1 if results.failed else 0


if __name__ == "__main__":
    sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
    sys.exit(main())
