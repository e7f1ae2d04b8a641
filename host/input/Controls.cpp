/*
 * Keeps the list of controls and turns it into text for a terminal or for a Markdown page. Both
 * formatters walk the same rows in the same order and end with the same note, and begin and end
 * give other callers those rows. No key is handled here, so editing a row changes what people are
 * told and not what a key does.
 */
#include "Controls.h"

#include <algorithm>

namespace {

// Both the block game and the scene on show get every key: in the rope scene the
// arrows and 2 move the piece and steer the ropes at once (src/DemoApp.cpp).
const Control kControls[] = {
    {"4, Left arrow", "4, the pad's left", "block game: move the falling piece left", true},
    {"6, Right arrow", "6, the pad's right", "block game: move it right", true},
    {"2, Up arrow", "2, the pad's up", "block game: turn it", true},
    {"5, Down arrow, Enter, Space", "5, the pad's down or its centre", "block game: drop it one row", true},
    {"1, Left arrow", "1, the pad's left", "rope scene: fling the ropes' heads sideways (each its own way)", true},
    {"2, Right arrow", "2, the pad's right", "rope scene: fling them back the other way", true},
    {"Up arrow, Down arrow", "the pad's up, down", "rope scene: fling them up or down", true},
    {"* (keypad), Shift+8, n", "*", "star: the next scene at once", true},
    {"p", "", "pause or resume (losing focus, or hiding the page, pauses too)", true},
    {"Esc, closing the window", "", "stop the applet as the platform would", true},
    {"F12", "", "screenshot: a PNG of the screen in the current folder (window)", false},
    {"F11, Alt+Enter", "", "full screen on or off (window)", false},
    {"F2", "", "the applet's heap, objects and timer, live beside the screen (in the window its GL calls too)", true},
    {"h, F1", "", "show or hide this list", true},
};

// HelpText turns the line break into a space, while MarkdownTable keeps it.
const char kNote[] =
    "Digits work on the main row and the keypad. The block game plays itself until one of its keys\n"
    "is pressed; from then on you play it, whichever scene is on show.";

}  // namespace

const Control* Controls::begin() { return std::begin(kControls); }
const Control* Controls::end() { return std::end(kControls); }
const char* Controls::Note() { return kNote; }

std::string Controls::HelpText(size_t columns)
{
    // Widths are counted in bytes, which equal columns only while the keyboard texts stay ASCII.
    size_t width = 0;
    for (const Control& control : kControls) {
        width = std::max(width, std::string(control.keyboard).size());
    }
    std::string text = "Controls (in the window; with a skin, a click on a drawn key presses it):\n";
    for (const Control& control : kControls) {
        std::string keys = control.keyboard;
        // The longest entry has 27 characters, so F12 is followed by 27 - 3 + 2 = 26 spaces and
        // each action starts after 31 characters.
        text += "  " + keys + std::string(width - keys.size() + 2, ' ') + control.action + "\n";
    }
    // The note as one paragraph, wrapped like the rest.
    std::string note = kNote;
    std::replace(note.begin(), note.end(), '\n', ' ');
    text += note + "\n";
    return TextWrap::Wrapped(text, columns);
}

std::string Controls::MarkdownTable()
{
    std::string text = "| Keyboard | Drawn keypad (click or touch) | What it does |\n|---|---|---|\n";
    for (const Control& control : kControls) {
        // Cells are written unescaped, so a row's texts must not contain a vertical bar.
        const std::string touch = control.touch[0] != '\0' ? control.touch : "—";
        text += std::string("| ") + control.keyboard + " | " + touch + " | " + control.action + " |\n";
    }
    // The empty line ends the table; without it the note would be read as another row.
    text += "\n" + std::string(kNote) + "\n";
    return text;
}
