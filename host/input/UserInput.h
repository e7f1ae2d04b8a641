// What a person does at the window, as the handset's loop sees it: keypad keys pressed
// and released (already in the platform's codes), the window losing or regaining focus,
// the pause key, and asking to stop.
#ifndef DEMO3D_HOST_USER_INPUT_H
#define DEMO3D_HOST_USER_INPUT_H

#include <cstdint>

struct UserEvent {
    enum class Kind { KeyPress, KeyRelease, FocusLost, FocusGained, TogglePause, Stop };

    Kind kind;
    uint16_t code = 0;  // the platform's key code, for KeyPress and KeyRelease

    bool operator==(const UserEvent& other) const { return kind == other.kind && code == other.code; }
};

#endif
