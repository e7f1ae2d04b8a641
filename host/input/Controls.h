// The one table of what a person can do to the running demo: what each key does in the
// block game and the rope scene, the star key, and the hosts' own keys (pause, stop,
// screenshot, help). The handset's --help, the README's controls table and the web
// page's help panel are all made from it, so that they cannot drift apart. Portable: no
// window library, so the web page's build takes it as the handset's does.
#ifndef DEMO3D_HOST_CONTROLS_H
#define DEMO3D_HOST_CONTROLS_H

#include <cstddef>
#include <string>

#include "TextWrap.h"

struct Control {
    const char* keyboard;  // the keys on a keyboard, in the window and on the web page
    const char* touch;     // the same on the drawn keypad (a click or a touch); "" when it has none
    const char* action;    // what it does
    bool onWebPage;        // false for what only the handset's window has
};

class Controls {
public:
    static const Control* begin();
    static const Control* end();
    static size_t Count() { return static_cast<size_t>(end() - begin()); }

    // Said once under the table: how the keys of the game and of the scene share.
    static const char* Note();

    // For --help: the keyboard's keys and what they do, in aligned columns, each action
    // wrapped within the terminal's columns under its own column.
    static std::string HelpText(size_t columns = TextWrap::kUsualColumns);
    // The README's table (Markdown), with the note under it.
    static std::string MarkdownTable();
};

#endif
