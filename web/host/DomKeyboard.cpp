#include "DomKeyboard.h"

#include <cstring>

namespace {

struct NamedKey {
    const char* code;
    SDL_Keycode key;
};

// Keys named by where they are; the scancode of each is its place in this list.
const NamedKey kByPosition[] = {
    {"Digit0", SDLK_0},         {"Digit1", SDLK_1},           {"Digit2", SDLK_2},
    {"Digit3", SDLK_3},         {"Digit4", SDLK_4},           {"Digit5", SDLK_5},
    {"Digit6", SDLK_6},         {"Digit7", SDLK_7},           {"Digit8", SDLK_8},
    {"Digit9", SDLK_9},         {"Numpad0", SDLK_KP_0},       {"Numpad1", SDLK_KP_1},
    {"Numpad2", SDLK_KP_2},     {"Numpad3", SDLK_KP_3},       {"Numpad4", SDLK_KP_4},
    {"Numpad5", SDLK_KP_5},     {"Numpad6", SDLK_KP_6},       {"Numpad7", SDLK_KP_7},
    {"Numpad8", SDLK_KP_8},     {"Numpad9", SDLK_KP_9},       {"NumpadMultiply", SDLK_KP_MULTIPLY},
    {"NumpadEnter", SDLK_KP_ENTER}, {"Enter", SDLK_RETURN},   {"Space", SDLK_SPACE},
    {"ArrowUp", SDLK_UP},       {"ArrowDown", SDLK_DOWN},     {"ArrowLeft", SDLK_LEFT},
    {"ArrowRight", SDLK_RIGHT}, {"Escape", SDLK_ESCAPE},      {"F12", SDLK_F12},
};

constexpr int kFirstOtherScancode = 1 + static_cast<int>(sizeof kByPosition / sizeof kByPosition[0]);

}  // namespace

SDL_Keycode DomKeyboard::KeycodeOf(const std::string& code, const std::string& key)
{
    for (const NamedKey& entry : kByPosition) {
        if (code == entry.code) {
            return entry.key;
        }
    }
    // One printing character: SDL's key is that character, lower case for letters.
    if (key.size() == 1) {
        char c = key[0];
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
        }
        if (c > ' ' && c < 0x7F) {
            return static_cast<SDL_Keycode>(c);
        }
    }
    return SDLK_UNKNOWN;
}

SDL_Scancode DomKeyboard::ScancodeOf(const std::string& code)
{
    int index = 1;
    for (const NamedKey& entry : kByPosition) {
        if (code == entry.code) {
            return static_cast<SDL_Scancode>(index);
        }
        ++index;
    }
    // Other keys: a number from the code's letters, past those above, so that the same
    // key gives the same number on press and release.
    uint32_t hash = 2166136261u;
    for (char c : code) {
        hash = (hash ^ static_cast<unsigned char>(c)) * 16777619u;
    }
    return static_cast<SDL_Scancode>(kFirstOtherScancode + static_cast<int>(hash % 400u));
}

KeyboardCommand DomKeyboard::Handle(const std::string& code, const std::string& key, bool shift, bool repeat, bool down)
{
    SDL_KeyboardEvent event;
    std::memset(&event, 0, sizeof event);
    event.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    event.repeat = repeat ? 1 : 0;
    event.keysym.scancode = ScancodeOf(code);
    event.keysym.sym = KeycodeOf(code, key);
    event.keysym.mod = static_cast<uint16_t>(shift ? KMOD_LSHIFT : KMOD_NONE);
    return map.Handle(event);
}
