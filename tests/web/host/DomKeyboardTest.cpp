/*
 * Checks how browser key events turn into handset key commands. Each test starts with a new
 * DomKeyboard, passes events to Handle and compares the command that comes back. The table covers
 * a single first press per row, where the event's code, its key text and shift settle the answer.
 * The later tests send several events to one keyboard, because it remembers which keys are down:
 * the answer to a release or a repeat depends on the events before it, so their order matters.
 */
#include "DomKeyboard.h"

#include <gtest/gtest.h>

#include "PlatformContract.h"

namespace {

using Kind = KeyboardCommand::Kind;

struct DomKey {
    // Becomes the last part of the gtest name, so it must be unique in the table and hold just
    // letters, digits or underscores.
    const char* name;
    const char* code;  // KeyboardEvent.code
    const char* key;   // KeyboardEvent.key
    bool shift;
    // Compared as a whole, so a row that names a kind alone also expects the default key value.
    KeyboardCommand wanted;
};

class DomKeyboardPress : public testing::TestWithParam<DomKey> {};

// A key going down means what the handset's keyboard map says of the same key.
TEST_P(DomKeyboardPress, MeansWhatTheHandsetsWindowMakesOfIt)
{
    DomKeyboard keyboard;
    const DomKey& key = GetParam();
    // The last two arguments are the repeat flag and the down flag: false, true is a first press.
    EXPECT_EQ(keyboard.Handle(key.code, key.key, key.shift, false, true), key.wanted);
}

// Several rows differ in one input to show which one decides. Digit8 gives star with "*" but 8
// with "8", and Digit1 with "!" gives nothing, so a main-row position alone is not enough.
// BracketRight with "*" and KeyB with "n" both give star, so the character counts wherever the
// layout puts it.
const DomKey kDomKeys[] = {
    {"MainRowOne", "Digit1", "1", false, {Kind::Press, PLATFORM_KEY_1}},
    {"MainRowSix", "Digit6", "6", false, {Kind::Press, PLATFORM_KEY_6}},
    {"KeypadTwo", "Numpad2", "2", false, {Kind::Press, PLATFORM_KEY_2}},
    {"KeypadFive", "Numpad5", "5", false, {Kind::Press, PLATFORM_KEY_5}},
    {"KeypadStar", "NumpadMultiply", "*", false, {Kind::Press, PLATFORM_KEY_STAR}},
    {"ShiftEightIsStar", "Digit8", "*", true, {Kind::Press, PLATFORM_KEY_STAR}},
    {"EightAloneIsEight", "Digit8", "8", false, {Kind::Press, PLATFORM_KEY_8}},
    {"ShiftThreeIsPound", "Digit3", "#", true, {Kind::Press, PLATFORM_KEY_POUND}},
    {"KeypadZero", "Numpad0", "0", false, {Kind::Press, PLATFORM_KEY_0}},
    {"ShiftOneIsNotADigit", "Digit1", "!", true, {Kind::None}},
    {"StarOfAnotherLayout", "BracketRight", "*", false, {Kind::Press, PLATFORM_KEY_STAR}},
    {"NIsNextScene", "KeyN", "n", false, {Kind::Press, PLATFORM_KEY_STAR}},
    {"NByItsCharacter", "KeyB", "n", false, {Kind::Press, PLATFORM_KEY_STAR}},
    {"EnterIsSelect", "Enter", "Enter", false, {Kind::Press, PLATFORM_KEY_SELECT}},
    {"KeypadEnterIsSelect", "NumpadEnter", "Enter", false, {Kind::Press, PLATFORM_KEY_SELECT}},
    {"SpaceIsSelect", "Space", " ", false, {Kind::Press, PLATFORM_KEY_SELECT}},
    {"ArrowUp", "ArrowUp", "ArrowUp", false, {Kind::Press, PLATFORM_KEY_UP}},
    {"ArrowDown", "ArrowDown", "ArrowDown", false, {Kind::Press, PLATFORM_KEY_DOWN}},
    {"ArrowLeft", "ArrowLeft", "ArrowLeft", false, {Kind::Press, PLATFORM_KEY_LEFT}},
    {"ArrowRight", "ArrowRight", "ArrowRight", false, {Kind::Press, PLATFORM_KEY_RIGHT}},
    {"EscapeStops", "Escape", "Escape", false, {Kind::Stop}},
    {"PPauses", "KeyP", "p", false, {Kind::TogglePause}},
    {"F12IsTheScreenshotKey", "F12", "F12", false, {Kind::Screenshot}},
    {"OtherLetterIsNothing", "KeyA", "a", false, {Kind::None}},
    {"UnnamedKeyIsNothing", "ShiftLeft", "Shift", true, {Kind::None}},
};

INSTANTIATE_TEST_SUITE_P(Keys, DomKeyboardPress, testing::ValuesIn(kDomKeys),
                         [](const testing::TestParamInfo<DomKey>& info) { return std::string(info.param.name); });

// The release arrives with the text "8", which by itself would mean key 8. Answering from the
// remembered press releases star; otherwise star would stay held down.
TEST(DomKeyboard, AReleaseSendsWhatThePressSentThoughShiftWasLetGoFirst)
{
    DomKeyboard keyboard;
    EXPECT_EQ(keyboard.Handle("Digit8", "*", true, false, true), (KeyboardCommand{Kind::Press, PLATFORM_KEY_STAR}));
    EXPECT_EQ(keyboard.Handle("Digit8", "8", false, false, false), (KeyboardCommand{Kind::Release, PLATFORM_KEY_STAR}));
}

TEST(DomKeyboard, RepeatsAndReleasesOfKeysNeverPressedSendNothing)
{
    DomKeyboard keyboard;
    // Nothing was pressed yet, so this release has no press to answer.
    EXPECT_EQ(keyboard.Handle("ArrowLeft", "ArrowLeft", false, false, false), (KeyboardCommand{Kind::None}));
    EXPECT_EQ(keyboard.Handle("ArrowLeft", "ArrowLeft", false, false, true), (KeyboardCommand{Kind::Press, PLATFORM_KEY_LEFT}));
    EXPECT_EQ(keyboard.Handle("ArrowLeft", "ArrowLeft", false, true, true), (KeyboardCommand{Kind::None}));
    EXPECT_EQ(keyboard.Handle("ArrowLeft", "ArrowLeft", false, false, false), (KeyboardCommand{Kind::Release, PLATFORM_KEY_LEFT}));
    // The release before this one forgot the key, so a second one finds nothing held.
    EXPECT_EQ(keyboard.Handle("ArrowLeft", "ArrowLeft", false, false, false), (KeyboardCommand{Kind::None}));
}

// Both keys mean 4, so the held state has to be kept by scancode and not by meaning. Releasing
// Digit4 first must leave Numpad4 held, or the last release would give None.
TEST(DomKeyboard, KeysHeldTogetherAreToldApartByWhereTheyAre)
{
    DomKeyboard keyboard;
    EXPECT_EQ(keyboard.Handle("Numpad4", "4", false, false, true), (KeyboardCommand{Kind::Press, PLATFORM_KEY_4}));
    EXPECT_EQ(keyboard.Handle("Digit4", "4", false, false, true), (KeyboardCommand{Kind::Press, PLATFORM_KEY_4}));
    EXPECT_NE(DomKeyboard::ScancodeOf("Numpad4"), DomKeyboard::ScancodeOf("Digit4"));
    EXPECT_NE(DomKeyboard::ScancodeOf("BracketRight"), DomKeyboard::ScancodeOf("Digit4"));
    EXPECT_EQ(keyboard.Handle("Digit4", "4", false, false, false), (KeyboardCommand{Kind::Release, PLATFORM_KEY_4}));
    EXPECT_EQ(keyboard.Handle("Numpad4", "4", false, false, false), (KeyboardCommand{Kind::Release, PLATFORM_KEY_4}));
}

}  // namespace
