/*
 * Turns one set of figures into the panel's text, headings with their details below them, in a
 * fixed order. Lines works from its arguments alone and keeps nothing between calls, so a host can
 * build the panel afresh at every drawing. Most counts pass through Grouped for their commas,
 * while the frame rate and the number of armed timers are written plain.
 */
#include "HeapPanel.h"

std::string HeapPanel::Grouped(uint64_t number)
{
    std::string digits = std::to_string(number);
    std::string grouped;
    for (size_t i = 0; i < digits.size(); ++i) {
        // A comma goes before a digit when the digits still to write, this one included, are a
        // multiple of three: in 1234567 at i = 1 (6 left) and i = 4 (3 left). Without i > 0,
        // 123456 would begin with a comma.
        if (i > 0 && (digits.size() - i) % 3 == 0) {
            grouped += ',';
        }
        grouped += digits[i];
    }
    return grouped;
}

std::vector<PanelLine> HeapPanel::Lines(const PanelFigures& figures, const std::string& scene, bool rateKnown,
                                        uint32_t fps)
{
    std::vector<PanelLine> lines;
    lines.push_back({"frame " + Grouped(figures.frame), true});
    // Being suspended hides the frame rate even when it is known.
    lines.push_back({(scene.empty() ? std::string("no scene yet") : scene) +
                         (figures.suspended ? ", paused" : rateKnown ? ", " + std::to_string(fps) + " fps" : ""),
                     false});
    lines.push_back({"heap", true});
    lines.push_back({Grouped(figures.heapInUse) + " B in " + Grouped(figures.blocks) + " blocks", false});
    lines.push_back({"peak " + Grouped(figures.heapPeak) + " B", false});
    lines.push_back({"objects alive " + Grouped(figures.objects), true});
    if (figures.glCountable) {
        lines.push_back({figures.glCounted ? "GL calls, last frame " + Grouped(figures.glCalls)
                                           : std::string("GL calls: counted with --stats"),
                         true});
    }
    std::string timer = "timers armed " + std::to_string(figures.timersArmed);
    if (figures.timerDue) {
        // nowMs is unsigned, so the difference is taken only when the due time lies ahead;
        // otherwise it would wrap to a huge wait.
        timer += figures.nextDueMs > figures.nowMs ? ", next in " + Grouped(figures.nextDueMs - figures.nowMs) + " ms"
                                                   : ", next due now";
    }
    if (figures.timerFiring) {
        timer += ", one firing now";
    }
    lines.push_back({timer, true});
    // Last, so that the summary above keeps its place as units come and go.
    if (!figures.byTag.empty()) {
        lines.push_back({"heap by unit", true});
    }
    for (const Heap::TagFigures& tag : figures.byTag) {
        lines.push_back({(tag.unit.empty() ? std::string("(untagged)") : tag.unit) + ": " + Grouped(tag.inUse) +
                             " B, " + Grouped(tag.blocks) + " blocks, peak " + Grouped(tag.peak) + " B",
                         false});
    }
    return lines;
}
