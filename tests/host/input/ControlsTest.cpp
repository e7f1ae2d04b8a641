// The one table of controls: the README shows it as it stands, and every row says
// something in every wording it has.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "Controls.h"

namespace {

std::string ReadWhole(const char* path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

TEST(Controls, TheReadmeShowsTheTableAsItStands)
{
    const std::string readme = ReadWhole(DEMO3D_README);
    ASSERT_FALSE(readme.empty()) << DEMO3D_README;
    const std::string table = Controls::MarkdownTable();
    EXPECT_NE(readme.find("\n" + table), std::string::npos)
        << "README.md's controls table differs from host/input/Controls.cpp; it should read:\n" << table;
}

TEST(Controls, EveryRowHasKeysAndAnAction)
{
    for (const Control& control : Controls()) {
        SCOPED_TRACE(control.action);
        EXPECT_STRNE(control.keyboard, "");
        EXPECT_STRNE(control.action, "");
        // A row is one line of a Markdown table and one line of --help.
        for (const char* text : {control.keyboard, control.touch, control.action}) {
            EXPECT_EQ(std::string(text).find_first_of("|\n"), std::string::npos) << text;
        }
    }
}

TEST(Controls, HelpListsEveryRowOnALineOfItsOwn)
{
    const std::string help = Controls::HelpText(1000);
    for (const Control& control : Controls()) {
        const std::string keys = control.keyboard;
        const size_t line = help.find("\n  " + keys + "  ");
        ASSERT_NE(line, std::string::npos) << keys << "\n" << help;
        const size_t end = help.find('\n', line + 1);
        EXPECT_NE(help.substr(line, end - line).find(control.action), std::string::npos) << help;
    }
}

// On a narrow terminal an action goes on under its own column.
TEST(Controls, NarrowHelpKeepsTheActionsColumn)
{
    const size_t columns = 50;
    std::istringstream lines(Controls::HelpText(columns));
    std::string line;
    size_t actions = 0;
    size_t continued = 0;
    while (std::getline(lines, line)) {
        EXPECT_LE(TextWrap::Columns(line), columns) << line;
        if (line.compare(0, 2, "  ") != 0) {
            continue;  // the heading and the note
        }
        EXPECT_LE(TextWrap::Columns(line), columns) << line;
        const size_t at = line.find_first_not_of(' ', line.find("  ", 2));
        if (line[2] != ' ') {
            actions = actions == 0 ? at : actions;
            EXPECT_EQ(at, actions) << line;
        } else {
            EXPECT_EQ(line.find_first_not_of(' '), actions) << line;
            ++continued;
        }
    }
    EXPECT_GT(continued, 0u) << "nothing was wrapped at " << columns << " columns";
    EXPECT_GT(actions, 0u);
}

TEST(Controls, TheTableNamesTheKeysThePersonNeeds)
{
    // The star key, the game's and the ropes' keys, and the host's own.
    const std::string table = Controls::MarkdownTable();
    for (const char* needed : {"star:", "block game:", "rope scene:", "pause", "stop", "screenshot", "this list"}) {
        EXPECT_NE(table.find(needed), std::string::npos) << needed;
    }
}

}  // namespace
