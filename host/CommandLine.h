// The handset's options and their parsing.
#ifndef DEMO3D_HOST_COMMAND_LINE_H
#define DEMO3D_HOST_COMMAND_LINE_H

#include <cstdint>
#include <string>
#include <vector>

#include "Clock.h"
#include "FailureInjection.h"
#include "KeyScript.h"

struct HandsetOptions {
    // How many presented frames a run lasts unless --frames says otherwise.
    static constexpr uint64_t kDefaultFrames = 300;
    static constexpr uint32_t kDefaultWidth = 240;
    static constexpr uint32_t kDefaultHeight = 320;
    static constexpr uint32_t kDefaultFrameMs = 16;
    static constexpr uint64_t kDefaultShotEvery = 100;

    std::string modulePath;
    uint32_t width = kDefaultWidth;
    uint32_t height = kDefaultHeight;
    bool seeded = false;
    uint64_t seed = 0;
    ClockMode clock = ClockMode::Virtual;
    uint32_t frameMs = kDefaultFrameMs;
    uint64_t frames = kDefaultFrames;
    KeyScript keys;
    std::string shotsFolder;  // empty: no snapshots
    uint64_t shotEvery = kDefaultShotEvery;
    bool stats = false;
    bool logKeys = false;
    bool strict = false;
    uint64_t failAllocation = 0;  // 0: none
    std::vector<Refusal> refusals;
};

struct CommandLineOutcome {
    bool run;      // false: exit at once with exitCode
    int exitCode;  // 0 after --help, 2 for a usage error (already reported on stderr)
};

// Parses the arguments; a usage error is reported as one line on stderr.
CommandLineOutcome ParseCommandLine(int argc, const char* const* argv, HandsetOptions* options);

#endif
