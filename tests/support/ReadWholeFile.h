// All the bytes of a file; empty when it cannot be read.
#ifndef DEMO3D_TESTS_READ_WHOLE_FILE_H
#define DEMO3D_TESTS_READ_WHOLE_FILE_H

#include <string>

namespace test_support {

std::string ReadWholeFile(const std::string& path);

}  // namespace test_support

#endif
