// The heap panel's lines: the figures as given, grouped for reading, and what is not
// known said so.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "HeapPanel.h"

namespace {

// Checks the panel's text without drawing it: a case fills PanelFigures by hand, passes them to
// HeapPanel::Lines and searches the single string that Joined makes of the result. Joined ends
// every line with a newline and indents by two spaces those that are not headings, so a search can
// tell the two apart.
std::string Joined(const std::vector<PanelLine>& lines)
{
    std::string text;
    for (const PanelLine& line : lines) {
        text += (line.heading ? "" : "  ") + line.text + "\n";
    }
    return text;
}

TEST(HeapPanel, GroupsDigitsInThrees)
{
    EXPECT_EQ(HeapPanel::Grouped(0), "0");
    EXPECT_EQ(HeapPanel::Grouped(999), "999");
    EXPECT_EQ(HeapPanel::Grouped(1000), "1,000");
    EXPECT_EQ(HeapPanel::Grouped(199697), "199,697");
    // The largest 64-bit value has 20 digits: a leading group of two, then six groups of three.
    EXPECT_EQ(HeapPanel::Grouped(18446744073709551615u), "18,446,744,073,709,551,615");
}

TEST(HeapPanel, ShowsEveryFigureItIsGiven)
{
    PanelFigures figures;
    figures.frame = 4000;
    figures.heapInUse = 199697;
    figures.heapPeak = 210000;
    figures.blocks = 165;
    // In order: the unit, bytes in use, peak bytes and blocks, as the last expected line shows.
    figures.byTag = {{"src/FlagScene", 3024, 4096, 163}};
    figures.objects = 6;
    figures.glCounted = true;
    figures.glCalls = 566;
    figures.timersArmed = 1;
    figures.timerDue = true;
    // The panel shows the time remaining, 1030 - 1000 = 30 ms.
    figures.nextDueMs = 1030;
    figures.nowMs = 1000;
    // The added newline lets the first line be matched by a pattern that begins with one, like the
    // others.
    std::string text = "\n" + Joined(HeapPanel::Lines(figures, "flag", true, 60));
    // In this order: the summary keeps its place above the units, however many there are.
    size_t at = 0;
    for (const char* expected : {"\nframe 4,000\n", "\n  flag, 60 fps\n", "\nheap\n", "\n  199,697 B in 165 blocks\n",
                                 "\n  peak 210,000 B\n", "\nobjects alive 6\n", "\nGL calls, last frame 566\n",
                                 "\ntimers armed 1, next in 30 ms\n", "\nheap by unit\n",
                                 "\n  src/FlagScene: 3,024 B, 163 blocks, peak 4,096 B\n"}) {
        size_t found = text.find(expected, at);
        EXPECT_NE(found, std::string::npos) << expected << " not in order in:\n" << text;
        // Steps one past the start of the match, not past its end, because the newline that closes
        // one line also opens the next pattern. A missing line leaves the position alone, so the
        // remaining ones are still checked.
        at = found == std::string::npos ? at : found + 1;
    }
}

TEST(HeapPanel, SaysWhatItDoesNotKnow)
{
    PanelFigures figures;
    figures.suspended = true;
    std::string text = Joined(HeapPanel::Lines(figures, "", false, 0));
    EXPECT_NE(text.find("no scene yet, paused\n"), std::string::npos) << text;
    EXPECT_NE(text.find("GL calls: counted with --stats\n"), std::string::npos) << text;
    EXPECT_NE(text.find("timers armed 0\n"), std::string::npos) << text;
    EXPECT_EQ(text.find("by unit"), std::string::npos) << "a heading over no units:\n" << text;
}

// Taken in the middle of the applet's batch of frames, its timer is not armed but firing.
TEST(HeapPanel, SaysWhenTheTimerIsFiring)
{
    PanelFigures figures;
    figures.timerFiring = true;
    std::string text = Joined(HeapPanel::Lines(figures, "flag", true, 60));
    EXPECT_NE(text.find("timers armed 0, one firing now\n"), std::string::npos) << text;
}

TEST(HeapPanel, AHostThatNeverCountsGlCallsSaysNothingOfThem)
{
    PanelFigures figures;
    figures.glCountable = false;
    // Set against glCountable on purpose: a host that cannot count gets no GL line, even with this
    // flag on.
    figures.glCounted = true;
    std::string text = Joined(HeapPanel::Lines(figures, "cubes", true, 60));
    EXPECT_EQ(text.find("GL"), std::string::npos) << text;
    EXPECT_NE(text.find("timers armed 0\n"), std::string::npos) << text;
}

}  // namespace
