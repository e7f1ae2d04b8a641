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
    document.body.className = screenOnly ? "screen" : "page";
    var scale = screenOnly ? 1 : 2;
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
  document.addEventListener("visibilitychange", function () {
    page.push({kind: document.hidden ? KIND.hidden : KIND.shown});
  });
  // The page going away stops the applet there and then: the run finishes its batch
  // without waiting for the display, then sends the stop event and lets everything go.
  window.addEventListener("pagehide", function () {
    page.leaving = true;
    page.push({kind: KIND.stop});
    page.resume();
  });

  // The on-screen keypad: a press while the pointer is down, a release when it lets go.
  window.addEventListener("DOMContentLoaded", function () {
    var buttons = document.querySelectorAll("#keypad button[data-code]");
    Array.prototype.forEach.call(buttons, function (button) {
      var code = parseInt(button.getAttribute("data-code"), 16), down = false;
      var release = function () { if (down) { down = false; page.push({kind: KIND.padRelease, value: code}); } };
      button.addEventListener("pointerdown", function (e) {
        e.preventDefault();
        if (!down) { down = true; page.push({kind: KIND.padPress, value: code}); }
      });
      button.addEventListener("pointerup", release);
      button.addEventListener("pointerleave", release);
      button.addEventListener("pointercancel", release);
    });
  });
  return page;
})();
