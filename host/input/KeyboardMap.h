// The keyboard as the handset's keypad. The digits (main row or keypad), star (keypad *,
// Shift+8, or n for "next scene"), pound (keypad #, Shift+3), select (Enter, Space) and
// the four arrows are keypad keys; Esc stops, p pauses and resumes, h and F1 show the
// controls, F2 the heap panel, F11 and Alt+Enter toggle full screen, F12 takes a
// screenshot. What each key does for the person is said in Controls, the table --help
// and the README show.
#ifndef DEMO3D_HOST_KEYBOARD_MAP_H
#define DEMO3D_HOST_KEYBOARD_MAP_H

#include <SDL_events.h>
#include <SDL_keycode.h>

#include <cstdint>
#include <map>

struct KeyboardCommand {
    enum class Kind { None, Press, Release, Stop, TogglePause, Screenshot, ToggleFullScreen, ToggleHelp, ToggleHeapPanel };

    Kind kind;
    uint16_t code = 0;  // the platform's key code, for Press and Release

    bool operator==(const KeyboardCommand& other) const { return kind == other.kind && code == other.code; }
};

class KeyboardMap {
public:
    // What pressing this key with these modifiers means: a keypad key (Press with its
    // platform code), one of the handset's own commands, or nothing.
    static KeyboardCommand Translate(SDL_Keycode key, uint16_t modifiers);

    // One of SDL's key events in turn. A press of a keypad key is remembered, so that its
    // release sends the same code even when the modifiers changed in between; repeats of
    // a held key are not presses.
    KeyboardCommand Handle(const SDL_KeyboardEvent& event);

private:
    std::map<SDL_Scancode, uint16_t> held;
};

#endif
