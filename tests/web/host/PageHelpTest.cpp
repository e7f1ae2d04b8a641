/*
 * Checks the text that the web page's panels receive: the help rows for keyboard and touch, and
 * the JSON forms of the help and of the heap panel. The keyboard rows are compared with the shared
 * controls table, so a control added there needs no change here, while the touch rows are checked
 * for a few phrases.
 */
#include "PageHelp.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "Controls.h"
#include "PageJson.h"

namespace {

// The help panel is the table of controls, less what only the handset's window has.
TEST(PageHelp, KeyboardRowsAreTheTablesPageControlsThenItsNote)
{
    // The argument picks the rows: false for a keyboard, true for a touch screen.
    auto rows = PageHelp::Rows(false);
    size_t row = 0;
    for (const Control& control : Controls()) {
        if (!control.onWebPage) {
            continue;
        }
        // An assertion, because the next lines index rows and would read past its end.
        ASSERT_LT(row, rows.size());
        EXPECT_EQ(rows[row].first, control.keyboard);
        EXPECT_EQ(rows[row].second, control.action);
        ++row;
    }
    // One row more than the controls shown: the closing note, whose first text is empty.
    ASSERT_EQ(rows.size(), row + 1);
    EXPECT_EQ(rows.back().first, "");
    EXPECT_EQ(rows.back().second.find('\n'), std::string::npos);
    for (const auto& [how, what] : rows) {
        EXPECT_EQ(how.find("F12"), std::string::npos) << what;
    }
}

TEST(PageHelp, TouchRowsNameTheDrawnKeysAndThePagesButtons)
{
    bool pauseSaid = false;
    for (const auto& [how, what] : PageHelp::Rows(true)) {
        // A row without a control is a note and may use any words.
        if (how.empty()) {
            continue;
        }
        EXPECT_EQ(how.find("arrow"), std::string::npos) << how << ": a keyboard's words on a touch screen";
        pauseSaid = pauseSaid || how.find("Pause in the bar") != std::string::npos;
    }
    EXPECT_TRUE(pauseSaid);
    auto rows = PageHelp::Rows(true);
    EXPECT_TRUE(std::any_of(rows.begin(), rows.end(), [](const auto& row) { return row.first == "Heap in the bar"; }));
}

TEST(PageHelp, JsonIsOneLineOfRows)
{
    std::string json = PageHelp::Json(false);
    // Two characters are the least for an array; front and back also need a string that is not
    // empty.
    ASSERT_GE(json.size(), 2u);
    EXPECT_EQ(json.front(), '[');
    EXPECT_EQ(json.back(), ']');
    EXPECT_EQ(json.find('\n'), std::string::npos);
    EXPECT_NE(json.find("[\"p\","), std::string::npos) << json;
}

// The heap panel's lines as page.js reads them; a unit's name is the applet's text.
TEST(PageJson, PanelLinesAreTextAndHeadingPairs)
{
    EXPECT_EQ(PageJson::Panel({}), "[]");
    EXPECT_EQ(PageJson::Panel({{"frame 99", true}, {"say \"hi\" \\ there\n", false}}),
              "[[\"frame 99\",1],[\"say \\\"hi\\\" \\\\ there\\u000a\",0]]");
}

}  // namespace
