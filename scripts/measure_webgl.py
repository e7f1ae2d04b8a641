#!/usr/bin/env python3
"""WebGL calls a frame and the time of a playlist cycle, for one or more builds of the web
page side by side (each a folder as scripts/build-web.sh leaves it), in headless Chromium.

    scripts/measure_webgl.py calls PAGE_FOLDER...   # WebGL calls in a frame of each scene
    scripts/measure_webgl.py cycle PAGE_FOLDER...   # wall time of a whole cycle, every frame drawn
    scripts/measure_webgl.py undrawn PAGE_FOLDER... # the same with nothing cleared or drawn
    FRAMES=N scripts/measure_webgl.py cycle ...     # the first N frames only

"calls" serves a copy of the page with a script put before the page's own that counts every
call on WebGL2RenderingContext between two presentations (blitFramebuffer to the canvas),
and draws only the measured frames (draw=shots: the frames between run every call but
clearing and drawing, so the first draws of a measured frame may set uniforms that the
frame before would have set). "cycle" runs the page unchanged, frames as fast as they
come on the virtual clock, and times Chromium from start to exit. The folders take turns.
"""
import os
import re
import shutil
import subprocess
import sys
import tempfile
import time

# The page test's way of serving a page and running Chromium.
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "web"))
from web_test import CHROMIUM_FLAGS, serve  # noqa: E402

SEED = 7
CYCLE_FRAMES = 9585
# A frame of each scene at rest (the same frames as the page test compares).
SCENE_FRAMES = {300: "flag", 2550: "cubes", 4650: "ship", 6800: "spheres", 8900: "ropes"}
COUNTER = """<script>
(function () {
  var wanted = {%s};
  var frame = 1, calls = 0, byName = {}, out = {};
  var proto = WebGL2RenderingContext.prototype;
  Object.getOwnPropertyNames(proto).forEach(function (name) {
    var d = Object.getOwnPropertyDescriptor(proto, name);
    if (!d || typeof d.value !== "function" || name === "constructor") return;
    var original = d.value;
    proto[name] = function () {
      calls++;
      byName[name] = (byName[name] || 0) + 1;
      var result = original.apply(this, arguments);
      if (name === "blitFramebuffer") {
        if (wanted[frame]) {
          var names = Object.keys(byName).sort(function (a, b) { return byName[b] - byName[a]; });
          out[frame] = calls + " " + names.map(function (n) { return n + "=" + byName[n]; }).join(",");
          var pre = document.getElementById("webgl-calls");
          if (!pre) { pre = document.createElement("pre"); pre.id = "webgl-calls"; document.body.appendChild(pre); }
          pre.textContent = Object.keys(out).map(function (f) { return "frame " + f + " " + out[f]; }).join("\\n");
        }
        frame++; calls = 0; byName = {};
      }
      return result;
    };
  });
})();
</script>
"""


def run(site, fragment, work):
    flags = list(CHROMIUM_FLAGS)
    if os.geteuid() == 0:
        flags.append("--no-sandbox")
    server = serve(site)
    profile = tempfile.mkdtemp(dir=work)
    url = "http://127.0.0.1:%d/index.html#%s" % (server.server_address[1], fragment)
    start = time.monotonic()
    result = subprocess.run(["chromium", *flags, "--user-data-dir=" + profile, "--virtual-time-budget=100000000",
                             "--dump-dom", url], capture_output=True, text=True, timeout=3600)
    elapsed = time.monotonic() - start
    server.shutdown()
    title = re.search(r"<title>([^<]*)</title>", result.stdout)
    return elapsed, (title.group(1) if title else "(no title)"), result.stdout


def main():
    mode, folders = sys.argv[1], sys.argv[2:]
    work = tempfile.mkdtemp(prefix="demo3d-measure-")
    try:
        for index, folder in enumerate(folders):
            site = os.path.join(work, "site%d" % index)
            shutil.copytree(folder, site)
            if mode == "calls":
                page = open(os.path.join(site, "index.html"), encoding="utf-8").read()
                wanted = ",".join("%d:1" % f for f in SCENE_FRAMES)
                page = page.replace("<script", COUNTER % wanted + "<script", 1)
                open(os.path.join(site, "index.html"), "w", encoding="utf-8").write(page)
                frames = max(SCENE_FRAMES) + 1
                fragment = "seed=%d&frames=%d&clock=virtual&pace=0&view=screen&draw=shots&shots=%s" % (
                    SEED, frames, ",".join(str(f) for f in sorted(SCENE_FRAMES)))
                elapsed, title, dom = run(site, fragment, work)
                print("%s: %s (%.1f s)" % (folder, title, elapsed))
                for line in re.findall(r"frame (\d+) (\d+) (\S*)", dom):
                    print("  frame %s (%s): %s calls  %s" % (line[0], SCENE_FRAMES[int(line[0])], line[1],
                                                             " ".join(line[2].split(",")[:12])))
            else:
                frames = int(os.environ.get("FRAMES", CYCLE_FRAMES))
                fragment = "seed=%d&frames=%d&clock=virtual&pace=0&view=screen" % (SEED, frames)
                if mode == "undrawn":
                    # Every frame but the last runs every GL call but clearing and drawing.
                    fragment += "&draw=shots&shots=%d" % frames
                elapsed, title, _ = run(site, fragment, work)
                print("%s: %s: %.1f s, %.2f ms a frame" % (folder, title, elapsed, 1000 * elapsed / frames))
            sys.stdout.flush()
    finally:
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
