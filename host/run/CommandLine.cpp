#include "CommandLine.h"
#include "Controls.h"
#include "PlaylistClock.h"
#include "SkinCatalog.h"
#include "SkinComposer.h"
#include "VideoRecorder.h"
#include "Window.h"

#include <unistd.h>

#include <CLI/CLI.hpp>
#include <climits>
#include <cstdio>
#include <filesystem>
#include <system_error>

namespace {

constexpr uint32_t kLargestSide = 4096;

// The module beside the program: applet/demo3d.so.
std::string DefaultModulePath()
{
    std::error_code error;
    std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error) {
        return "applet/demo3d.so";
    }
    return (program.parent_path() / "applet" / "demo3d.so").string();
}

// A bare name is the file in the current folder, as the check below looks for it: the
// dynamic loader would look it up on its search path instead (LD_LIBRARY_PATH, the
// system's folders), and could load another library than the one checked.
std::string ModulePathGiven(const std::string& module)
{
    return module.find('/') == std::string::npos ? "./" + module : module;
}

bool ParseSize(const std::string& text, uint32_t* width, uint32_t* height)
{
    size_t cross = text.find_first_of("xX");
    if (cross == std::string::npos || cross == 0 || cross + 1 >= text.size()) {
        return false;
    }
    std::string widthText = text.substr(0, cross);
    std::string heightText = text.substr(cross + 1);
    for (const std::string* part : {&widthText, &heightText}) {
        if (part->size() > 5 || part->find_first_not_of("0123456789") != std::string::npos) {
            return false;
        }
    }
    unsigned long w = std::stoul(widthText);
    unsigned long h = std::stoul(heightText);
    if (w < 1 || h < 1 || w > kLargestSide || h > kLargestSide) {
        return false;
    }
    *width = static_cast<uint32_t>(w);
    *height = static_cast<uint32_t>(h);
    return true;
}

// Digits only, from low to high: CLI11 alone would read "-5" into an unsigned option as
// a huge number and let a too-large one wrap.
CLI::Validator WholeNumber(uint64_t low, uint64_t high)
{
    std::string range = std::to_string(low) + " to " + std::to_string(high);
    return CLI::Validator(
        [low, high, range](std::string& text) -> std::string {
            std::string problem = "\"" + text + "\" is not a whole number from " + range;
            if (text.empty() || text.size() > 20 || text.find_first_not_of("0123456789") != std::string::npos) {
                return problem;
            }
            // 20 digits may still overflow 64 bits: compare as text against the maximum.
            if (text.size() == 20 && text > std::to_string(UINT64_MAX)) {
                return problem;
            }
            uint64_t value = std::stoull(text);
            return value < low || value > high ? problem : std::string();
        },
        "N");
}

CommandLineOutcome UsageError(const std::string& message)
{
    std::fprintf(stderr, "handset: %s (see --help)\n", message.c_str());
    return {false, 2};
}

// The skin a --skin argument names, read; false with the reason.
bool LoadSkin(const std::string& nameOrPath, Skin* skin, std::string* error)
{
    SkinCatalog catalog(SkinCatalog::BesideProgram());
    std::string folder;
    return catalog.Resolve(nameOrPath, &folder, error) && Skin::Load(folder, skin, error);
}

void ListSkins()
{
    SkinCatalog catalog(SkinCatalog::BesideProgram());
    std::vector<std::string> names = catalog.Names();
    if (names.empty()) {
        std::printf("no skins in %s\n", catalog.Folder().c_str());
        return;
    }
    for (const std::string& name : names) {
        Skin skin;
        std::string error;
        std::string folder;
        if (catalog.Resolve(name, &folder, &error) && Skin::Load(folder, &skin, &error)) {
            std::printf("%-16s %ux%u%s\n", name.c_str(), skin.deviceWidth, skin.deviceHeight,
                        name == SkinCatalog::kDefault ? "  (default in a window)" : "");
        } else {
            std::printf("%-16s broken: %s\n", name.c_str(), error.c_str());
        }
    }
}

}  // namespace

