#include "SkinCatalog.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "Skin.h"

namespace {

bool IsName(const std::string& text)
{
    if (text.empty() || text.size() > 64) {
        return false;
    }
    return std::all_of(text.begin(), text.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_';
    });
}

}  // namespace

std::string SkinCatalog::BesideProgram()
{
    std::error_code error;
    std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error) {
        return "skins";
    }
    return (program.parent_path() / "skins").string();
}

bool SkinCatalog::IsPath(const std::string& nameOrPath)
{
    return nameOrPath.find('/') != std::string::npos || nameOrPath == "." || nameOrPath == "..";
}

bool SkinCatalog::Resolve(const std::string& nameOrPath, std::string* skinFolder, std::string* error) const
{
    if (IsPath(nameOrPath)) {
        *skinFolder = nameOrPath;
        return true;
    }
    if (!IsName(nameOrPath)) {
        *error = "\"" + nameOrPath + "\" is neither a skin's name (letters, digits, - and _) nor a path with a /";
        return false;
    }
    std::filesystem::path candidate = std::filesystem::path(folder) / nameOrPath;
    std::error_code problem;
    if (!std::filesystem::is_directory(candidate, problem)) {
        std::string known;
        for (const std::string& name : Names()) {
            known += (known.empty() ? "" : ", ") + name;
        }
        *error = "no skin named " + nameOrPath + " in " + folder +
                 (known.empty() ? " (it holds none)" : " (there are: " + known + ")");
        return false;
    }
    *skinFolder = candidate.string();
    return true;
}

std::vector<std::string> SkinCatalog::Names() const
{
    std::vector<std::string> names;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
        std::string name = entry.path().filename().string();
        std::error_code kind;
        if (IsName(name) && entry.is_directory(kind) &&
            std::filesystem::exists(entry.path() / Skin::kDescriptionFile, kind)) {
            names.push_back(name);
        }
    }
    std::sort(names.begin(), names.end());
    return names;
}
