// Where the handset finds its skins: a name is a folder of the skins folder beside the
// program (build/skins, copied there from skins/ at build time); anything with a slash in
// it, or "." or "..", is a path to a skin's folder.
#ifndef DEMO3D_HOST_SKIN_CATALOG_H
#define DEMO3D_HOST_SKIN_CATALOG_H

#include <string>
#include <vector>

class SkinCatalog {
public:
    static constexpr const char* kDefault = "candybar240";
    static constexpr const char* kNone = "none";

    // The skins folder beside the running program.
    static std::string BesideProgram();

    explicit SkinCatalog(std::string folder) : folder(std::move(folder)) {}

    // The folder a --skin argument means; false with the reason when a name is not one
    // of this catalog's (a name is letters, digits, '-' and '_' only).
    bool Resolve(const std::string& nameOrPath, std::string* skinFolder, std::string* error) const;
    // The names of the skins here, sorted.
    std::vector<std::string> Names() const;
    // What --list-skins prints: a line a skin, with its screen's size or why it is broken,
    // then the folders here that hold a skin but are named so that no --skin NAME reaches
    // them, each name quoted and escaped; or a line saying there are none.
    std::string Listing() const;

    static bool IsPath(const std::string& nameOrPath);

private:
    std::string folder;
};

#endif
