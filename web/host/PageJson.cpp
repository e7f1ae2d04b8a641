/*
 * Writes strings and panel lines as JSON text, Panel passing each line's text through String.
 */
#include "PageJson.h"

#include <cstdio>

namespace PageJson {

std::string String(const std::string& text)
{
    std::string out = "\"";
    for (char c : text) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (static_cast<unsigned char>(c) < 0x20) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\u%04x", static_cast<unsigned>(c));
            out += escaped;
        } else {
            out += c;
        }
    }
    return out + "\"";
}

std::string Panel(const std::vector<PanelLine>& lines)
{
    std::string json = "[";
    for (const PanelLine& line : lines) {
        json += (json.size() > 1 ? ",[" : "[") + String(line.text) + (line.heading ? ",1]" : ",0]");
    }
    return json + "]";
}

}  // namespace PageJson
