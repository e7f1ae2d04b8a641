// The live view of the applet beside the screen (F2): the figures --stats and
// --cycle-report print at the end, as the applet runs. The host fills them in from its
// session each frame while the panel is shown.
#ifndef DEMO3D_HOST_HEAP_PANEL_H
#define DEMO3D_HOST_HEAP_PANEL_H

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "Heap.h"
#include "WindowText.h"

struct PanelFigures {
    uint64_t frame = 0;
    uint64_t heapInUse = 0;  // bytes of the platform's blocks now live
    uint64_t heapPeak = 0;
    size_t blocks = 0;
    std::vector<Heap::TagFigures> byTag;
    size_t objects = 0;  // interface objects alive
    bool glCounted = false;  // GL calls are counted only in --stats runs
    uint64_t glCalls = 0;    // in the frame before this one
    size_t timersArmed = 0;
    bool timerDue = false;
    uint64_t nextDueMs = 0;  // on the session's clock
    uint64_t nowMs = 0;
    bool suspended = false;
};

class HeapPanel {
public:
    // The panel's lines: the frame, the scene and the frame rate (when known), then the
    // heap, the objects, GL and the timer.
    static std::vector<TextLine> Lines(const PanelFigures& figures, const std::string& scene, bool rateKnown,
                                       uint32_t fps);
    // 1234567 as "1,234,567".
    static std::string Grouped(uint64_t number);
};

#endif
