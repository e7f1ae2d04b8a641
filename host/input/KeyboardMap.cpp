/*
 * Turns SDL key events into keypad presses and releases or into commands for the handset. Handle
 * filters out repeats and passes a new press to Translate, which looks only at the key and its
 * modifiers. Keypad presses are kept in held by scancode, the physical key, and a release is
 * answered from there without translating again.
 */
#include "KeyboardMap.h"

#include "PlatformContract.h"

namespace {

struct KeypadKey {
    SDL_Keycode key;
    uint16_t code;
};

// Keys that mean the same whatever the modifiers (but Alt+Enter, the handset's own).
const KeypadKey kKeypad[] = {
    {SDLK_0, PLATFORM_KEY_0},         {SDLK_KP_0, PLATFORM_KEY_0},
    {SDLK_1, PLATFORM_KEY_1},         {SDLK_KP_1, PLATFORM_KEY_1},
    {SDLK_2, PLATFORM_KEY_2},         {SDLK_KP_2, PLATFORM_KEY_2},
    {SDLK_3, PLATFORM_KEY_3},         {SDLK_KP_3, PLATFORM_KEY_3},
    {SDLK_4, PLATFORM_KEY_4},         {SDLK_KP_4, PLATFORM_KEY_4},
    {SDLK_5, PLATFORM_KEY_5},         {SDLK_KP_5, PLATFORM_KEY_5},
    {SDLK_6, PLATFORM_KEY_6},         {SDLK_KP_6, PLATFORM_KEY_6},
    {SDLK_7, PLATFORM_KEY_7},         {SDLK_KP_7, PLATFORM_KEY_7},
    {SDLK_8, PLATFORM_KEY_8},         {SDLK_KP_8, PLATFORM_KEY_8},
    {SDLK_9, PLATFORM_KEY_9},         {SDLK_KP_9, PLATFORM_KEY_9},
    {SDLK_KP_MULTIPLY, PLATFORM_KEY_STAR}, {SDLK_ASTERISK, PLATFORM_KEY_STAR},
    {SDLK_n, PLATFORM_KEY_STAR},
    {SDLK_HASH, PLATFORM_KEY_POUND},  {SDLK_KP_HASH, PLATFORM_KEY_POUND},
    {SDLK_RETURN, PLATFORM_KEY_SELECT}, {SDLK_KP_ENTER, PLATFORM_KEY_SELECT},
    {SDLK_SPACE, PLATFORM_KEY_SELECT},
    {SDLK_UP, PLATFORM_KEY_UP},       {SDLK_DOWN, PLATFORM_KEY_DOWN},
    {SDLK_LEFT, PLATFORM_KEY_LEFT},   {SDLK_RIGHT, PLATFORM_KEY_RIGHT},
};

}  // namespace

KeyboardCommand KeyboardMap::Translate(SDL_Keycode key, uint16_t modifiers)
{
    using Kind = KeyboardCommand::Kind;
    bool shift = (modifiers & KMOD_SHIFT) != 0;
    bool alt = (modifiers & KMOD_ALT) != 0;
    // Has to come before the table, where Enter is select whatever the modifiers.
    if (alt && (key == SDLK_RETURN || key == SDLK_KP_ENTER)) {
        return {Kind::ToggleFullScreen};
    }
    // Shift+8 and Shift+3 are * and # on the main row of the common layouts (SDL names
    // the key, not the character); the other digits with Shift are not the keypad's.
    bool mainRowDigit = key >= SDLK_0 && key <= SDLK_9;
    // Also before the table, which would give the plain digit. Shift+5 gives nothing; the number
    // pad's digits have key codes outside this range and keep their meaning with Shift.
    if (mainRowDigit && shift) {
        return key == SDLK_8 ? KeyboardCommand{Kind::Press, PLATFORM_KEY_STAR}
               : key == SDLK_3 ? KeyboardCommand{Kind::Press, PLATFORM_KEY_POUND}
                               : KeyboardCommand{Kind::None};
    }
    for (const KeypadKey& entry : kKeypad) {
        if (entry.key == key) {
            return {Kind::Press, entry.code};
        }
    }
    switch (key) {
    case SDLK_ESCAPE:
        return {Kind::Stop};
    case SDLK_p:
        return {Kind::TogglePause};
    case SDLK_F12:
        return {Kind::Screenshot};
    case SDLK_F11:
        return {Kind::ToggleFullScreen};
    case SDLK_h:
    case SDLK_F1:
        return {Kind::ToggleHelp};
    case SDLK_F2:
        return {Kind::ToggleHeapPanel};
    default:
        return {Kind::None};
    }
}

KeyboardCommand KeyboardMap::Handle(const SDL_KeyboardEvent& event)
{
    using Kind = KeyboardCommand::Kind;
    SDL_Scancode scancode = event.keysym.scancode;
    if (event.type == SDL_KEYUP) {
        // After Shift+8, letting go of Shift first still releases star, not 8. A key whose press
        // was a command or meant nothing is not in held, so its release gives nothing.
        auto found = held.find(scancode);
        if (found == held.end()) {
            return {Kind::None};
        }
        KeyboardCommand release{Kind::Release, found->second};
        held.erase(found);
        return release;
    }
    // The held check also drops a second key down with no key up between, so a press has one
    // release to match. Ignoring repeats keeps a held p from toggling the pause over and over.
    if (event.type != SDL_KEYDOWN || event.repeat != 0 || held.count(scancode) > 0) {
        return {Kind::None};
    }
    KeyboardCommand command = Translate(event.keysym.sym, event.keysym.mod);
    if (command.kind == Kind::Press) {
        held[scancode] = command.code;
    }
    return command;
}
