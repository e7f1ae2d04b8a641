// The window's answers to X errors, in a child process each, since Xlib's own answer to an
// error is to end the process: a wake-up event sent to a window that has just closed
// (SDL's, as a window session ends) must not end a finished run; any other error still
// gets Xlib's answer.
#include "XConnectionWatch.h"

#ifdef DEMO3D_HAVE_XLIB
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <X11/Xlib.h>

#include "XServer.h"

namespace {

using test_support::XServer;

struct ErrorCase {
    const char* name;
    bool watched;                                 // XConnectionWatch started first
    void (*request)(Display*, ::Window closed);  // on a second connection, to a window closed on the first
    bool ends;                                    // the process, through Xlib's own handler
};

void SendEvent(Display* display, ::Window closed)
{
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.format = 8;
    XSendEvent(display, closed, False, NoEventMask, &event);
}

void MapWindow(Display* display, ::Window closed) { XMapWindow(display, closed); }

const ErrorCase kCases[] = {
    {"AnEventToAClosedWindowEndsAnUnwatchedProcess", false, SendEvent, true},
    {"AnEventToAClosedWindowIsLostToNoOne", true, SendEvent, false},
    {"OtherErrorsStillEndTheProcess", true, MapWindow, true},
};

void PrintTo(const ErrorCase& c, std::ostream* out) { *out << c.name; }

class XErrors : public ::testing::TestWithParam<ErrorCase> {
protected:
    static void SetUpTestSuite() { server = XServer::Started(&whyNoServer).release(); }

    static void TearDownTestSuite()
    {
        delete server;
        server = nullptr;
    }

    static XServer* server;
    static std::string whyNoServer;
};

XServer* XErrors::server = nullptr;
std::string XErrors::whyNoServer;

TEST_P(XErrors, AreAnsweredAsTheWindowNeeds)
{
    const ErrorCase& c = GetParam();
    if (server == nullptr) {
        GTEST_SKIP() << "no X server can start here: " << whyNoServer;
    }
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // Xlib's handler prints the error; the exit status is what is looked at.
        int quiet = open("/dev/null", O_WRONLY);
        dup2(quiet, STDERR_FILENO);
        if (c.watched) {
            XConnectionWatch::Start([] {});
        }
        Display* first = XOpenDisplay(server->display.c_str());
        Display* second = XOpenDisplay(server->display.c_str());
        if (first == nullptr || second == nullptr) {
            _exit(3);
        }
        ::Window window = XCreateSimpleWindow(first, DefaultRootWindow(first), 0, 0, 8, 8, 0, 0, 0);
        XDestroyWindow(first, window);
        XSync(first, False);
        c.request(second, window);
        XSync(second, False);  // where the error comes back and is answered
        XCloseDisplay(second);
        XCloseDisplay(first);
        _exit(0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status)) << "the child ended by signal " << WTERMSIG(status);
    ASSERT_NE(WEXITSTATUS(status), 3) << "the child could not open " << server->display;
    // Xlib's handler exits 1, or a sanitizer's leak report's status after it.
    EXPECT_EQ(WEXITSTATUS(status) != 0, c.ends) << "exit status " << WEXITSTATUS(status);
}

INSTANTIATE_TEST_SUITE_P(Window, XErrors, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<ErrorCase>& info) { return std::string(info.param.name); });

}  // namespace
#endif
