// The page's help panel, from the one table of controls (host/input/Controls): the rows
// for the page, worded for the keyboard or, on a touch screen, for the drawn keys and the
// page's buttons; as JSON for page.js.
#ifndef DEMO3D_WEB_PAGE_HELP_H
#define DEMO3D_WEB_PAGE_HELP_H

#include <string>
#include <utility>
#include <vector>

class PageHelp {
public:
    // (how, what it does) per control the page has; the table's note last, with no "how".
    static std::vector<std::pair<std::string, std::string>> Rows(bool touch);
    // The rows as a JSON array of two-string arrays.
    static std::string Json(bool touch);
};

#endif
