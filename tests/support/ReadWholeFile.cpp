/*
 * Copies a file's bytes into a string, in binary mode so that line ends stay unchanged.
 */
#include "ReadWholeFile.h"

#include <fstream>
#include <sstream>

namespace test_support {

std::string ReadWholeFile(const std::string& path)
{
    std::ifstream stream(path, std::ios::binary);
    std::ostringstream text;
    text << stream.rdbuf();
    return text.str();
}

}  // namespace test_support
