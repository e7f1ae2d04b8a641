// The page's keyboard as the handset's keypad: a DOM key event is read as the SDL key
// event the handset's window would have had for the same key, and the handset's keyboard
// map (host/input/KeyboardMap) says what it means, so both map keys alike.
#ifndef DEMO3D_WEB_DOM_KEYBOARD_H
#define DEMO3D_WEB_DOM_KEYBOARD_H

#include <string>

#include "KeyboardMap.h"

class DomKeyboard {
public:
    // KeyboardEvent.code and .key of a key going down (or up), with Shift and repeat.
    KeyboardCommand Handle(const std::string& code, const std::string& key, bool shift, bool repeat, bool down);

    // The SDL key DOM's code and key stand for: by position for digits, the keypad,
    // arrows and the like, by the character for letters and other printing keys (as SDL
    // names keys by the layout's character); SDLK_UNKNOWN for others.
    static SDL_Keycode KeycodeOf(const std::string& code, const std::string& key);
    // A number per DOM code that tells physical keys apart (SDL's scancode's part).
    static SDL_Scancode ScancodeOf(const std::string& code);

private:
    KeyboardMap map;
};

#endif
