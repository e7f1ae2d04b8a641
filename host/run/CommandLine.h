// The handset's options: declared here for CLI11, which only splits the words; every value
// is judged and settled in OptionSettling.
#ifndef DEMO3D_HOST_COMMAND_LINE_H
#define DEMO3D_HOST_COMMAND_LINE_H

#include <cstdint>
#include <string>
#include <vector>

#include "Clock.h"
#include "FailureInjection.h"
#include "KeyScript.h"
#include "MesaTuning.h"
#include "PngSnapshots.h"
#include "Skin.h"

// Where the frames are shown: a window when a display can be opened (Auto), or never.
enum class DisplayChoice { Auto, Window, Headless };

struct HandsetOptions {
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
    uint32_t uptimeStart = 0;  // the applet's first uptime reading
    uint64_t frames = 0;  // unless --frames says otherwise: one full playlist cycle
    KeyScript keys;
    std::string keysFile;  // the key script's file, when --keys @FILE
    std::string shotsFolder;  // empty: no snapshots
    uint64_t shotEvery = kDefaultShotEvery;
    PngSnapshots::Compression shotCompression = PngSnapshots::Compression::Fast;  // also for --record DIR/
    bool stats = false;
    bool logKeys = false;
    bool strict = false;
    bool cycleReport = false;
    uint64_t failAllocation = 0;  // 0: none
    std::vector<Refusal> refusals;

    DisplayChoice display = DisplayChoice::Auto;
    bool windowed = false;  // the choice made, by ChooseDisplay
    bool clockGiven = false;
    bool framesGiven = false;
    uint32_t scale = 2;
    uint32_t fps = 60;
    std::string contactSheet;  // empty: none
    std::string record;        // empty: none; a trailing slash: PNG frames into that folder
    std::string saveKeys;      // empty: none
    bool info = false;
    bool probeWindow = false;
    MesaTuning::Choice tuning;  // llvmpipe's threads and the allocator: the handset's choice unless given

    // --skin as given: empty when not given (a window then shows the default skin).
    std::string skinArgument;
    bool sizeGiven = false;
    bool scaleGiven = false;
    // The skin the window shows around the screen, when skinned.
    bool skinned = false;
    Skin skin;
    // Whether snapshots, recordings and the contact sheet show the skin too: only when
    // --skin named one, so that pictures stay the bare screen unless asked otherwise.
    bool skinnedPictures = false;
};

struct CommandLineOutcome {
    bool run;      // false: exit at once with exitCode
    int exitCode;  // 0 after --help, 2 for a usage error (already reported on stderr)
};

// Parses the arguments; a usage error is reported as one line on stderr.
CommandLineOutcome ParseCommandLine(int argc, const char* const* argv, HandsetOptions* options);

// Settles the run in a window or headless: a window shows the real clock and runs until
// the person stops it, unless --clock and --frames said otherwise, and shows the default
// skin unless --skin said otherwise (or --size is one the default skin cannot show).
void ChooseDisplay(HandsetOptions* options, bool windowed);

// Whether --record names a folder for PNG frames rather than a video file.
bool RecordsFrames(const std::string& record);

// The folder the module's files are served from: the one its path names.
std::string ModuleFolder(const std::string& modulePath);

#endif
