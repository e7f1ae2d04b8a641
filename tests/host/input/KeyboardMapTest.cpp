// The keyboard as keypad: which keys mean which platform key or handset command, and how
// presses and releases pair up.
#include <gtest/gtest.h>

#include <vector>

#include "KeyboardMap.h"
#include "PlatformContract.h"

namespace {

using Kind = KeyboardCommand::Kind;

// Two table-driven tests check KeyboardMap from its two sides. The first hands a key and a
// modifier mask to the static Translate and compares the kind and code that come back, so it needs
// no KeyboardMap object. The second builds a KeyboardMap for each row and feeds it SDL events in
// order through Handle, because what a key-up gives depends on the key-downs before it. The rows
// are plain data, and the name in each row becomes the last part of the test's name.
struct KeyCase {
    const char* name;
    SDL_Keycode key;
    // A mask of SDL KMOD bits, as held at the moment of the key event. Left and right Shift or Alt
    // are separate bits, so the rows use both sides.
    uint16_t modifiers;
    // A row that gives only a kind, such as {Kind::Stop}, leaves the code at its default. The test
    // compares the code too, so a command that carries no key must come back with that default.
    KeyboardCommand expected;
};

class KeyboardMapTranslate : public ::testing::TestWithParam<KeyCase> {};

TEST_P(KeyboardMapTranslate, GivesThePlatformKeyOrCommand)
{
    const KeyCase& c = GetParam();
    KeyboardCommand got = KeyboardMap::Translate(c.key, c.modifiers);
    // Compared as integers, so that a mismatch prints two readable numbers.
    EXPECT_EQ(static_cast<int>(got.kind), static_cast<int>(c.expected.kind));
    EXPECT_EQ(got.code, c.expected.code);
}

// Which modifiers matter can be read from pairs of rows. Num Lock (Digit9, Keypad2) and Ctrl
// (Right) change nothing. Shift changes the number row, where 3 becomes pound, 8 becomes star, and
// 1 and 0 become nothing, but it leaves keypad 6 a 6. Alt turns both Enter keys from select into
// full screen. Row names must be unique and hold only letters, digits and underscores, since gtest
// builds test names from them.
INSTANTIATE_TEST_SUITE_P(
    Keys, KeyboardMapTranslate,
    ::testing::Values(
        KeyCase{"Digit0", SDLK_0, KMOD_NONE, {Kind::Press, PLATFORM_KEY_0}},
        KeyCase{"Digit1", SDLK_1, KMOD_NONE, {Kind::Press, PLATFORM_KEY_1}},
        KeyCase{"Digit2", SDLK_2, KMOD_NONE, {Kind::Press, PLATFORM_KEY_2}},
        KeyCase{"Digit3", SDLK_3, KMOD_NONE, {Kind::Press, PLATFORM_KEY_3}},
        KeyCase{"Digit4", SDLK_4, KMOD_NONE, {Kind::Press, PLATFORM_KEY_4}},
        KeyCase{"Digit5", SDLK_5, KMOD_NONE, {Kind::Press, PLATFORM_KEY_5}},
        KeyCase{"Digit6", SDLK_6, KMOD_NONE, {Kind::Press, PLATFORM_KEY_6}},
        KeyCase{"Digit7", SDLK_7, KMOD_NONE, {Kind::Press, PLATFORM_KEY_7}},
        KeyCase{"Digit8", SDLK_8, KMOD_NONE, {Kind::Press, PLATFORM_KEY_8}},
        KeyCase{"Digit9", SDLK_9, KMOD_NUM, {Kind::Press, PLATFORM_KEY_9}},
        KeyCase{"Keypad0", SDLK_KP_0, KMOD_NONE, {Kind::Press, PLATFORM_KEY_0}},
        KeyCase{"Keypad1", SDLK_KP_1, KMOD_NONE, {Kind::Press, PLATFORM_KEY_1}},
        KeyCase{"Keypad2", SDLK_KP_2, KMOD_NUM, {Kind::Press, PLATFORM_KEY_2}},
        KeyCase{"Keypad3", SDLK_KP_3, KMOD_NONE, {Kind::Press, PLATFORM_KEY_3}},
        KeyCase{"Keypad4", SDLK_KP_4, KMOD_NONE, {Kind::Press, PLATFORM_KEY_4}},
        KeyCase{"Keypad5", SDLK_KP_5, KMOD_NONE, {Kind::Press, PLATFORM_KEY_5}},
        KeyCase{"Keypad6WithShift", SDLK_KP_6, KMOD_LSHIFT, {Kind::Press, PLATFORM_KEY_6}},
        KeyCase{"Keypad7", SDLK_KP_7, KMOD_NONE, {Kind::Press, PLATFORM_KEY_7}},
        KeyCase{"Keypad8", SDLK_KP_8, KMOD_NONE, {Kind::Press, PLATFORM_KEY_8}},
        KeyCase{"Keypad9", SDLK_KP_9, KMOD_NONE, {Kind::Press, PLATFORM_KEY_9}},
        KeyCase{"ShiftThreeIsPound", SDLK_3, KMOD_LSHIFT, {Kind::Press, PLATFORM_KEY_POUND}},
        KeyCase{"Hash", SDLK_HASH, KMOD_NONE, {Kind::Press, PLATFORM_KEY_POUND}},
        KeyCase{"KeypadHash", SDLK_KP_HASH, KMOD_NONE, {Kind::Press, PLATFORM_KEY_POUND}},
        KeyCase{"KeypadStar", SDLK_KP_MULTIPLY, KMOD_NONE, {Kind::Press, PLATFORM_KEY_STAR}},
        KeyCase{"ShiftEight", SDLK_8, KMOD_LSHIFT, {Kind::Press, PLATFORM_KEY_STAR}},
        KeyCase{"RightShiftEight", SDLK_8, KMOD_RSHIFT, {Kind::Press, PLATFORM_KEY_STAR}},
        KeyCase{"Asterisk", SDLK_ASTERISK, KMOD_LSHIFT, {Kind::Press, PLATFORM_KEY_STAR}},
        KeyCase{"NextScene", SDLK_n, KMOD_NONE, {Kind::Press, PLATFORM_KEY_STAR}},
        KeyCase{"Enter", SDLK_RETURN, KMOD_NONE, {Kind::Press, PLATFORM_KEY_SELECT}},
        KeyCase{"AltEnterIsFullScreen", SDLK_RETURN, KMOD_LALT, {Kind::ToggleFullScreen}},
        KeyCase{"AltKeypadEnterIsFullScreen", SDLK_KP_ENTER, KMOD_RALT, {Kind::ToggleFullScreen}},
        KeyCase{"F11IsFullScreen", SDLK_F11, KMOD_NONE, {Kind::ToggleFullScreen}},
        KeyCase{"HIsHelp", SDLK_h, KMOD_NONE, {Kind::ToggleHelp}},
        KeyCase{"F1IsHelp", SDLK_F1, KMOD_NONE, {Kind::ToggleHelp}},
        KeyCase{"F2IsTheHeapPanel", SDLK_F2, KMOD_NONE, {Kind::ToggleHeapPanel}},
        KeyCase{"KeypadEnter", SDLK_KP_ENTER, KMOD_NONE, {Kind::Press, PLATFORM_KEY_SELECT}},
        KeyCase{"Space", SDLK_SPACE, KMOD_NONE, {Kind::Press, PLATFORM_KEY_SELECT}},
        KeyCase{"Up", SDLK_UP, KMOD_NONE, {Kind::Press, PLATFORM_KEY_UP}},
        KeyCase{"Down", SDLK_DOWN, KMOD_NONE, {Kind::Press, PLATFORM_KEY_DOWN}},
        KeyCase{"Left", SDLK_LEFT, KMOD_NONE, {Kind::Press, PLATFORM_KEY_LEFT}},
        KeyCase{"Right", SDLK_RIGHT, KMOD_CTRL, {Kind::Press, PLATFORM_KEY_RIGHT}},
        KeyCase{"Escape", SDLK_ESCAPE, KMOD_NONE, {Kind::Stop}},
        KeyCase{"Pause", SDLK_p, KMOD_NONE, {Kind::TogglePause}},
        KeyCase{"Screenshot", SDLK_F12, KMOD_NONE, {Kind::Screenshot}},
        // Keys the applet has no use for, and digits that Shift turns into other characters.
        KeyCase{"ShiftOne", SDLK_1, KMOD_LSHIFT, {Kind::None}},
        KeyCase{"ShiftZero", SDLK_0, KMOD_RSHIFT, {Kind::None}},
        KeyCase{"LetterA", SDLK_a, KMOD_NONE, {Kind::None}},
        KeyCase{"ShiftAlone", SDLK_LSHIFT, KMOD_LSHIFT, {Kind::None}},
        KeyCase{"F3", SDLK_F3, KMOD_NONE, {Kind::None}}),
    [](const ::testing::TestParamInfo<KeyCase>& info) { return std::string(info.param.name); });

// Builds the event SDL would deliver for one key. In SDL the keycode does not change with Shift,
// so Shift+3 is written as SDLK_3 with a shift bit in the modifiers, not as SDLK_HASH.
SDL_KeyboardEvent KeyEvent(uint32_t type, SDL_Scancode scancode, SDL_Keycode key, uint16_t modifiers, uint8_t repeat = 0)
{
    // The braces zero the fields not set below, such as the timestamp and the window id, so equal
    // arguments give equal events.
    SDL_KeyboardEvent event{};
    event.type = type;
    // Derived from the type so that the two cannot disagree: SDL_KEYDOWN gives SDL_PRESSED, and
    // any other type gives SDL_RELEASED.
    event.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
    // Non-zero marks a key-down that SDL generates while the key is held; a first press and a
    // release carry 0.
    event.repeat = repeat;
    // The scancode names the physical key and the keycode what the layout makes of it. A caller
    // has to pass a matching pair, and the same pair for a press and its release.
    event.keysym.scancode = scancode;
    event.keysym.sym = key;
    event.keysym.mod = modifiers;
    return event;
}

// The history of one keyboard. The events depend on each other, so reordering or dropping one
// changes what the later ones should give.
struct Sequence {
    const char* name;
    std::vector<SDL_KeyboardEvent> events;
    std::vector<KeyboardCommand> expected;  // one a event
};

class KeyboardMapHandle : public ::testing::TestWithParam<Sequence> {};

TEST_P(KeyboardMapHandle, PairsEachReleaseWithItsPress)
{
    // Made anew for each row, so no key is held when a sequence begins and no row can affect
    // another.
    KeyboardMap keyboard;
    const Sequence& c = GetParam();
    // Fatal on purpose of the loop below, which indexes both lists with i: a row with too few
    // expected commands would otherwise be read past its end.
    ASSERT_EQ(c.events.size(), c.expected.size());
    for (size_t i = 0; i < c.events.size(); ++i) {
        KeyboardCommand got = keyboard.Handle(c.events[i]);
        // A mismatch does not end the loop, so one wrong press can also show up at its release.
        // The lowest event number in the output is the place to start.
        EXPECT_EQ(static_cast<int>(got.kind), static_cast<int>(c.expected[i].kind)) << "event " << i;
        EXPECT_EQ(got.code, c.expected[i].code) << "event " << i;
    }
}

// ShiftReleasedFirst shows why a release cannot simply be translated afresh. Its key-up arrives as
// SDLK_8 with KMOD_NONE, which Translate maps to PLATFORM_KEY_8, while the press went out as
// PLATFORM_KEY_STAR; translating again would leave the star held down. In RepeatsAreNoPresses four
// events give one press, two times nothing, and one release. In UnpairedReleases the P key acts on
// its key-down only, so its key-up gives nothing.
INSTANTIATE_TEST_SUITE_P(
    Sequences, KeyboardMapHandle,
    ::testing::Values(
        Sequence{"PressThenRelease",
                 {KeyEvent(SDL_KEYDOWN, SDL_SCANCODE_LEFT, SDLK_LEFT, KMOD_NONE),
                  KeyEvent(SDL_KEYUP, SDL_SCANCODE_LEFT, SDLK_LEFT, KMOD_NONE)},
                 {{Kind::Press, PLATFORM_KEY_LEFT}, {Kind::Release, PLATFORM_KEY_LEFT}}},
        // Shift let go before the 8: the release is still the star's.
        Sequence{"ShiftReleasedFirst",
                 {KeyEvent(SDL_KEYDOWN, SDL_SCANCODE_8, SDLK_8, KMOD_LSHIFT),
                  KeyEvent(SDL_KEYUP, SDL_SCANCODE_8, SDLK_8, KMOD_NONE)},
                 {{Kind::Press, PLATFORM_KEY_STAR}, {Kind::Release, PLATFORM_KEY_STAR}}},
        Sequence{"PoundReleasedAfterShift",
                 {KeyEvent(SDL_KEYDOWN, SDL_SCANCODE_3, SDLK_3, KMOD_RSHIFT),
                  KeyEvent(SDL_KEYUP, SDL_SCANCODE_3, SDLK_3, KMOD_NONE)},
                 {{Kind::Press, PLATFORM_KEY_POUND}, {Kind::Release, PLATFORM_KEY_POUND}}},
        // Holding a key repeats SDL's key-down; the keypad key stays pressed once.
        Sequence{"RepeatsAreNoPresses",
                 {KeyEvent(SDL_KEYDOWN, SDL_SCANCODE_DOWN, SDLK_DOWN, KMOD_NONE),
                  KeyEvent(SDL_KEYDOWN, SDL_SCANCODE_DOWN, SDLK_DOWN, KMOD_NONE, 1),
                  KeyEvent(SDL_KEYDOWN, SDL_SCANCODE_DOWN, SDLK_DOWN, KMOD_NONE, 1),
                  KeyEvent(SDL_KEYUP, SDL_SCANCODE_DOWN, SDLK_DOWN, KMOD_NONE)},
                 {{Kind::Press, PLATFORM_KEY_DOWN}, {Kind::None}, {Kind::None}, {Kind::Release, PLATFORM_KEY_DOWN}}},
        // Two keys held together are released in any order, each with its own code.
        Sequence{"Overlapping",
                 {KeyEvent(SDL_KEYDOWN, SDL_SCANCODE_1, SDLK_1, KMOD_NONE),
                  KeyEvent(SDL_KEYDOWN, SDL_SCANCODE_KP_MULTIPLY, SDLK_KP_MULTIPLY, KMOD_NONE),
                  KeyEvent(SDL_KEYUP, SDL_SCANCODE_1, SDLK_1, KMOD_NONE),
                  KeyEvent(SDL_KEYUP, SDL_SCANCODE_KP_MULTIPLY, SDLK_KP_MULTIPLY, KMOD_NONE)},
                 {{Kind::Press, PLATFORM_KEY_1},
                  {Kind::Press, PLATFORM_KEY_STAR},
                  {Kind::Release, PLATFORM_KEY_1},
                  {Kind::Release, PLATFORM_KEY_STAR}}},
        // A release without its press (held before the window had focus) and the keys of
        // the handset's own commands send no release.
        Sequence{"UnpairedReleases",
                 {KeyEvent(SDL_KEYUP, SDL_SCANCODE_UP, SDLK_UP, KMOD_NONE),
                  KeyEvent(SDL_KEYDOWN, SDL_SCANCODE_P, SDLK_p, KMOD_NONE),
                  KeyEvent(SDL_KEYUP, SDL_SCANCODE_P, SDLK_p, KMOD_NONE),
                  KeyEvent(SDL_KEYDOWN, SDL_SCANCODE_A, SDLK_a, KMOD_NONE),
                  KeyEvent(SDL_KEYUP, SDL_SCANCODE_A, SDLK_a, KMOD_NONE)},
                 {{Kind::None}, {Kind::TogglePause}, {Kind::None}, {Kind::None}, {Kind::None}}}),
    [](const ::testing::TestParamInfo<Sequence>& info) { return std::string(info.param.name); });

}  // namespace
