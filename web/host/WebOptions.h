// The page's options, from the fragment of its address: "#seed=1&frames=600&keys=120:star".
//   seed=N            repeatable random bytes (default: the browser's)
//   frames=N          stop after N presented frames, leaving the last on the canvas
//   clock=virtual|real  virtual: the uptime advances 16 ms per presented frame; real
//                     (default): the browser's performance.now
//   pace=0            do not wait for the display: frames as fast as they come
//   keys=SCRIPT       key presses by frame, in the handset's key-script syntax
//   view=screen       only the canvas, at device size, at the page's top-left
//   shots=F1,F2,...   (for tests) keep the pixels of these presented frames in the page
//   leave=F           (for tests) behave as if the person left the page once F frames
//                     are presented (the page hears it at its next turn)
//   hide=F:MS         (for tests) behave as if the tab were hidden once F frames are
//                     presented, and shown again MS milliseconds later
//   draw=shots        (for tests) draw only the frames of shots: the others run with
//                     every GL call but clearing and drawing, which nobody would see
//   leftover=K1,K2,.. (for tests) once the applet is released, leave behind on its
//                     behalf a timer armed, an EGL surface or a platform block
//                     (timer, surface, block), to see what is left reported
// Values may be percent-encoded. An unknown name or a bad value is an error that names it.
#ifndef DEMO3D_WEB_OPTIONS_H
#define DEMO3D_WEB_OPTIONS_H

#include <cstdint>
#include <set>
#include <string>

#include "Clock.h"
#include "KeyScript.h"

struct WebOptions {
    static constexpr uint32_t kFrameMs = 16;

    bool seeded = false;
    uint64_t seed = 0;
    uint64_t frames = UINT64_MAX;
    ClockMode clock = ClockMode::Real;
    bool paced = true;
    bool screenOnly = false;
    KeyScript keys;
    std::set<uint64_t> shots;
    bool drawShotsOnly = false;
    uint64_t leaveAtFrame = 0;  // 0: only when the person leaves
    uint64_t hideAtFrame = 0;   // 0: only when the person hides the tab
    uint64_t hiddenMs = 0;
    std::set<std::string> leftovers;  // "timer", "surface", "block"

    // Reads a fragment (with or without its leading '#'); false with one line saying what
    // is wrong, and the options unchanged, when it does not read.
    bool Parse(const std::string& fragment, std::string* error);
};

#endif
