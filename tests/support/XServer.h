// Xvfb on a display number it picks itself (-displayfd), ended with the object: an X server
// of the test's own, so that window tests neither need nor disturb the user's display.
#ifndef DEMO3D_TESTS_X_SERVER_H
#define DEMO3D_TESTS_X_SERVER_H

#include <memory>
#include <string>

#include "ChildProcess.h"

namespace test_support {

class XServer {
public:
    // False, with why, when Xvfb is not on PATH or did not start.
    bool Start(std::string* why, const std::string& screen = "1280x1600x24");
    // A server that has started, or null with why: one for a whole test suite.
    static std::unique_ptr<XServer> Started(std::string* why);
    void Stop();
    ~XServer() { Stop(); }

    std::string display;  // ":N" once started

private:
    std::unique_ptr<ChildProcess> process;
};

}  // namespace test_support

#endif
