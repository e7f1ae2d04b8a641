/*
 * Rewrites one terminal line with the run's progress, at most once per kEvery: Present measures
 * the rate since the last rewrite, Text words it, Fitted cuts it, and Finish wipes it if it was
 * shown.
 */
#include "ProgressLine.h"

#include "TextWrap.h"

ProgressLine::ProgressLine(std::FILE* terminal_, uint64_t total_)
    : terminal(terminal_), total(total_), last(std::chrono::steady_clock::now())
{
}

std::string ProgressLine::Text(uint64_t frame, uint64_t total, double fps)
{
    char text[96];
    // Rounded down, so 2 frames of 3 read 66%.
    unsigned percent = total > 0 ? static_cast<unsigned>(frame * 100 / total) : 0;
    std::snprintf(text, sizeof text, "handset: frame %llu of %llu (%u%%), %.0f fps", static_cast<unsigned long long>(frame),
                  static_cast<unsigned long long>(total), percent, fps);
    return text;
}

std::string ProgressLine::Fitted(const std::string& text, size_t columns)
{
    // At 80 columns, 80 characters are cut to 79; 0 is tested first, as 0 - 1 would wrap round.
    return columns == 0 || text.size() < columns ? text : text.substr(0, columns - 1);
}

void ProgressLine::Present(const Bitmap&, uint64_t frame)
{
    auto now = std::chrono::steady_clock::now();
    auto elapsed = now - last;
    // Leaving last untouched lets the interval grow to kEvery, so the division below never meets
    // zero.
    if (elapsed < kEvery) {
        return;
    }
    double fps = static_cast<double>(frame - framesAtLast) / std::chrono::duration<double>(elapsed).count();
    // Back to the line's start, the text, the rest of the line cleared.
    const size_t columns = TextWrap::TerminalColumns(fileno(terminal));
    std::fprintf(terminal, "\r%s\033[K", Fitted(Text(frame, total, fps), columns).c_str());
    std::fflush(terminal);
    shown = true;
    last = now;
    framesAtLast = frame;
}

void ProgressLine::Finish()
{
    if (shown) {
        std::fputs("\r\033[K", terminal);
        std::fflush(terminal);
        shown = false;
    }
}
