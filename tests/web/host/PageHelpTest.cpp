#include "PageHelp.h"

#include <gtest/gtest.h>

#include "Controls.h"

namespace {

// The help panel is the table of controls, less what only the handset's window has.
TEST(PageHelp, KeyboardRowsAreTheTablesPageControlsThenItsNote)
{
    auto rows = PageHelp::Rows(false);
    size_t row = 0;
    for (const Control& control : Controls()) {
        if (!control.onWebPage) {
            continue;
        }
        ASSERT_LT(row, rows.size());
        EXPECT_EQ(rows[row].first, control.keyboard);
        EXPECT_EQ(rows[row].second, control.action);
        ++row;
    }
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
        if (how.empty()) {
            continue;
        }
        EXPECT_EQ(how.find("arrow"), std::string::npos) << how << ": a keyboard's words on a touch screen";
        pauseSaid = pauseSaid || how.find("Pause in the bar") != std::string::npos;
    }
    EXPECT_TRUE(pauseSaid);
}

TEST(PageHelp, JsonIsOneLineOfRows)
{
    std::string json = PageHelp::Json(false);
    ASSERT_GE(json.size(), 2u);
    EXPECT_EQ(json.front(), '[');
    EXPECT_EQ(json.back(), ']');
    EXPECT_EQ(json.find('\n'), std::string::npos);
    EXPECT_NE(json.find("[\"p\","), std::string::npos) << json;
}

}  // namespace
