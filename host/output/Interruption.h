// Ctrl-C and SIGTERM. The first asks the run to end after the batch it is drawing, as if
// it had reached its last frame: what is queued is written, a recording is finished, and
// the exit code is 128 + the signal. A second ends the process at once with that code,
// after AbruptEnd has removed the temporary files and stopped the helpers, so that no
// file is left half-written under its final name.
#ifndef DEMO3D_HOST_INTERRUPTION_H
#define DEMO3D_HOST_INTERRUPTION_H

#include <string>

class Interruption {
public:
    // Takes SIGINT and SIGTERM; before anything else (SDL) would take them.
    static void Install();
    // Whether the run was asked to end.
    static bool Asked();
    // The signal that asked, or 0.
    static int Signal();
    // 128 + that signal.
    static int ExitCode();
    // "SIGINT", "SIGTERM".
    static std::string SignalName();
};

#endif
