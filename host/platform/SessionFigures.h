// What a session shows of itself while the applet runs, for a host's status line or
// heap panel: a copy taken at one moment, so reading it changes nothing.
#ifndef DEMO3D_HOST_SESSION_FIGURES_H
#define DEMO3D_HOST_SESSION_FIGURES_H

#include <cstddef>
#include <cstdint>
#include <vector>

#include "Heap.h"

struct SessionFigures {
    uint64_t frame = 0;       // frames presented so far
    uint32_t uptimeMs = 0;    // what the applet's clock says
    uint64_t heapInUse = 0;   // bytes of the platform's blocks now live
    uint64_t heapPeak = 0;    // the most that were ever live at once
    size_t blocks = 0;        // platform blocks now live
    std::vector<Heap::TagFigures> byTag;  // the same by the unit that tagged them
    size_t objects = 0;       // interface objects alive
    size_t timersArmed = 0;
    bool timerDue = false;    // a timer is armed; nextDueMs says when
    uint64_t nextDueMs = 0;   // on the session's clock (Clock::NowMs)
    bool timerFiring = false; // in the applet's timer callback, which may arm it again
    bool suspended = false;   // by the person or the script
    bool stalled = false;
};

#endif
