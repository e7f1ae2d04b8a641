/*
 * Makes a uniquely named folder and deletes it, contents included, with the object.
 */
#include "TempFolder.h"

#include <stdlib.h>

namespace test_support {

TempFolder::TempFolder()
{
    std::error_code error;
    std::filesystem::path base = std::filesystem::temp_directory_path(error);
    std::string pattern = ((error ? std::filesystem::path("/tmp") : base) / "demo3d-test-XXXXXX").string();
    // mkdtemp writes the real name over the X's; on failure path stays empty and the destructor
    // removes nothing.
    if (mkdtemp(pattern.data()) != nullptr) {
        path = pattern;
    }
}

TempFolder::~TempFolder()
{
    std::error_code ignored;
    if (!path.empty()) {
        std::filesystem::remove_all(path, ignored);
    }
}

}  // namespace test_support
