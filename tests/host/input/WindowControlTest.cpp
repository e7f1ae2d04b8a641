// The rules between the person at the window and the applet: keys, focus, pause, stop.
#include <gtest/gtest.h>

#include <vector>

#include "PlatformContract.h"
#include "WindowControl.h"

namespace {

using Action = KeyScript::Action;
using Kind = UserEvent::Kind;
using Step = KeyScript::Step;

// User events go into a WindowControl, and the key script steps it returns are what the applet
// would receive. The table test feeds each row's events through Handle with rising frame numbers,
// joins the returned steps into one list, and then checks the suspended and stop flags left at the
// end. The last test mixes Handle with Scripted, which tells the control about steps that come
// from a script, and checks that both act on the same suspended state.
struct ControlCase {
    const char* name;
    std::vector<UserEvent> events;  // the i-th comes at frame 10 * (i + 1)
    // All steps of the row in one list. The frame in each step tells which event caused it: a step
    // at frame 40 belongs to the fourth event.
    std::vector<Step> delivered;
    bool suspendedAtEnd;
    bool stopAsked;
};

class WindowControlTest : public ::testing::TestWithParam<ControlCase> {};

TEST_P(WindowControlTest, DeliversWhatTheAppletShouldGet)
{
    const ControlCase& c = GetParam();
    WindowControl control;
    std::vector<Step> delivered;
    for (size_t i = 0; i < c.events.size(); ++i) {
        // One event may give no step at all, so the steps are gathered here and compared as a
        // whole. An extra, missing or reordered step fails the row.
        for (const Step& step : control.Handle(c.events[i], 10 * (i + 1))) {
            delivered.push_back(step);
        }
    }
    EXPECT_EQ(delivered, c.delivered);
    EXPECT_EQ(control.Suspended(), c.suspendedAtEnd);
    EXPECT_EQ(control.StopAsked(), c.stopAsked);
}

const uint16_t kStar = PLATFORM_KEY_STAR;
const uint16_t kUp = PLATFORM_KEY_UP;

// Lost focus and a pause by hand are two separate reasons to be suspended, and a step goes out
// only when the first reason appears or the last one goes. In PausedByHandOutlastsFocus the pause
// at 10 suspends, the focus events at 20 and 30 give nothing, and the second pause at 40 resumes.
// In NoKeysWhileSuspended the star pressed at 30 is dropped, and so is its release at 50, while
// the release of up at 40 passes because its press at 10 was delivered. Stop gives no step and
// only sets the flag.
INSTANTIATE_TEST_SUITE_P(
    Rules, WindowControlTest,
    ::testing::Values(
        ControlCase{"KeyPressAndRelease",
                    {{Kind::KeyPress, kStar}, {Kind::KeyRelease, kStar}},
                    {{10, Action::Press, kStar}, {20, Action::Release, kStar}},
                    false,
                    false},
        ControlCase{"FocusSuspendsAndResumes",
                    {{Kind::FocusLost}, {Kind::FocusLost}, {Kind::FocusGained}},
                    {{10, Action::Suspend, 0}, {30, Action::Resume, 0}},
                    false,
                    false},
        ControlCase{"PauseKeyToggles",
                    {{Kind::TogglePause}, {Kind::TogglePause}, {Kind::TogglePause}},
                    {{10, Action::Suspend, 0}, {20, Action::Resume, 0}, {30, Action::Suspend, 0}},
                    true,
                    false},
        // Paused by hand, the applet stays suspended when the focus comes back.
        ControlCase{"PausedByHandOutlastsFocus",
                    {{Kind::TogglePause}, {Kind::FocusLost}, {Kind::FocusGained}, {Kind::TogglePause}},
                    {{10, Action::Suspend, 0}, {40, Action::Resume, 0}},
                    false,
                    false},
        ControlCase{"OutOfFocusOutlastsThePauseKey",
                    {{Kind::FocusLost}, {Kind::TogglePause}, {Kind::TogglePause}, {Kind::FocusGained}},
                    {{10, Action::Suspend, 0}, {40, Action::Resume, 0}},
                    false,
                    false},
        // A suspended applet gets no keys, and no release for a press it never got; a key
        // pressed before the suspension is still released.
        ControlCase{"NoKeysWhileSuspended",
                    {{Kind::KeyPress, kUp},
                     {Kind::TogglePause},
                     {Kind::KeyPress, kStar},
                     {Kind::KeyRelease, kUp},
                     {Kind::KeyRelease, kStar}},
                    {{10, Action::Press, kUp}, {20, Action::Suspend, 0}, {40, Action::Release, kUp}},
                    true,
                    false},
        ControlCase{"ReleaseWithoutPress", {{Kind::KeyRelease, kUp}}, {}, false, false},
        ControlCase{"Stop", {{Kind::KeyPress, kUp}, {Kind::Stop}}, {{10, Action::Press, kUp}}, false, true}),
    [](const ::testing::TestParamInfo<ControlCase>& info) { return std::string(info.param.name); });

TEST(WindowControlScripted, AScriptedSuspendCountsAsPausingByHand)
{
    WindowControl control;
    // Scripted changes the control's state without a user event. Were it not told, the control
    // would still think the applet was running, and the next pause key would suspend instead of
    // resume.
    control.Scripted(Step{5, Action::Suspend, 0});
    EXPECT_TRUE(control.Suspended());
    // Focus coming and going does not resume what the script suspended...
    EXPECT_TRUE(control.Handle({Kind::FocusLost}, 6).empty());
    EXPECT_TRUE(control.Handle({Kind::FocusGained}, 7).empty());
    EXPECT_TRUE(control.Suspended());
    // ...the pause key does.
    EXPECT_EQ(control.Handle({Kind::TogglePause}, 8), (std::vector<Step>{{8, Action::Resume, 0}}));
    control.Scripted(Step{9, Action::Suspend, 0});
    // Suspend and resume may share a frame; the order of the calls decides, not the frame number.
    control.Scripted(Step{9, Action::Resume, 0});
    EXPECT_FALSE(control.Suspended());
}

}  // namespace