CommandLineOutcome ParseCommandLine(int argc, const char* const* argv, HandsetOptions* options)
{
    CLI::App app{"The stand-in handset: loads an applet module and plays its platform on Mesa, in a window when "
                 "a display can be opened and SDL2 was there at build time, headless otherwise.",
                 "handset"};
    // A repeated option takes its last value, so a script can override what it was given.
    app.option_defaults()->multi_option_policy(CLI::MultiOptionPolicy::TakeLast);
    std::string module;
    std::string size;
    std::string clock = "virtual";
    std::string keys;
    std::vector<std::string> refusals;
    uint64_t seed = 0;
    bool window = false;
    bool headless = false;
    std::string renderThreads = "auto";
    std::string allocator = "auto";
    bool smallShots = false;
    bool listSkins = false;

    app.add_option("MODULE", module,
                   "the applet module (default: applet/demo3d.so beside the program); a bare name is a file in the "
                   "current folder, never looked up on the library search path");
    app.add_option("--size", size, "device bitmap size WxH (default 240x320, or the skin's screen); with a skin, "
                                   "at most its screen, a smaller size shown in its middle");
    app.add_option("--seed", seed, "seed for the applet's random bytes (default: from the operating system)")
        ->check(WholeNumber(0, UINT64_MAX));
    app.add_option("--clock", clock, "virtual: uptime advances --frame-ms per frame; real: the wall clock (default: virtual headless, real in a window)")
        ->check(CLI::IsMember({"virtual", "real"}));
    app.add_option("--frame-ms", options->frameMs, "virtual milliseconds per presented frame (default 16)")
        ->check(WholeNumber(0, 60000));
    app.add_option("--uptime-start", options->uptimeStart,
                   "the uptime the applet reads at start, in ms (default 0); 4294967295 is the last before the "
                   "32-bit uptime wraps")
        ->check(WholeNumber(0, UINT32_MAX));
    app.add_option("--frames", options->frames,
                   "stop once this many frames have been presented, 1 or more; the applet presents whole batches of "
                   "nine, so the run ends with the batch that reaches N (--frames 1 presents 9) (default: headless one "
                   "full playlist cycle on the virtual clock, in a window until stopped)")
        ->check(WholeNumber(0, UINT64_MAX));
    app.add_flag("--window", window, "show the frames in a window (the default when a display can be opened)");
    app.add_flag("--headless", headless, "no window, even when a display could be opened");
    app.add_flag("--probe-window", options->probeWindow,
                 "run nothing; exit 0 when a window can be opened here, 1 when not (why on stderr); only a display "
                 "that SDL opens with its x11 or wayland driver counts");
    app.add_option("--skin", options->skinArgument,
                   std::string("NAME or PATH (a folder with a /): the handset drawn around the screen, in the window "
                               "and, when given, in --shots, --record and --contact-sheet; none: the bare screen "
                               "(default: ") + SkinCatalog::kDefault + " in a window, none headless)");
    app.add_flag("--list-skins", listSkins, "list the skins beside the program and exit");
    app.add_option("--scale", options->scale, "window: each pixel of the picture as NxN (default: the largest at which the window fits the display)")
        ->check(WholeNumber(1, Window::kLargestScale));
    app.add_option("--fps", options->fps, "window: at most N presented frames per second (default 60)")
        ->check(WholeNumber(1, Window::kLargestFps));
    app.add_option("--keys", keys, "key script FRAME:KEY,... or @FILE: KEY is a code (0x... or decimal), 0-9, star, "
                                   "pound, up, down, left, right, select, or suspend/resume; +KEY only presses, "
                                   "-KEY only releases");
    app.add_option("--save-keys", options->saveKeys,
                   "write every key step delivered, with its frame, as a key script for --keys @FILE (a window "
                   "session replays exactly when it ran with --seed and --clock virtual)");
    app.add_flag("--log-keys", options->logKeys, "say on stderr at which frame each scripted step is delivered");
    app.add_option("--shots", options->shotsFolder, "write PNG snapshots into this folder");
    app.add_option("--every", options->shotEvery, "a snapshot every N-th frame (default 100)")
        ->check(WholeNumber(1, UINT64_MAX));
    app.add_flag("--small-shots", smallShots,
                 "compress snapshots and recorded PNG frames as tightly as libpng's defaults do (about a fifth "
                 "smaller, three times the encoding time); the default is libpng's fast settings, the same pixels");
    app.add_option("--record", options->record,
                   "FILE.mp4 or FILE.webm: encode the frames with ffmpeg at 1000/--frame-ms per second; DIR/: "
                   "every frame as PNG into DIR");
    app.add_option("--contact-sheet", options->contactSheet,
                   "write one PNG with a frame of each scene and of a camera flight (headless, virtual clock, "
                   "at least one playlist cycle)");
    app.add_flag("--info", options->info, "print the GL vendor, renderer and version, the EGL config, the "
                                          "device bitmap, llvmpipe's thread count and the allocator's thresholds "
                                          "once the applet has started (--frames 1 stops after its first batch)");
    app.add_option("--render-threads", renderThreads,
                   "llvmpipe's rasteriser threads (LP_NUM_THREADS): auto (default) takes LP_NUM_THREADS when it is "
                   "set, else the handset's choice for the bitmap's size and the machine's cores; or 0 to " +
                       std::to_string(MesaTuning::kMostRenderThreads))
        ->check(CLI::IsMember({"auto"}) | WholeNumber(0, MesaTuning::kMostRenderThreads));
    app.add_option("--allocator", allocator,
                   "glibc's allocator thresholds: auto (default) raises the mmap and trim thresholds unless "
                   "MALLOC_*_ or malloc tunables are set; tuned raises them anyway; glibc leaves glibc's own")
        ->check(CLI::IsMember({"auto", "tuned", "glibc"}));
    app.add_flag("--stats", options->stats,
                 "print statistics last: a line per playlist scene shown, then the run's line (GL calls then go "
                 "through counting wrappers). applet_host_share: the share of the applet's thread's wall time "
                 "outside Mesa; with no rasteriser threads (--render-threads, the default up to 480x640) that "
                 "thread rasterises too, inside Mesa, so compare it only at the same thread count. handset_share: "
                 "the part of it in the handset's own code (frame loop, EGL adapter, presenters, services)");
    app.add_flag("--strict", options->strict, "exit 1 when platform blocks or interface objects leak");
    app.add_flag("--cycle-report", options->cycleReport,
                 "after every playlist cycle, print the live platform blocks and objects and the resident memory");
    app.add_option("--fail-alloc", options->failAllocation, "make the N-th platform allocation fail")
        ->check(WholeNumber(1, UINT64_MAX));
    app.add_option("--refuse", refusals, "refuse a platform service (repeatable)")
        ->check(CLI::IsMember(FailureInjection::RefusalNames()))
        ->allow_extra_args(false)
        ->multi_option_policy(CLI::MultiOptionPolicy::TakeAll);

    app.footer("\nEvery output is checked before the module is loaded: its folder must take new files, and no output\n"
               "may be the module, a file of the module's folder, the --keys @FILE script or another output.\n"
               "Each file is written under a temporary name beside it and renamed when complete. The first Ctrl-C\n"
               "or SIGTERM ends the run after the current batch with what is queued written (exit 130 or 143),\n"
               "a second ends it at once.\n\n" +
               Controls::HelpText() + (Window::Built() ? "" : "No window: this handset was built without SDL2.\n"));

    try {
        app.parse(argc, argv);
    } catch (const CLI::CallForHelp& help) {
        std::fputs(app.help().c_str(), stdout);
        return {false, 0};
    } catch (const CLI::ParseError& error) {
        return UsageError(error.what());
    }

    if (listSkins) {
        ListSkins();
        return {false, 0};
    }
    options->modulePath = module.empty() ? DefaultModulePath() : ModulePathGiven(module);
    if (!size.empty() && !ParseSize(size, &options->width, &options->height)) {
        return UsageError("--size " + size + " is not WxH with each side from 1 to " + std::to_string(kLargestSide));
    }
    options->sizeGiven = !size.empty();
    options->scaleGiven = app.count("--scale") > 0;
    if (!options->skinArgument.empty() && options->skinArgument != SkinCatalog::kNone) {
        std::string problem;
        if (!LoadSkin(options->skinArgument, &options->skin, &problem)) {
            std::fprintf(stderr, "handset: --skin %s: %s\n", options->skinArgument.c_str(), problem.c_str());
            return {false, 2};
        }
        if (!options->sizeGiven) {
            options->width = options->skin.deviceWidth;
            options->height = options->skin.deviceHeight;
        } else if (!SkinComposer::Fits(options->skin, options->width, options->height, &problem)) {
            return UsageError("--size " + problem);
        }
        options->skinned = true;
        options->skinnedPictures = true;
    }
    if (app.count("--seed") > 0) {
        options->seeded = true;
        options->seed = seed;
    }
    options->tuning.renderThreads =
        renderThreads == "auto" ? MesaTuning::kAutomatic : static_cast<int>(std::stoul(renderThreads));
    options->tuning.allocator = allocator == "tuned"   ? MesaTuning::Allocator::Tuned
                                : allocator == "glibc" ? MesaTuning::Allocator::Glibc
                                                       : MesaTuning::Allocator::Automatic;
    options->shotCompression = smallShots ? PngSnapshots::Compression::Small : PngSnapshots::Compression::Fast;
    options->clock = clock == "real" ? ClockMode::Real : ClockMode::Virtual;
    options->clockGiven = app.count("--clock") > 0;
    options->framesGiven = app.count("--frames") > 0;
    if (options->framesGiven && options->frames == 0) {
        return UsageError("--frames 0: the applet presents whole batches of nine frames, so a run presents at least "
                          "nine; give 1 or more");
    }
    if (window && headless) {
        return UsageError("--window and --headless contradict each other");
    }
    options->display = window ? DisplayChoice::Window : headless ? DisplayChoice::Headless : DisplayChoice::Auto;
    if (app.count("--frames") == 0) {
        // A stopped virtual clock never reaches a flight; estimate the cycle at the
        // default pace then, as for the real clock.
        options->frames = PlaylistClock::CycleFrames(
            options->clock == ClockMode::Virtual && options->frameMs > 0 ? options->frameMs
                                                                         : HandsetOptions::kDefaultFrameMs);
    }
    // An empty name is no "none": it would be found out only when the first file is
    // written, if at all.
    for (const char* name : {"--shots", "--record", "--contact-sheet", "--save-keys", "--skin"}) {
        if (app.count(name) > 0 && app[name]->as<std::string>().empty()) {
            return UsageError(std::string(name) + " needs a name, and it is empty");
        }
    }
    std::string problem;
    if (!keys.empty() && keys[0] == '@') {
        options->keysFile = keys.substr(1);
    }
    bool keysRead = !keys.empty() && keys[0] == '@' ? options->keys.Load(keys.substr(1), &problem)
                                                     : options->keys.Parse(keys, &problem);
    if (!keysRead) {
        std::fprintf(stderr, "handset: %s\n", problem.c_str());
        return {false, 2};
    }
    for (const std::string& name : refusals) {
        Refusal what;
        if (!FailureInjection::ParseRefusal(name, &what)) {
            return UsageError("--refuse " + name + " names no service");
        }
        options->refusals.push_back(what);
    }
    if (!options->contactSheet.empty()) {
        if (options->display == DisplayChoice::Window) {
            return UsageError("--contact-sheet is made in a headless run, not with --window");
        }
        options->display = DisplayChoice::Headless;
        if (options->clock != ClockMode::Virtual || options->frameMs == 0) {
            return UsageError("--contact-sheet needs the virtual clock with --frame-ms of 1 or more");
        }
        uint64_t cycle = PlaylistClock::CycleFrames(options->frameMs);
        if (options->frames < cycle) {
            return UsageError("--contact-sheet needs a whole playlist cycle: --frames " + std::to_string(cycle) +
                              " or more at --frame-ms " + std::to_string(options->frameMs));
        }
    }
    if (!options->record.empty() && !RecordsFrames(options->record)) {
        VideoRecorder::Format format;
        if (!VideoRecorder::FormatOf(options->record, &format)) {
            return UsageError("--record " + options->record + " is neither FILE.mp4, FILE.webm nor a folder DIR/");
        }
        if (options->frameMs == 0) {
            return UsageError("--record " + options->record + " needs --frame-ms of 1 or more for its frame rate");
        }
        if (VideoRecorder::FindOnPath("ffmpeg").empty()) {
            std::fprintf(stderr, "handset: --record %s needs ffmpeg, and there is none on PATH\n",
                         options->record.c_str());
            return {false, 2};
        }
    }
    std::error_code error;
    if (!std::filesystem::is_regular_file(options->modulePath, error)) {
        std::fprintf(stderr, "handset: no module file at %s\n", options->modulePath.c_str());
        return {false, 2};
    }
    return {true, 0};
}

