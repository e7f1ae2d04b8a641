// What the program hands page.js, as JSON: the help's rows (PageHelp) and the heap
// panel's lines.
#ifndef DEMO3D_WEB_PAGE_JSON_H
#define DEMO3D_WEB_PAGE_JSON_H

#include <string>
#include <vector>

#include "HeapPanel.h"

namespace PageJson {

// Text as a JSON string: quotes and backslashes escaped, control characters as \uNNNN.
std::string String(const std::string& text);
// The panel's lines as an array of [text, heading] pairs, heading 1 or 0.
std::string Panel(const std::vector<PanelLine>& lines);

}  // namespace PageJson

#endif
