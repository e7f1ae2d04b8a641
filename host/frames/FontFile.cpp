#include "FontFile.h"

#include <filesystem>
#include <system_error>

namespace FontFile {

const std::vector<std::string>& Paths()
{
    static const std::vector<std::string> paths = {
        "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
        "/usr/share/fonts/TTF/DejaVuSans.ttf",
        "/usr/share/fonts/dejavu/DejaVuSans.ttf",
    };
    return paths;
}

std::string Find(std::string* why)
{
    std::error_code error;
    for (const std::string& path : Paths()) {
        if (std::filesystem::is_regular_file(path, error)) {
            return path;
        }
    }
    *why = "no font at " + Paths().front() + " (install fonts-dejavu-core)";
    return "";
}

}  // namespace FontFile