void ChooseDisplay(HandsetOptions* options, bool windowed)
{
    options->windowed = windowed;
    if (!windowed) {
        return;
    }
    if (options->skinArgument.empty()) {
        Skin skin;
        std::string problem;
        if (!LoadSkin(SkinCatalog::kDefault, &skin, &problem)) {
            std::fprintf(stderr, "handset: the default skin: %s; the window shows the bare screen\n", problem.c_str());
        } else if (options->sizeGiven && !SkinComposer::Fits(skin, options->width, options->height, &problem)) {
            std::fprintf(stderr, "handset: --size %s; the window shows the bare screen (--skin none says so quietly)\n",
                         problem.c_str());
        } else {
            if (!options->sizeGiven) {
                options->width = skin.deviceWidth;
                options->height = skin.deviceHeight;
            }
            options->skin = std::move(skin);
            options->skinned = true;
        }
    }
    if (!options->clockGiven) {
        options->clock = ClockMode::Real;
    }
    if (!options->framesGiven) {
        options->frames = UINT64_MAX;
    }
}

bool RecordsFrames(const std::string& record) { return !record.empty() && record.back() == '/'; }

std::string ModuleFolder(const std::string& modulePath)
{
    std::error_code error;
    std::filesystem::path absolute = std::filesystem::absolute(modulePath, error);
    if (error) {
        absolute = modulePath;
    }
    return absolute.parent_path().string();
}
