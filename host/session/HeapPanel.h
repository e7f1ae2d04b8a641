// The live view of the applet (F2, in the handset's window and on the web page): the
// figures --stats and --cycle-report print at the end, as the applet runs. Each host
// takes them from its session whenever it draws the panel.
#ifndef DEMO3D_HOST_HEAP_PANEL_H
#define DEMO3D_HOST_HEAP_PANEL_H

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "Heap.h"
#include "SessionFigures.h"

// The session's own figures, and what only the host knows beside them.
struct PanelFigures : SessionFigures {
    bool glCountable = true;  // false: this host never counts GL calls, and the panel says nothing of them
    bool glCounted = false;   // GL calls are counted only in --stats runs
    uint64_t glCalls = 0;     // in the frame before this one
    uint64_t nowMs = 0;       // on the session's clock, to say when the next timer is due
};

struct PanelLine {
    std::string text;
    bool heading = false;  // else a detail under the heading above it
};

class HeapPanel {
public:
    // The panel's lines: the frame, the scene and the frame rate (when known), then the
    // heap, the objects, GL and the timer, and last the heap by the units that tagged it.
    static std::vector<PanelLine> Lines(const PanelFigures& figures, const std::string& scene, bool rateKnown,
                                        uint32_t fps);
    // 1234567 as "1,234,567".
    static std::string Grouped(uint64_t number);
};

#endif
