// The page's side of the web host (put ahead of the program's JavaScript): it fetches the
// asset into the in-memory file system, lays the page out, queues what the person does
// (keys, the on-screen keypad, the tab hidden or shown, the page going away) for the run
// to take between timer callbacks, and wakes the run's waits.
Module["preRun"] = [function () {
  addRunDependency("asset");
  var done = function (bytes) {
    FS.mkdir("/demo3d");
    if (bytes) FS.writeFile("/demo3d/american_flag.tga", new Uint8Array(bytes));
    removeRunDependency("asset");
  };
  // Without the asset the applet runs as it does on the handset without it.
  fetch("american_flag.tga").then(function (r) { return r.ok ? r.arrayBuffer() : null; })
    .then(done, function () { done(null); });
}];

Module.demo3dPage = (function () {
  var page = {events: [], leaving: false, wake: null, waitKind: -1, handle: 0};
  var KIND = {keyDown: 1, keyUp: 2, padPress: 3, padRelease: 4, hidden: 5, shown: 6, stop: 7};

  page.resume = function () {
    var wake = page.wake;
    if (!wake) return;
    page.wake = null;
    if (page.waitKind === 0) cancelAnimationFrame(page.handle);
    else if (page.waitKind === 1) clearTimeout(page.handle);
    wake();
  };

  // kind 0: the display's next refresh; 1: ms, or sooner when something is queued;
  // 2: until something is queued. A wait for the display ends early only when the page
  // goes away: whatever else comes is taken after the batch.
  page.wait = function (kind, ms, wakeUp) {
    if (page.leaving || (kind !== 0 && page.events.length > 0)) { wakeUp(); return; }
    page.wake = wakeUp;
    page.waitKind = kind;
    if (kind === 0) page.handle = requestAnimationFrame(page.resume);
    else if (kind === 1) page.handle = setTimeout(page.resume, ms);
  };

  page.push = function (event) {
    page.events.push(event);
    if (page.wake && page.waitKind !== 0) page.resume();
  };

  page.layout = function (width, height, screenOnly) {
    var canvas = document.getElementById("canvas");
    page.laidOut = [width, height, screenOnly];
    document.body.className = screenOnly ? "screen" : "page";
    var scale = screenOnly ? 1 : page.skinScale || 2;
    if (screenOnly) canvas.style.left = canvas.style.top = "0px";
    canvas.style.width = width * scale + "px";
    canvas.style.height = height * scale + "px";
  };

  page.sayError = function (text) {
    var status = document.getElementById("status");
    if (status) status.textContent = text;
  };

  // Test shots: RGB rows top-down, base64, one element a frame.
  page.addShot = function (frame, rgba, width, height) {
    var rgb = new Uint8Array(width * height * 3);
    for (var y = 0; y < height; ++y) {
      var from = (height - 1 - y) * width * 4, to = y * width * 3;
      for (var x = 0; x < width; ++x, from += 4, to += 3) {
        rgb[to] = rgba[from]; rgb[to + 1] = rgba[from + 1]; rgb[to + 2] = rgba[from + 2];
      }
    }
    var text = "";
    for (var i = 0; i < rgb.length; i += 0x8000) text += String.fromCharCode.apply(null, rgb.subarray(i, i + 0x8000));
    var shot = document.createElement("pre");
    shot.className = "shot";
    shot.setAttribute("data-frame", String(frame));
    shot.setAttribute("data-size", width + "x" + height);
    shot.textContent = btoa(text);
    document.getElementById("shots").appendChild(shot);
  };

  var keysWanted = {ArrowUp: 1, ArrowDown: 1, ArrowLeft: 1, ArrowRight: 1, Space: 1, Enter: 1, NumpadEnter: 1};
  var key = function (kind) {
    return function (e) {
      if (keysWanted[e.code]) e.preventDefault();
      page.push({kind: kind, code: e.code, key: e.key, shift: e.shiftKey, repeat: e.repeat});
    };
  };
  window.addEventListener("keydown", key(KIND.keyDown));
  window.addEventListener("keyup", key(KIND.keyUp));
  page.visibility = function (hidden) { page.push({kind: hidden ? KIND.hidden : KIND.shown}); };
  document.addEventListener("visibilitychange", function () { page.visibility(document.hidden); });
  // The page going away stops the applet there and then: the run finishes its batch
  // without waiting for the display, then sends the stop event and lets everything go.
  window.addEventListener("pagehide", function () {
    page.leaving = true;
    page.push({kind: KIND.stop});
    page.resume();
  });

  // The on-screen keypad: a press while the pointer is down, a release when it lets go.
  var wireKey = function (element, code) {
    var down = false;
    var release = function () { if (down) { down = false; page.push({kind: KIND.padRelease, value: code}); } };
    element.addEventListener("pointerdown", function (e) {
      e.preventDefault();
      if (!down) { down = true; page.push({kind: KIND.padPress, value: code}); }
    });
    element.addEventListener("pointerup", release);
    element.addEventListener("pointerleave", release);
    element.addEventListener("pointercancel", release);
  };

  // The handset's skin (skin.json: the screen's place and each key's outline) drawn as the
  // device around the canvas, its keys the keypad; without it, the plain buttons.
  var SKIN_CODES = {"1": 0xE022, "2": 0xE023, "3": 0xE024, "4": 0xE025, "5": 0xE026, "6": 0xE027,
                    "7": 0xE028, "8": 0xE029, "9": 0xE02A, star: 0xE02B, "0": 0xE02C, pound: 0xE02D,
                    up: 0xE031, down: 0xE032, left: 0xE033, right: 0xE034, select: 0xE035};
  var SKIN_LABELS = {star: "*", pound: "#", up: "\u25B2", down: "\u25BC", left: "\u25C0", right: "\u25B6", select: "\u25CF"};
  var SVG = "http://www.w3.org/2000/svg";
  var drawSkin = function (skin) {
    if (page.laidOut && page.laidOut[2]) return;
    var screen = skin.screen, bottom = screen.y + screen.height;
    skin.keys.forEach(function (k) {
      (k.polygon || []).forEach(function (p) { bottom = Math.max(bottom, p[1]); });
      if (k.rect) bottom = Math.max(bottom, k.rect[1] + k.rect[3]);
    });
    var width = 2 * screen.x + screen.width, height = bottom + screen.x;
    var scale = Math.max(1, Math.min(2, (window.innerHeight - 32) / height));
    var svg = document.createElementNS(SVG, "svg");
    svg.setAttribute("viewBox", "0 0 " + width + " " + height);
    svg.setAttribute("width", width * scale);
    svg.setAttribute("height", height * scale);
    svg.id = "skin";
    var shape = function (name, attributes, parent) {
      var element = document.createElementNS(SVG, name);
      for (var a in attributes) element.setAttribute(a, attributes[a]);
      (parent || svg).appendChild(element);
      return element;
    };
    shape("rect", {x: 0, y: 0, width: width, height: height, rx: screen.x, "class": "body"});
    shape("rect", {x: screen.x - 6, y: screen.y - 6, width: screen.width + 12, height: screen.height + 12, rx: 6, "class": "bezel"});
    skin.keys.forEach(function (k) {
      var code = SKIN_CODES[k.key];
      if (!code) return;
      var group = shape("g", {"class": "key " + (k.polygon ? "nav" : "digit")});
      var cx, cy;
      if (k.polygon) {
        shape("polygon", {points: k.polygon.map(function (p) { return p.join(","); }).join(" ")}, group);
        cx = 0; cy = 0;
        k.polygon.forEach(function (p) { cx += p[0]; cy += p[1]; });
        cx /= k.polygon.length; cy /= k.polygon.length;
      } else {
        var r = k.rect;
        shape("rect", {x: r[0], y: r[1], width: r[2], height: r[3], rx: 8}, group);
        cx = r[0] + r[2] / 2; cy = r[1] + r[3] / 2;
      }
      shape("text", {x: cx, y: cy, "text-anchor": "middle", "dominant-baseline": "central"}, group).textContent =
          SKIN_LABELS[k.key] || k.key;
      wireKey(group, code);
    });
    var device = document.getElementById("device");
    var canvas = document.getElementById("canvas");
    device.className = "skinned";
    device.style.width = width * scale + "px";
    device.style.height = height * scale + "px";
    canvas.style.left = screen.x * scale + "px";
    canvas.style.top = screen.y * scale + "px";
    page.skinScale = scale;
    document.getElementById("keypad").remove();
    device.insertBefore(svg, canvas);
    if (page.laidOut) page.layout.apply(null, page.laidOut);
  };

  window.addEventListener("DOMContentLoaded", function () {
    Array.prototype.forEach.call(document.querySelectorAll("#keypad button[data-code]"), function (button) {
      wireKey(button, parseInt(button.getAttribute("data-code"), 16));
    });
    // The canvas alone (view=screen) has no device around it.
    if (/[#&]view=screen(&|$)/.test(location.hash)) return;
    fetch("skin.json").then(function (r) { return r.ok ? r.json() : null; })
      .then(function (skin) { if (skin && skin.screen && skin.keys) drawSkin(skin); }, function () {});
  });
  return page;
})();
