/*
 * Runs a table of texts through TextWrap::Wrapped, compares each result exactly, then walks its
 * lines to check that none is wider than allowed. Width is counted in characters, not bytes.
 * Continuation lines are indented to match the text they continue.
 */
#include "TextWrap.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace {

struct WrapCase {
    const char* name;
    std::string text;
    size_t columns;
    std::string wrapped;
};

class Wrapping : public ::testing::TestWithParam<WrapCase> {};

TEST_P(Wrapping, FitsTheColumnsAndKeepsTheHangingColumn)
{
    const std::string wrapped = TextWrap::Wrapped(GetParam().text, GetParam().columns);
    EXPECT_EQ(wrapped, GetParam().wrapped);
    size_t start = 0;
    while (start < wrapped.size()) {
        size_t end = wrapped.find('\n', start);
        // The last line may lack a newline; it then ends at the text's end, and start moves past
        // the size to stop the loop.
        end = end == std::string::npos ? wrapped.size() : end;
        // A request below kFewestColumns is raised to it, so a 1-column request still yields the
        // line "one two".
        EXPECT_LE(TextWrap::Columns(wrapped.substr(start, end - start)),
                  std::max(GetParam().columns, TextWrap::kFewestColumns))
            << wrapped;
        start = end + 1;
    }
}

// In DescriptionUnderItsColumn the description starts at column 15, so the rest hangs there. In
// TooDeepAColumnGivesWay it starts at 22, leaving 8 of 30 columns, and the rest is indented by 6
// instead.
INSTANTIATE_TEST_SUITE_P(
    Lines, Wrapping,
    ::testing::Values(
        WrapCase{"ShortLinesStay", "  a  b\n\nc\n", 20, "  a  b\n\nc\n"},
        WrapCase{"ProseUnderItsIndentation", "  one two three four", 10, "  one two\n  three\n  four"},
        WrapCase{"DescriptionUnderItsColumn", "  --size WxH   the device bitmap size\n", 26,
                 "  --size WxH   the device\n               bitmap size\n"},
        WrapCase{"TooDeepAColumnGivesWay", "  --a-very-long-name  one two three four\n", 30,
                 "  --a-very-long-name  one two\n      three four\n"},
        WrapCase{"CharactersNotBytes", "\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9 \xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9", 9,
                 "\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9 \xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9"},
        WrapCase{"CharactersAtABreak", "\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9 \xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9", 8,
                 "\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\n\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9"},
        WrapCase{"ALongWordIsCut", "abcdefghijklmnopqrst", 8, "abcdefgh\nijklmnop\nqrst"},
        WrapCase{"SpacesAtABreakGo", "one two    three", 9, "one two\n    three"},
        WrapCase{"NeverNarrowerThanTheFewest", "one two three", 1, "one two\nthree"}),
    [](const ::testing::TestParamInfo<WrapCase>& info) { return std::string(info.param.name); });

}  // namespace
