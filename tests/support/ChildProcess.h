// Other programs run by the tests: the handset, an X server and the X tools, ffprobe. One
// runner for all of them: no shell in between, the environment changed only in the child,
// standard input from /dev/null, standard output and error kept in files (or, for a
// program that must see a terminal, one pseudo-terminal for all three), and an alarm that
// outlives exec so that a hung child cannot hang the test.
//
//   ChildProcess handset({{"/path/to/handset", "demo3d.so", "--frames", "900"}});
//   ...
//   handset.Signal(SIGINT);
//   ProcessResult run = handset.Wait();
//   EXPECT_EQ(run.exitCode, 130) << run.err;
#ifndef DEMO3D_TESTS_CHILD_PROCESS_H
#define DEMO3D_TESTS_CHILD_PROCESS_H

#include <sys/types.h>

#include <chrono>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "TempFolder.h"

namespace test_support {

// Changes to a child's environment, made in order: a value to set, or none to unset.
using Environment = std::vector<std::pair<std::string, std::optional<std::string>>>;

// Seconds after which a child that is still running is killed by its own alarm.
constexpr unsigned kChildAlarmSeconds = 300;

struct ProcessStart {
    std::vector<std::string> args;  // args[0]: a path, or a name looked up on the child's PATH
    Environment environment;
    std::string folder;      // where the child runs; empty: where the test runs
    int descriptor3 = -1;    // given to the child as its descriptor 3 (Xvfb -displayfd 3)
    // Standard output or error to a descriptor of the test's (a file such as /dev/full, a
    // pipe) instead of a file of the runner's own: then not read into the result.
    int outDescriptor = -1;
    int errDescriptor = -1;
    bool terminal = false;   // all three standard streams on one pseudo-terminal, read into out
    unsigned short terminalColumns = 0;  // the terminal's width (0: of no known size)
    unsigned alarmSeconds = kChildAlarmSeconds;
};

struct ProcessResult {
    int exitCode = -1;      // -1 when it did not exit normally or could not be started
    int signal = 0;         // the signal that ended it, if one did
    bool outlived = false;  // it was still running when the wait ran out, and was killed
    std::string out;        // standard output, or everything the terminal showed
    std::string err;
};

class ChildProcess {
public:
    explicit ChildProcess(const ProcessStart& start);
    // A child still running is killed.
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    bool Running();
    void Signal(int signal);
    // What it has written so far.
    std::string Out() const;
    std::string Err() const;
    // Its end and what it wrote; waiting at most patience, after which it is killed.
    ProcessResult Wait(std::optional<std::chrono::milliseconds> patience = std::nullopt);

private:
    void Reap(int status);
    void ReadTerminal();

    TempFolder outputs;
    pid_t pid = -1;
    int terminal = -1;
    std::string shown;  // what the terminal showed
    ProcessResult result;
};

// Starts the program and waits for its end.
ProcessResult RunProcess(const ProcessStart& start);

// The usual run of a tool: by name on PATH, with these changes to its environment.
ProcessResult RunTool(const std::vector<std::string>& args, const Environment& environment = {});

// Whether an executable of this name is on PATH.
bool ToolOnPath(const std::string& name);

}  // namespace test_support

#endif
