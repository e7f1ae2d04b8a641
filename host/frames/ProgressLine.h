// One line on a terminal that keeps saying how far a headless run is: frames presented
// of the run's total and the rate over the last moments. It rewrites itself a few times a
// second and is wiped when the run ends, so that nothing of it stays in the terminal; it
// is cut to the terminal's width, asked each time, so that it never wraps.
#ifndef DEMO3D_HOST_PROGRESS_LINE_H
#define DEMO3D_HOST_PROGRESS_LINE_H

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "Presenter.h"

class ProgressLine : public Presenter {
public:
    static constexpr auto kEvery = std::chrono::milliseconds(250);

    ProgressLine(std::FILE* terminal, uint64_t total);

    // It counts frames and never looks at their pixels.
    bool WantsPixels(uint64_t) const override { return false; }
    void Present(const Bitmap& bitmap, uint64_t frame) override;
    void Finish() override;

    // The line's text for this state of the run.
    static std::string Text(uint64_t frame, uint64_t total, double fps);
    // The text cut to fit a terminal this many columns wide (0: unknown, left whole)
    // without reaching its last column, where the terminal would wrap the line and leave
    // its first part behind.
    static std::string Fitted(const std::string& text, size_t columns);

private:
    std::FILE* terminal;
    uint64_t total;
    std::chrono::steady_clock::time_point last;
    uint64_t framesAtLast = 0;
    bool shown = false;
};

#endif
