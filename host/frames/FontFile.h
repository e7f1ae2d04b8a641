// The handset's one font: DejaVu Sans from Debian's fonts-dejavu-core, looked for where
// the distributions put it, or the file that DEMO3D_FONT names. The window's text and the
// contact sheet's labels both use it.
#ifndef DEMO3D_HOST_FONT_FILE_H
#define DEMO3D_HOST_FONT_FILE_H

#include <string>
#include <vector>

namespace FontFile {

// The environment setting that names the font file, for a system that keeps DejaVu Sans
// elsewhere or a person who wants another face; when it is set, it is the only place
// looked at.
constexpr const char* kSetting = "DEMO3D_FONT";

// The places looked at, in order.
std::vector<std::string> Paths();
// The first of them that is a file; empty, with why set, when none is.
std::string Find(std::string* why);

}  // namespace FontFile

#endif
