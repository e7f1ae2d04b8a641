/*
 * Starts Xvfb as a child, learns its display number through a pipe and ends it again. Start blocks
 * until the number arrives or the pipe closes, so display is usable as soon as it returns true.
 */
#include "XServer.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>

namespace test_support {

bool XServer::Start(std::string* why, const std::string& screen)
{
    if (!ToolOnPath("Xvfb")) {
        *why = "Xvfb is not on PATH";
        return false;
    }
    int ends[2];
    if (pipe2(ends, O_CLOEXEC) != 0) {
        *why = "no pipe for Xvfb";
        return false;
    }
    ProcessStart start;
    start.args = {"Xvfb", "-displayfd", "3", "-screen", "0", screen, "-nolisten", "tcp", "-noreset"};
    start.descriptor3 = ends[1];
    process = std::make_unique<ChildProcess>(start);
    // The test's own copy of the write end must go, or the read below would never see end of file
    // if Xvfb died.
    close(ends[1]);
    // Xvfb writes its display number once it takes connections.
    std::string number;
    char c;
    while (read(ends[0], &c, 1) == 1 && c != '\n') {
        number += c;
    }
    close(ends[0]);
    if (number.empty() || number.find_first_not_of("0123456789") != std::string::npos) {
        // No patience: an Xvfb still running after a bad answer is killed, and its output explains
        // the failure.
        ProcessResult ended = process->Wait(std::chrono::milliseconds(0));
        *why = "Xvfb did not start: " + ended.err + ended.out;
        process.reset();
        return false;
    }
    display = ":" + number;
    return true;
}

std::unique_ptr<XServer> XServer::Started(std::string* why)
{
    auto server = std::make_unique<XServer>();
    if (!server->Start(why)) {
        server.reset();
    }
    return server;
}

void XServer::Stop()
{
    // Null after a failed Start or an earlier Stop, so the destructor can call this again.
    if (process != nullptr) {
        process->Signal(SIGTERM);
        process->Wait(std::chrono::seconds(30));
        process.reset();
    }
}

}  // namespace test_support
