// Ctrl-C, SIGTERM and SIGHUP (a closed terminal). Before the run has its frame loop (the
// command line, a key script read from a pipe, a display that is slow to answer) the
// first one ends the run at once: AbruptEnd removes the temporary files and stops the
// helpers, and the exit code is 128 + the signal. From then on the first asks the run to
// end after the batch it is drawing, as if it had reached its last frame: what is queued
// is written, a recording is finished. The loop says when it has taken the request; a
// run that has not within kPatienceMs (blocked on a helper that stopped reading its
// frames, say) is ended at once. A second signal always ends the run at once.
#ifndef DEMO3D_HOST_INTERRUPTION_H
#define DEMO3D_HOST_INTERRUPTION_H

#include <string>

class Interruption {
public:
    static constexpr long kPatienceMs = 3000;

    // Takes SIGINT, SIGTERM and SIGHUP; before anything else (SDL) would take them.
    static void Install();
    // From now on the first signal is the frame loop's to take (within kPatienceMs).
    static void LoopTakesSignals();
    // The loop has seen the signal and is ending its run.
    static void Taken();
    // Whether the run was asked to end.
    static bool Asked();
    // The signal that asked, or 0.
    static int Signal();
    // 128 + that signal.
    static int ExitCode();
    // "SIGINT", "SIGTERM", "SIGHUP".
    static std::string SignalName();
};

#endif
