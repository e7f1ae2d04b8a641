// The window's text broken into lines that fit a box, measured as the font would.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "WindowText.h"

namespace {

// Six pixels a character, as a small monospaced font.
int Measure(const std::string& text) { return 6 * static_cast<int>(text.size()); }

struct WrapCase {
    const char* name;
    const char* text;
    // In the pixels that Measure returns; a line exactly this wide still fits.
    int width;
    // Compared whole, so the count and order of lines matter too; empty text is expected to give
    // one empty line, not none.
    std::vector<std::string> lines;
};

class WindowTextWrap : public ::testing::TestWithParam<WrapCase> {};

TEST_P(WindowTextWrap, BreaksAtSpacesWithinTheWidth)
{
    const WrapCase& c = GetParam();
    EXPECT_EQ(WindowText::Wrap(c.text, c.width, Measure), c.lines);
}

// At 6 pixels a character, the 15 of "pause or resume" take 90: width 90 keeps one line, 89 moves
// "resume" down. "screenshot:" takes 66, more than its 30, yet is expected uncut on its own line.
INSTANTIATE_TEST_SUITE_P(
    Texts, WindowTextWrap,
    ::testing::Values(WrapCase{"FitsOnOneLine", "pause or resume", 200, {"pause or resume"}},
                      WrapCase{"ExactlyTheWidth", "pause or resume", 90, {"pause or resume"}},
                      WrapCase{"OneCharacterTooWide", "pause or resume", 89, {"pause or", "resume"}},
                      WrapCase{"ALongWordStandsAlone", "a screenshot: PNG", 30, {"a", "screenshot:", "PNG"}},
                      WrapCase{"ItsOwnLineBreaksAreSpaces", "keys\nis pressed", 200, {"keys is pressed"}},
                      WrapCase{"SpacesRunTogether", "  two   words ", 200, {"two words"}},
                      WrapCase{"Empty", "", 100, {""}}),
    [](const ::testing::TestParamInfo<WrapCase>& info) { return std::string(info.param.name); });

}  // namespace
