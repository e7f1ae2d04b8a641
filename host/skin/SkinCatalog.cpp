/*
 * Turns the skin a user asks for into a folder and lists the skins lying in one folder. Names and
 * Listing scan the disk through SkinFolders on every call, so nothing is cached. Resolve passes a
 * path through unchecked but holds a bare name to IsName before looking for it. Listing sends each
 * well-formed name through Resolve and Skin::Load, so a skin that does not load appears with its
 * reason.
 */
#include "SkinCatalog.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "MessageText.h"
#include "Skin.h"

namespace {

bool IsName(const std::string& text)
{
    if (text.empty() || text.size() > 64) {
        return false;
    }
    // ASCII ranges keep the locale out of it. Neither '/' nor '.' passes, so a name joined to the
    // folder stays a direct child of it.
    return std::all_of(text.begin(), text.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_';
    });
}

// The folders of `folder` that hold a skin's description, sorted.
std::vector<std::string> SkinFolders(const std::string& folder)
{
    std::vector<std::string> names;
    std::error_code error;
    // With an error code given, opening a missing folder yields an empty range instead of an
    // exception.
    for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
        std::error_code kind;
        if (entry.is_directory(kind) && std::filesystem::exists(entry.path() / Skin::kDescriptionFile, kind)) {
            names.push_back(entry.path().filename().string());
        }
    }
    // Directory order is unspecified; sorting keeps listings the same from run to run.
    std::sort(names.begin(), names.end());
    return names;
}

// A line of the listing up to its second column.
std::string NameColumn(const std::string& name)
{
    constexpr size_t kWidth = 16;
    // "candybar240" has 11 characters and gets 5 spaces plus the last one; a name of 16 or more is
    // kept whole and still parted from the next column.
    return name + std::string(name.size() < kWidth ? kWidth - name.size() : 0, ' ') + " ";
}

}  // namespace

std::string SkinCatalog::BesideProgram()
{
    std::error_code error;
    // On Linux this link leads to the running executable, so the result does not depend on the
    // current directory; the fallback does.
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
        *error = MessageText::Quoted(nameOrPath) + " is neither a skin's name (letters, digits, - and _) nor a path with a /";
        return false;
    }
    std::filesystem::path candidate = std::filesystem::path(folder) / nameOrPath;
    std::error_code problem;
    // Only the folder is tested here: one without a description resolves, and it is left to
    // Skin::Load to refuse it.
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
    std::vector<std::string> names = SkinFolders(folder);
    names.erase(std::remove_if(names.begin(), names.end(), [](const std::string& name) { return !IsName(name); }),
                names.end());
    return names;
}

std::string SkinCatalog::Listing() const
{
    const std::vector<std::string> found = SkinFolders(folder);
    if (found.empty()) {
        return "no skins in " + folder + "\n";
    }
    std::string listing;
    std::string unnamed;
    for (const std::string& name : found) {
        if (!IsName(name)) {
            unnamed += NameColumn(MessageText::Quoted(name)) + "not a skin's name (letters, digits, - and _): --skin takes its path\n";
            continue;
        }
        Skin skin;
        std::string skinFolder;
        std::string error;
        // Whichever of the two fails first has filled error, which the broken line then shows.
        if (Resolve(name, &skinFolder, &error) && Skin::Load(skinFolder, &skin, &error)) {
            listing += NameColumn(name) + std::to_string(skin.deviceWidth) + "x" + std::to_string(skin.deviceHeight) +
                       (name == kDefault ? "  (default in a window)" : "") + "\n";
        } else {
            listing += NameColumn(name) + "broken: " + error + "\n";
        }
    }
    return listing + unnamed;
}
