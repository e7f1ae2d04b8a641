// Writes down every step delivered to the applet (keys pressed and released, suspend and
// resume) with the frame it came at, as a key script that --keys @FILE plays back: one
// entry a line. The entries go as they happen into a temporary file beside the log
// (WholeFile), which takes the log's name when the run ends, however it ends but at once:
// a reader never sees a log that is still growing.
#ifndef DEMO3D_HOST_KEY_LOG_H
#define DEMO3D_HOST_KEY_LOG_H

#include <cstdint>
#include <string>

#include "KeyScript.h"
#include "WholeFile.h"

class KeyLog {
public:
    explicit KeyLog(std::string path);

    // Starts the file (its temporary); false (and said why) when it cannot be written.
    bool Open();
    void Note(const KeyScript::Step& step);
    // Ends the file and gives it its name; says how many steps it holds and the run's
    // last frame.
    void Close(uint64_t lastFrame);
    bool Failed() const { return failed; }

private:
    std::string path;
    WholeFile file;
    uint64_t steps = 0;
    bool failed = false;
};

#endif
