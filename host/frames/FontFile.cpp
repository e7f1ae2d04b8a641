/*
 * Settles which font file the handset loads: the candidates come either from the environment
 * setting or from fixed system paths, and the first regular file among them wins.
 */
#include "FontFile.h"

#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "MessageText.h"

namespace FontFile {

namespace {

const char* Named()
{
    // An empty setting counts as unset.
    const char* named = std::getenv(kSetting);
    return named != nullptr && *named != '\0' ? named : nullptr;
}

}  // namespace

std::vector<std::string> Paths()
{
    if (const char* named = Named()) {
        return {named};
    }
    return {
        "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
        "/usr/share/fonts/TTF/DejaVuSans.ttf",
        "/usr/share/fonts/dejavu/DejaVuSans.ttf",
    };
}

std::string Find(std::string* why)
{
    std::error_code error;
    const std::vector<std::string> paths = Paths();
    for (const std::string& path : paths) {
        // With an error_code, a lookup that fails is a plain no instead of an exception, and the
        // search moves on.
        if (std::filesystem::is_regular_file(path, error)) {
            return path;
        }
    }
    if (Named() != nullptr) {
        *why = std::string("no font at ") + MessageText::Quoted(paths.front()) + ", which " + kSetting + " names";
    } else {
        *why = "no font at " + paths.front() + " (install fonts-dejavu-core)";
    }
    return "";
}

}  // namespace FontFile
