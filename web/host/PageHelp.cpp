/*
 * Builds the help rows by filtering the table of controls and choosing each row's wording for
 * keyboard or touch; Json then serialises what Rows returns.
 */
#include "PageHelp.h"

#include "Controls.h"
#include "PageJson.h"

namespace {

// On a touch screen the host's own keys are the page's buttons.
struct TouchWords {
    const char* keyboard;
    const char* touch;
};
// The first text must equal the control's keyboard text exactly, or a control with no touch
// wording drops out of the touch help.
const TouchWords kPageButtons[] = {
    {"p", "Pause in the bar, or a tap on the paused screen"},
    {"h, F1", "Help in the bar"},
    {"F2", "Heap in the bar"},
};

}  // namespace

std::vector<std::pair<std::string, std::string>> PageHelp::Rows(bool touch)
{
    std::vector<std::pair<std::string, std::string>> rows;
    for (const Control& control : Controls()) {
        if (!control.onWebPage) {
            continue;
        }
        std::string how = control.keyboard;
        if (touch) {
            how = control.touch;
            for (const TouchWords& words : kPageButtons) {
                // The control's own touch wording takes precedence; the page's button fills in
                // only when that is empty.
                if (how.empty() && std::string(control.keyboard) == words.keyboard) {
                    how = words.touch;
                }
            }
            if (how.empty()) {
                continue;  // nothing on the screen does it
            }
        }
        rows.emplace_back(how, control.action);
    }
    // The note becomes a single row, so its line breaks turn into spaces.
    std::string note = Controls::Note();
    for (char& c : note) {
        if (c == '\n') {
            c = ' ';
        }
    }
    rows.emplace_back("", note);
    return rows;
}

std::string PageHelp::Json(bool touch)
{
    std::string json = "[";
    for (const auto& [how, what] : Rows(touch)) {
        // A size above 1 means a row already follows the opening bracket, so a comma is due.
        json += (json.size() > 1 ? ",[" : "[") + PageJson::String(how) + "," + PageJson::String(what) + "]";
    }
    return json + "]";
}
