// A fresh folder under the system's temporary folder, removed with everything in it.
#ifndef DEMO3D_TESTS_TEMP_FOLDER_H
#define DEMO3D_TESTS_TEMP_FOLDER_H

#include <filesystem>
#include <string>

namespace test_support {

class TempFolder {
public:
    TempFolder();
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    // Empty when no folder could be made.
    std::string Path() const { return path.string(); }
    std::string File(const std::string& name) const { return (path / name).string(); }

private:
    std::filesystem::path path;
};

}  // namespace test_support

#endif
