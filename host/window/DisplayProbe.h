// Whether a display answers, asked in a child process: a display server that takes the
// connection and never replies (a stuck or stopped X server, a forwarded display whose
// far end hangs) then costs a bounded wait instead of the whole run, and the handset goes
// on without a window.
#ifndef DEMO3D_HOST_DISPLAY_PROBE_H
#define DEMO3D_HOST_DISPLAY_PROBE_H

#include <string>

class DisplayProbe {
public:
    static constexpr int kPatienceMs = 3000;

    // check's answer, run in a child process; false with why saying so when none comes
    // within kPatienceMs (or the child cannot be made). displays names what is asked,
    // for that line.
    static bool Ask(bool (*check)(std::string* why), const std::string& displays, std::string* why);
};

#endif
