// The page's side of the web host (put ahead of the program's JavaScript): it fetches the
// asset into the in-memory file system, lays the handset out in the viewport, draws the
// skin and lights its keys, shows the run's state, and queues what the person does (keys,
// the skin's keys, pause, the tab hidden or shown, the page going away, a changed address)
// for the run to take between timer callbacks, and wakes the run's waits.
Module["preRun"] = [function () {
  addRunDependency("asset");
  var done = function (bytes) {
    FS.mkdir("/demo3d");
    if (bytes) FS.writeFile("/demo3d/american_flag.tga", new Uint8Array(bytes));
    else Module.demo3dPage.note("The flag's picture (american_flag.tga) did not load: the flag scene shows no flag.");
    removeRunDependency("asset");
  };
  // Without the asset the applet runs as it does on the handset without it.
  fetch("american_flag.tga").then(function (r) { return r.ok ? r.arrayBuffer() : null; })
    .then(done, function () { done(null); });
}];

Module.demo3dPage = (function () {
  var page = {events: [], leaving: false, wake: null, waitKind: -1, handle: 0, run: 1, restartWanted: false};
  var KIND = {keyDown: 1, keyUp: 2, padPress: 3, padRelease: 4, hidden: 5, shown: 6, stop: 7, pause: 8, reload: 9};
  var screenOnly = /[#&]view=screen(&|$)/.test(location.hash);
  var byId = function (id) { return document.getElementById(id); };

  page.resume = function () {
    var wake = page.wake;
    if (!wake) return;
    page.wake = null;
    if (page.waitKind === 0) cancelAnimationFrame(page.handle);
    else if (page.waitKind === 1) clearTimeout(page.handle);
    wake();
  };

  // kind 0: the display's next refresh; 1: ms, or sooner when something is queued;
  // 2: until something is queued; 3: until a restart is asked for (the restart button,
  // or a changed address). A wait for the display ends early only when the page goes
  // away: whatever else comes is taken after the batch.
  page.wait = function (kind, ms, wakeUp) {
    if (page.leaving || (kind === 3 ? page.restartWanted : kind !== 0 && page.events.length > 0)) { wakeUp(); return; }
    page.wake = wakeUp;
    page.waitKind = kind;
    if (kind === 0) page.handle = requestAnimationFrame(page.resume);
    else if (kind === 1) page.handle = setTimeout(page.resume, ms);
  };

  page.push = function (event) {
    page.events.push(event);
    if (page.wake && (page.waitKind === 1 || page.waitKind === 2)) page.resume();
  };

  // A new run begins: nothing the person did for the last one is left for it.
  page.takeRestart = function () {
    page.restartWanted = false;
    page.events.length = 0;
    page.run += 1;
    page.frames = 0;
    litBy = {};
    showLit();
  };
  page.askRestart = function () {
    page.restartWanted = true;
    if (page.wake && page.waitKind === 3) page.resume();
  };

  // ---- What the page shows of the run: its state, the scene and the frame rate.
  var shown = {state: "loading", scene: "", fps: ""};
  var showStatus = function () {
    var words = {loading: "loading", running: "running", paused: "paused", stopped: "stopped", error: "error"}[shown.state];
    var parts = [];
    if (shown.scene && shown.state !== "error") parts.push(shown.scene);
    if (shown.fps && shown.state === "running") parts.push(shown.fps + " fps");
    parts.push(words);
    byId("status").textContent = parts.join(" · ");
    byId("pause-button").textContent = shown.state === "paused" ? "Resume" : "Pause";
    byId("pause-button").disabled = shown.state !== "running" && shown.state !== "paused";
    // With view=screen the title stays the run's end marker, which the tests read.
    if (!screenOnly) document.title = "demo3d — " + parts.join(" · ");
  };
  page.state = function (state, text) {
    var first = shown.state === "loading";
    shown.state = state;
    if (first) setTimeout(page.layoutNow, 0);
    document.body.setAttribute("data-state", state);
    if (state === "stopped") byId("stopped-text").textContent = text || "Stopped";
    if (state === "error") byId("error-text").textContent = text;
    if (state !== "running") shown.fps = "";
    showStatus();
    if (!byId("heap").hidden) fillHeap();
  };
  page.scene = function (name) { shown.scene = name; showStatus(); };
  page.frames = 0;
  var rate = {at: 0, frames: 0};
  page.framePresented = function (frame) {
    page.frames = frame;
    var now = performance.now();
    if (rate.at === 0 || frame < rate.frames) { rate.at = now; rate.frames = frame; return; }
    if (now - rate.at >= 1000) {
      shown.fps = String(Math.round((frame - rate.frames) * 1000 / (now - rate.at)));
      rate.at = now;
      rate.frames = frame;
      showStatus();
    }
  };
  page.sayError = function (text) { page.state("error", text); };
  // The run's end marker: the title with view=screen (as the tests read it), else kept on
  // the page's body, the title being the person's.
  page.done = function (text) {
    document.body.setAttribute("data-done", text);
    if (screenOnly) document.title = text;
  };
  // Something the person should know that does not stop the run.
  page.note = function (text) {
    var note = byId("note");
    if (!note) return;
    note.textContent = text;
    note.className = "shown";
  };

  // Test shots: RGB rows top-down, base64, one element a frame of a run.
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
    if (page.run > 1) shot.setAttribute("data-run", String(page.run));
    shot.textContent = btoa(text);
    byId("shots").appendChild(shot);
  };

  // ---- The handset's picture: the skin (skin.png with the regions of skin.json), or plain
  // keys when there is none. Everything is in the skin's pixels until laid out.
  var SKIN_CODES = {"1": 0xE022, "2": 0xE023, "3": 0xE024, "4": 0xE025, "5": 0xE026, "6": 0xE027,
                    "7": 0xE028, "8": 0xE029, "9": 0xE02A, star: 0xE02B, "0": 0xE02C, pound: 0xE02D,
                    up: 0xE031, down: 0xE032, left: 0xE033, right: 0xE034, select: 0xE035};
  var LABELS = {star: "*", pound: "#", up: "\u25B2", down: "\u25BC", left: "\u25C0", right: "\u25B6", select: "\u25CF"};
  var skin = null;     // {width, height, screen, device, keys: [{key, code, polygon|rect}], image}
  var keyShapes = [];  // the SVG shapes of the keys, one per key of skin.keys and piece

  // With no skin: the screen in a plain body, the keys as plain buttons under it.
  var plainSkin = function () {
    var keys = [], m = 12, w = 240, top = 320 + 2 * m + 8, bw = 70, bh = 36, gap = 8;
    var x0 = m + (w - 3 * bw - 2 * gap) / 2;
    var nav = [["up", 1, 0], ["left", 0, 1], ["select", 1, 1], ["right", 2, 1], ["down", 1, 2]];
    nav.forEach(function (k) { keys.push({key: k[0], rect: [x0 + k[1] * (bw + gap), top + k[2] * (bh + gap), bw, bh]}); });
    top += 3 * (bh + gap) + 8;
    [["1", "2", "3"], ["4", "5", "6"], ["7", "8", "9"], ["star", "0", "pound"]].forEach(function (row, r) {
      row.forEach(function (name, c) { keys.push({key: name, rect: [x0 + c * (bw + gap), top + r * (bh + gap), bw, bh]}); });
    });
    return {width: w + 2 * m, height: top + 4 * (bh + gap) - gap + m, screen: {x: m, y: m, width: 240, height: 320},
            device: {width: 240, height: 320}, keys: keys, plain: true};
  };

  var bounds = function (key) {
    if (key.rect) return {x: key.rect[0], y: key.rect[1], w: key.rect[2], h: key.rect[3]};
    var xs = key.polygon.map(function (p) { return p[0]; }), ys = key.polygon.map(function (p) { return p[1]; });
    var x = Math.min.apply(null, xs), y = Math.min.apply(null, ys);
    return {x: x, y: y, w: Math.max.apply(null, xs) - x, h: Math.max.apply(null, ys) - y};
  };

  // The pieces of the picture each arrangement shows: the whole of it, or (compact) the
  // screen with its bezel and the keypad apart, to stand side by side or one over the other.
  var pieces = function () {
    var s = skin.screen, margin = Math.max(4, Math.min(10, s.x));
    var screenPiece = {x: s.x - margin, y: s.y - margin, w: s.width + 2 * margin, h: s.height + 2 * margin};
    var kx = Infinity, ky = Infinity, kr = 0, kb = 0;
    skin.keys.forEach(function (k) {
      var b = bounds(k);
      kx = Math.min(kx, b.x); ky = Math.min(ky, b.y); kr = Math.max(kr, b.x + b.w); kb = Math.max(kb, b.y + b.h);
    });
    // The keypad's piece starts below the screen's, so that no edge of the bezel comes with it.
    var keypad = {x: Math.max(0, kx - margin), y: Math.max(0, ky - margin, screenPiece.y + screenPiece.h)};
    keypad.w = Math.min(skin.width, kr + margin) - keypad.x;
    keypad.h = Math.min(skin.height, kb + margin) - keypad.y;
    return {whole: {x: 0, y: 0, w: skin.width, h: skin.height}, screen: screenPiece, keypad: keypad};
  };

  // ---- Layout. The screen gets the largest whole number of physical pixels per device
  // pixel at which some arrangement fits the viewport under the bar; the whole handset
  // wins a tie, then the keypad beside the screen, then a smaller keypad under it.
  // Below one physical pixel per device pixel the largest arrangement is fitted smoothly.
  var BAR = 32, PAD = 4, GAP = 12;
  page.layoutNow = function () {
    page.viewSeen = [window.innerWidth, window.innerHeight, window.devicePixelRatio];
    var device = byId("device"), canvas = byId("canvas");
    if (screenOnly || !page.laidOut) {
      if (page.laidOut) {
        canvas.style.width = page.laidOut[0] + "px";
        canvas.style.height = page.laidOut[1] + "px";
      }
      return;
    }
    if (!skin) return;
    var dpr = window.devicePixelRatio || 1;
    var viewW = Math.floor(window.innerWidth * dpr), viewH = Math.floor(window.innerHeight * dpr);
    var bar = Math.round(BAR * dpr), pad = Math.round(PAD * dpr), gap = Math.round(GAP * dpr);
    var availW = viewW - 2 * pad, availH = viewH - bar - 2 * pad;
    var cut = pieces();
    // Physical pixels per skin pixel at s physical pixels per device pixel.
    var perSkin = function (s) { return s * skin.device.width / skin.screen.width; };
    var place = function (name, s) {
      var u = perSkin(s), placed;
      if (name === "whole") {
        placed = [{piece: cut.whole, x: 0, y: 0, u: u}];
      } else {
        // The keypad beside or under the screen, smaller if it must be, but not below
        // half the screen's scale (its keys stay big enough to touch).
        var beside = name === "beside", sw = cut.screen.w * u, sh = cut.screen.h * u;
        var k = beside ? Math.min(u, (availW - sw - gap) / cut.keypad.w, availH / cut.keypad.h)
                       : Math.min(u, availW / cut.keypad.w, (availH - sh - gap) / cut.keypad.h);
        if (k < u / 2) return null;
        var kw = cut.keypad.w * k, kh = cut.keypad.h * k;
        if (beside) {
          var tall = Math.max(sh, kh);
          placed = [{piece: cut.screen, x: 0, y: Math.round((tall - sh) / 2), u: u},
                    {piece: cut.keypad, x: Math.round(sw + gap), y: Math.round((tall - kh) / 2), u: k}];
        } else {
          var wide = Math.max(sw, kw);
          placed = [{piece: cut.screen, x: Math.round((wide - sw) / 2), y: 0, u: u},
                    {piece: cut.keypad, x: Math.round((wide - kw) / 2), y: Math.round(sh + gap), u: k}];
        }
      }
      var right = 0, bottom = 0;
      placed.forEach(function (p) {
        right = Math.max(right, p.x + p.piece.w * p.u);
        bottom = Math.max(bottom, p.y + p.piece.h * p.u);
      });
      if (right > availW + 0.01 || bottom > availH + 0.01) return null;
      return {name: name, s: s, placed: placed, w: Math.ceil(right), h: Math.ceil(bottom)};
    };
    // The largest scale of each arrangement; a compact one is taken over the whole
    // handset only when it makes the screen half as large again (or the whole does not fit).
    var largest = function (name) {
      for (var s = Math.floor(Math.min(availW / skin.device.width, availH / skin.device.height)); s >= 1; --s) {
        var placed = place(name, s);
        if (placed) return placed;
      }
      return null;
    };
    var whole = largest("whole"), best = whole;
    ["beside", "under"].forEach(function (name) {
      var compact = largest(name);
      if (compact && (!best || (best === whole ? compact.s >= 1.5 * whole.s : compact.s > best.s))) best = compact;
    });
    if (!best) {
      // Too small for one physical pixel per device pixel: the arrangement that leaves the
      // screen largest, scaled smoothly (the gap between pieces shrinks with it).
      var k = perSkin(1);
      gap = Math.round(gap / 4);
      var wholeF = Math.min(availW / (cut.whole.w * k), availH / (cut.whole.h * k));
      var besideF = Math.min((availW - gap) / ((cut.screen.w + cut.keypad.w) * k),
                             availH / (Math.max(cut.screen.h, cut.keypad.h) * k));
      var name = besideF > wholeF * 1.05 ? "beside" : "whole", f = Math.max(0.01, Math.max(wholeF, besideF));
      best = place(name, f * 0.999) || place("whole", Math.max(0.01, wholeF * 0.999)) ||
             {name: "whole", s: 0.01, placed: [{piece: cut.whole, x: 0, y: 0, u: 0.01 * k}], w: 1, h: 1};
    }
    page.arrangement = best;
    var left = Math.round((viewW - best.w) / 2), top = bar + pad + Math.max(0, Math.round((availH - best.h) / 2));
    device.className = (best.name === "whole" ? "" : "compact") + (skin.plain ? " plain" : "");
    canvas.style.imageRendering = integral(best.s) ? "pixelated" : "auto";
    var css = function (physical) { return physical / dpr + "px"; };
    device.style.left = css(left);
    device.style.top = css(top);
    device.style.width = css(best.w);
    device.style.height = css(best.h);
    // The pieces of the picture.
    Array.prototype.slice.call(device.querySelectorAll(".part")).forEach(function (e) { e.remove(); });
    best.placed.forEach(function (p) {
      var part = document.createElement("div");
      var picture = pictureFor(p.u);
      part.className = integral(p.u / picture.scale) ? "part pixelated" : "part";
      part.style.left = css(p.x);
      part.style.top = css(p.y);
      part.style.width = css(p.piece.w * p.u);
      part.style.height = css(p.piece.h * p.u);
      if (skin.image) {
        part.style.backgroundImage = "url(" + picture.url + ")";
        part.style.backgroundSize = css(skin.width * p.u) + " " + css(skin.height * p.u);
        part.style.backgroundPosition = css(-p.piece.x * p.u) + " " + css(-p.piece.y * p.u);
      }
      device.insertBefore(part, device.firstChild);
    });
    // The screen, in the piece that holds it, at whole physical pixels.
    var holder = best.placed[0], u = holder.u;
    var sx = holder.x + (skin.screen.x - holder.piece.x) * u, sy = holder.y + (skin.screen.y - holder.piece.y) * u;
    var sw = skin.screen.width * u, sh = skin.screen.height * u;
    [canvas, byId("overlay")].forEach(function (e) {
      e.style.left = css(sx); e.style.top = css(sy); e.style.width = css(sw); e.style.height = css(sh);
    });
    var note = byId("note");
    note.style.left = css(sx); note.style.top = css(sy); note.style.width = css(sw);
    // The keys, each where its piece put it.
    var svg = byId("keys");
    svg.setAttribute("width", best.w / dpr);
    svg.setAttribute("height", best.h / dpr);
    svg.setAttribute("viewBox", "0 0 " + best.w + " " + best.h);
    while (svg.firstChild) svg.removeChild(svg.firstChild);
    keyShapes = [];
    best.placed.forEach(function (p) {
      var g = document.createElementNS(SVG, "g");
      g.setAttribute("transform", "translate(" + p.x + " " + p.y + ") scale(" + p.u + ") translate(" + -p.piece.x + " " + -p.piece.y + ")");
      skin.keys.forEach(function (k) {
        var b = bounds(k);
        if (b.x < p.piece.x || b.y < p.piece.y || b.x + b.w > p.piece.x + p.piece.w || b.y + b.h > p.piece.y + p.piece.h) return;
        var shape;
        if (k.polygon) {
          shape = document.createElementNS(SVG, "polygon");
          shape.setAttribute("points", k.polygon.map(function (q) { return q.join(","); }).join(" "));
        } else {
          shape = document.createElementNS(SVG, "rect");
          ["x", "y", "width", "height"].forEach(function (a, i) { shape.setAttribute(a, k.rect[i]); });
          // Lit in the key's own shape, its corners rounded as drawn.
          if (skin.plain || k.radius) shape.setAttribute("rx", skin.plain ? 6 : k.radius);
        }
        shape.setAttribute("class", "key");
        shape.setAttribute("data-key", k.key);
        shape.setAttribute("data-code", k.code);
        g.appendChild(shape);
        keyShapes.push(shape);
        if (skin.plain) {
          var label = document.createElementNS(SVG, "text");
          label.setAttribute("x", b.x + b.w / 2);
          label.setAttribute("y", b.y + b.h / 2);
          label.setAttribute("text-anchor", "middle");
          label.setAttribute("dominant-baseline", "central");
          label.textContent = LABELS[k.key] || k.key;
          g.appendChild(label);
        }
      });
      svg.appendChild(g);
    });
    showLit();
  };
  var SVG = "http://www.w3.org/2000/svg";

  // The skin is also drawn at 2 and 3 times its size (skin@2x.png, skin@3x.png), sharper
  // than skin.png enlarged. They are not part of the first load: once the run is going,
  // the one a piece's scale wants is fetched, and the pieces take it when it has come.
  var SHARPER = [3, 2];
  var pictureFor = function (u) {
    for (var i = 0; skin.image && i < SHARPER.length; ++i) {
      var n = SHARPER[i];
      // A whole multiple of n, or (a smooth scale) one that n is at least as fine for.
      if (integral(u) ? u % n === 0 : u > n - 1) {
        if (skin.sharper[n]) return {url: skin.sharper[n], scale: n};
        wantSharper(n);
        break;
      }
    }
    return {url: skin.image, scale: 1};
  };
  var wantSharper = function (n) {
    if (skin.asked[n] || shown.state === "loading") return;
    skin.asked[n] = true;
    var url = skin.image.replace(/\.png$/, "@" + n + "x.png"), image = new Image();
    image.onload = function () { skin.sharper[n] = url; page.layoutNow(); };
    image.src = url;
  };
  var integral = function (x) { return Math.abs(x - Math.round(x)) < 1e-9; };

  // The device's screen size from the run; with view=screen the canvas alone at that size.
  page.layout = function (width, height, screenOnlyRun) {
    page.laidOut = [width, height];
    screenOnly = !!screenOnlyRun;
    document.body.className = screenOnly ? "screen" : "page";
    page.layoutNow();
  };

  // ---- Lit keys: those held by a pointer, a finger or the keyboard, as the window lights them.
  var litBy = {};  // who holds what: "p<pointerId>" or "k<DOM code>" -> platform code
  var showLit = function () {
    var lit = {};
    for (var who in litBy) lit[litBy[who]] = true;
    keyShapes.forEach(function (shape) {
      shape.setAttribute("class", lit[shape.getAttribute("data-code")] ? "key lit" : "key");
    });
  };

  // The key under a point of the viewport, by the skin's own regions.
  var keyAt = function (clientX, clientY) {
    var element = document.elementFromPoint(clientX, clientY);
    return element && element.classList && element.classList.contains("key") ? +element.getAttribute("data-code") : 0;
  };

  // Pointers (mouse, pen, fingers) on the skin's keys: a press when one goes down on a key,
  // the release when it lets go or slides off the key; each finger holds its own key.
  var pointerDown = function (e) {
    if (screenOnly) return;
    var code = keyAt(e.clientX, e.clientY);
    if (!code) return;
    e.preventDefault();
    var who = "p" + e.pointerId;
    if (litBy[who]) return;
    try { byId("device").setPointerCapture(e.pointerId); } catch (ignored) { /* a synthetic pointer */ }
    litBy[who] = code;
    showLit();
    page.push({kind: KIND.padPress, value: code});
  };
  var pointerUp = function (e) {
    var who = "p" + e.pointerId, code = litBy[who];
    if (!code) return;
    delete litBy[who];
    showLit();
    page.push({kind: KIND.padRelease, value: code});
  };
  var pointerMove = function (e) {
    var who = "p" + e.pointerId;
    if (litBy[who] && keyAt(e.clientX, e.clientY) !== litBy[who]) pointerUp(e);
  };

  // ---- The keyboard. The run reads every key (its map is the handset's); the page lights
  // the keypad key a key stands for, asking the program's map which one that is.
  var keysWanted = {ArrowUp: 1, ArrowDown: 1, ArrowLeft: 1, ArrowRight: 1, Space: 1, Enter: 1, NumpadEnter: 1};
  var keypadCodeOf = function (e) {
    if (!Module._demo3d_keypad_code) return 0;
    var top = stackSave();
    try {
      return Module._demo3d_keypad_code(allocateUTF8OnStack(e.code || ""), allocateUTF8OnStack(e.key || ""), e.shiftKey ? 1 : 0);
    } finally {
      stackRestore(top);
    }
  };
  var keyDown = function (e) {
    if (e.ctrlKey || e.metaKey || e.altKey) return;
    if (!screenOnly && (e.key === "h" || e.key === "H" || e.key === "?" || e.code === "F1")) {
      e.preventDefault();
      page.toggleHelp();
      return;
    }
    if (!screenOnly && e.key === "Escape" && !byId("help").hidden) { page.toggleHelp(false); return; }
    if (!screenOnly && e.code === "F2") { e.preventDefault(); page.toggleHeap(); return; }
    if (keysWanted[e.code]) e.preventDefault();
    var who = "k" + e.code;
    if (!e.repeat && !litBy[who]) {
      var code = keypadCodeOf(e);
      if (code) { litBy[who] = code; showLit(); }
    }
    page.push({kind: KIND.keyDown, code: e.code, key: e.key, shift: e.shiftKey, repeat: e.repeat});
  };
  var keyUp = function (e) {
    var who = "k" + e.code;
    if (litBy[who]) { delete litBy[who]; showLit(); }
    page.push({kind: KIND.keyUp, code: e.code, key: e.key, shift: e.shiftKey, repeat: e.repeat});
  };
  // Keys held when the window loses the keyboard are let go of in the picture (the run
  // hears the releases it gets, and suspends while the tab is hidden).
  var dropKeyboardLit = function () {
    for (var who in litBy) if (who.charAt(0) === "k") delete litBy[who];
    showLit();
  };

  // ---- Help: what each control does, from the program's table of controls.
  var touch = (navigator.maxTouchPoints || 0) > 0 || (window.matchMedia && matchMedia("(pointer: coarse)").matches);
  page.controls = null;
  var fillHelp = function () {
    var table = byId("help-table");
    if (!table || table.rows.length > 0 || !Module._demo3d_controls) return;
    var rows = JSON.parse(UTF8ToString(Module._demo3d_controls(touch ? 1 : 0)));
    page.controls = rows;
    var notes = [];
    rows.forEach(function (row) {
      if (!row[0]) { notes.push(row[1]); return; }
      var tr = table.insertRow();
      tr.insertCell().textContent = row[0];
      tr.insertCell().textContent = row[1];
    });
    notes.push(touch ? "Touch and hold the drawn keys; two fingers hold two keys, and sliding off a key lets go of it. " +
                       "A tap on this panel closes it." :
                       "A click on a drawn key presses it too. Esc, or a click on this panel, closes it.");
    byId("help-more").textContent = notes.join(" ");
  };
  page.toggleHelp = function (open) {
    var help = byId("help");
    if (open === undefined) open = help.hidden;
    if (open) fillHelp();
    help.hidden = !open;
    byId("help-button").setAttribute("aria-expanded", open ? "true" : "false");
  };

  // ---- The heap panel: the session's figures, asked for four times a second while open;
  // between runs it keeps the last.
  var heapTimer = 0;
  var fillHeap = function () {
    if (!Module._demo3d_heap_panel) return;
    var lines = JSON.parse(UTF8ToString(Module._demo3d_heap_panel())), heap = byId("heap");
    if (!lines.length) return;
    heap.textContent = "";
    lines.forEach(function (line) {
      var div = document.createElement("div");
      div.className = line[1] ? "h" : "d";
      div.textContent = line[0];
      heap.appendChild(div);
    });
  };
  page.toggleHeap = function (open) {
    var heap = byId("heap");
    if (open === undefined) open = heap.hidden;
    heap.hidden = !open;
    byId("heap-button").setAttribute("aria-expanded", open ? "true" : "false");
    clearInterval(heapTimer);
    if (open) { fillHeap(); heapTimer = setInterval(fillHeap, 250); }
  };

  page.visibility = function (hidden) {
    if (hidden) dropKeyboardLit();
    page.push({kind: hidden ? KIND.hidden : KIND.shown});
  };

  window.addEventListener("keydown", keyDown);
  window.addEventListener("keyup", keyUp);
  window.addEventListener("blur", dropKeyboardLit);
  document.addEventListener("visibilitychange", function () { page.visibility(document.hidden); });
  // The page going away stops the applet there and then: the run finishes its batch
  // without waiting for the display, then sends the stop event and lets everything go.
  window.addEventListener("pagehide", function () {
    page.leaving = true;
    page.push({kind: KIND.stop});
    page.resume();
  });
  // New options in the address: this run stops and one with the new options begins.
  window.addEventListener("hashchange", function () {
    page.push({kind: KIND.reload});
    page.askRestart();
  });
  window.addEventListener("resize", function () { page.layoutNow(); });
  window.addEventListener("orientationchange", function () { page.layoutNow(); });

  var startSkin = function (description, image) {
    skin = description;
    skin.keys = skin.keys.filter(function (k) { return SKIN_CODES[k.key]; });
    skin.keys.forEach(function (k) { k.code = SKIN_CODES[k.key]; });
    skin.image = image;
    skin.sharper = {};
    skin.asked = {};
    if (!skin.width) {
      var b = pieces();
      skin.width = b.keypad.x + b.keypad.w;
      skin.height = b.keypad.y + b.keypad.h;
    }
    page.layoutNow();
  };

  window.addEventListener("DOMContentLoaded", function () {
    var device = byId("device");
    var svg = document.createElementNS(SVG, "svg");
    svg.id = "keys";
    device.insertBefore(svg, byId("overlay"));
    device.addEventListener("pointerdown", pointerDown);
    device.addEventListener("pointermove", pointerMove);
    device.addEventListener("pointerup", pointerUp);
    device.addEventListener("pointercancel", pointerUp);
    device.addEventListener("lostpointercapture", pointerUp);
    device.addEventListener("contextmenu", function (e) { e.preventDefault(); });
    byId("overlay").addEventListener("click", function () {
      if (shown.state === "paused") page.push({kind: KIND.pause});
    });
    byId("pause-button").addEventListener("click", function (e) { e.currentTarget.blur(); page.push({kind: KIND.pause}); });
    byId("help-button").addEventListener("click", function (e) { e.currentTarget.blur(); page.toggleHelp(); });
    byId("restart").addEventListener("click", function () { page.askRestart(); });
    byId("help").addEventListener("click", function () { page.toggleHelp(false); });
    byId("heap-button").addEventListener("click", function (e) { e.currentTarget.blur(); page.toggleHeap(); });
    byId("heap").addEventListener("click", function () { page.toggleHeap(false); });
    showStatus();
    // The canvas alone (view=screen) has no handset around it.
    if (screenOnly) return;
    if (!window.WebGL2RenderingContext) page.sayError("This browser has no WebGL 2, which the page draws with.");
    // skin.json says where the screen and the keys are in skin.png; the picture is
    // fetched only once the description has read.
    fetch("skin.json").then(function (r) { return r.ok ? r.json() : null; })
      .then(function (description) {
        if (!description || !description.screen || !description.keys) { startSkin(plainSkin(), null); return; }
        var image = new Image();
        image.onload = function () {
          description.width = image.naturalWidth;
          description.height = image.naturalHeight;
          startSkin(description, "skin.png");
        };
        image.onerror = function () { startSkin(plainSkin(), null); };
        image.src = "skin.png";
      }, function () { startSkin(plainSkin(), null); });
  });
  return page;
})();
