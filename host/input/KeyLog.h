// Writes down every step delivered to the applet (keys pressed and released, suspend and
// resume) with the frame it came at, as a key script that --keys @FILE plays back: one
// entry a line, written as it happens, so that even a run that ends badly leaves its keys.
#ifndef DEMO3D_HOST_KEY_LOG_H
#define DEMO3D_HOST_KEY_LOG_H

#include <cstdint>
#include <fstream>
#include <string>

#include "KeyScript.h"

class KeyLog {
public:
    explicit KeyLog(std::string path);

    // Creates (or empties) the file; false (and said why) when it cannot be written.
    bool Open();
    void Note(const KeyScript::Step& step);
    // Ends the file; says how many steps it holds and the run's last frame.
    void Close(uint64_t lastFrame);
    bool Failed() const { return failed; }

private:
    std::string path;
    std::ofstream file;
    uint64_t steps = 0;
    bool failed = false;
};

#endif
