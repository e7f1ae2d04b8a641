#include "CommandLine.h"
#include "Controls.h"
#include "PlaylistClock.h"
#include "SkinCatalog.h"
#include "SkinComposer.h"
#include "VideoRecorder.h"
#include "Window.h"

#include <unistd.h>

#include <CLI/CLI.hpp>
#include <algorithm>
#include <cctype>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <initializer_list>
#include <map>
#include <system_error>

#include "MessageText.h"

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

CommandLineOutcome UsageError(const std::string& message)
{
    std::fprintf(stderr, "handset: %s (see --help)\n", message.c_str());
    return {false, 2};
}

// A refusal that --help would not explain: a file that is not there, a broken skin.
CommandLineOutcome RunRefused(const std::string& message)
{
    std::fprintf(stderr, "handset: %s\n", message.c_str());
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

// The command line as given, before anything is settled: every option that takes a value
// as its text (CLI11 only splits the words, so that every value is judged, and every
// fault said, in the handset's words below), and the switches.
struct Given {
    std::string module;
    std::map<std::string, std::string> values;  // by option name
    std::vector<std::string> refusals;
    bool window = false;
    bool headless = false;
    bool smallShots = false;
    bool listSkins = false;
};

// The options whose value names a file or folder: an empty one "needs a name".
const char* const kNamingOptions[] = {"--shots", "--record", "--contact-sheet", "--save-keys", "--skin"};

void DeclareOptions(CLI::App& app, Given* given, HandsetOptions* options)
{
    // A repeated option takes its last value, so a script can override what it was given.
    app.option_defaults()->multi_option_policy(CLI::MultiOptionPolicy::TakeLast);
    app.allow_extras();
    auto value = [&app, given](const char* name, const char* type, const std::string& help) {
        app.add_option(name, given->values[name], help)->type_name(type);
    };

    app.add_option("MODULE", given->module,
                   "the applet module (default: applet/demo3d.so beside the program); a bare name is a file in the "
                   "current folder, never looked up on the library search path")
        ->type_name("FILE");
    value("--size", "WxH", "device bitmap size WxH (default 240x320, or the skin's screen); with a skin, at most its "
                           "screen, a smaller size shown in its middle");
    value("--seed", "N", "seed for the applet's random bytes, 0 to 18446744073709551615 (default: from the operating "
                         "system)");
    value("--clock", "virtual|real",
          "virtual: uptime advances --frame-ms per frame; real: the wall clock (default: virtual headless, real in a "
          "window)");
    value("--frame-ms", "MS", "virtual milliseconds per presented frame, 0 to 60000 (default 16)");
    value("--uptime-start", "MS",
          "the uptime the applet reads at start, in ms (default 0); 4294967295 is the last before the 32-bit uptime "
          "wraps");
    value("--frames", "N",
          "stop once this many frames have been presented, 1 or more; the applet presents whole batches of nine, so "
          "the run ends with the batch that reaches N (--frames 1 presents 9) (default: headless one full playlist "
          "cycle on the virtual clock, in a window until stopped)");
    app.add_flag("--window", given->window, "show the frames in a window (the default when a display can be opened)");
    app.add_flag("--headless", given->headless, "no window, even when a display could be opened");
    app.add_flag("--probe-window", options->probeWindow,
                 "run nothing; exit 0 when a window can be opened here, 1 when not (why on stderr); only a display "
                 "that SDL opens with its x11 or wayland driver counts");
    value("--skin", "NAME|PATH",
          std::string("NAME or PATH (a folder with a /): the handset drawn around the screen, in the window and, when "
                      "given, in --shots, --record and --contact-sheet; none: the bare screen (default: ") +
              SkinCatalog::kDefault + " in a window, none headless)");
    app.add_flag("--list-skins", given->listSkins, "list the skins beside the program and exit");
    value("--scale", "N",
          "window: each bitmap pixel as NxN, 1 to " + std::to_string(Window::kLargestScale) +
              " (default: the largest at which the window and its frame fit the display)");
    value("--fps", "N",
          "window: at most N presented frames per second, 1 to " + std::to_string(Window::kLargestFps) +
              " (default 60)");
    value("--keys", "SCRIPT|@FILE",
          "key script FRAME:KEY,... or @FILE: KEY is a code (0x... or decimal), 0-9, star, pound, up, down, left, "
          "right, select, or suspend/resume; +KEY only presses, -KEY only releases");
    value("--save-keys", "FILE",
          "write every key step delivered, with its frame, as a key script for --keys @FILE (a window session "
          "replays exactly when it ran with --seed and --clock virtual)");
    app.add_flag("--log-keys", options->logKeys, "say on stderr at which frame each scripted step is delivered");
    value("--shots", "DIR", "write PNG snapshots into this folder");
    value("--every", "N", "a snapshot every N-th frame, 1 or more (default 100)");
    app.add_flag("--small-shots", given->smallShots,
                 "compress snapshots and recorded PNG frames as tightly as libpng's defaults do (about a fifth "
                 "smaller, three times the encoding time); the default is libpng's fast settings, the same pixels");
    value("--record", "FILE|DIR/",
          "FILE.mp4 or FILE.webm: encode the frames with ffmpeg at 1000/--frame-ms per second; DIR/: every frame as "
          "PNG into DIR");
    value("--contact-sheet", "FILE.png",
          "write one PNG with a frame of each scene and of a camera flight (headless, virtual clock, at least one "
          "playlist cycle)");
    app.add_flag("--info", options->info,
                 "print the GL vendor, renderer and version, the EGL config, the device bitmap, llvmpipe's thread "
                 "count and the allocator's thresholds once the applet has started (--frames 1 stops after its first "
                 "batch)");
    value("--render-threads", "auto|N",
          "llvmpipe's rasteriser threads (LP_NUM_THREADS): auto (default) takes LP_NUM_THREADS when it is set (a "
          "whole number from 0 to " + std::to_string(MesaTuning::kMostRenderThreads) +
              ", or the run is refused), else the handset's choice for the bitmap's size and the machine's cores "
              "(none up to 480x640 pixels; above, one for every core beside the applet's thread: the fastest at "
              "every load measured, for a few per cent more CPU time); or 0 to " +
              std::to_string(MesaTuning::kMostRenderThreads));
    value("--allocator", "auto|tuned|glibc",
          "glibc's allocator thresholds: auto (default) raises the mmap and trim thresholds unless MALLOC_*_ or malloc "
          "tunables are set; tuned raises them anyway; glibc leaves glibc's own");
    app.add_flag("--stats", options->stats,
                 "print statistics last: a line per playlist scene shown, then the run's line (GL calls then go "
                 "through counting wrappers). applet_host_share: the share of the applet's thread's wall time "
                 "outside Mesa; with no rasteriser threads (--render-threads, the default up to 480x640) that "
                 "thread rasterises too, inside Mesa, so compare it only at the same thread count. handset_share: "
                 "the part of it in the handset's own code (frame loop, EGL adapter, presenters, services)");
    app.add_flag("--strict", options->strict,
                 "exit 1 when the run leaves anything behind or misuses the platform: platform blocks or interface "
                 "objects still live, EGL surfaces undestroyed, timers armed after the applet's release, a block "
                 "freed or tagged that the handset never handed out (a double free among them), an interface object "
                 "called after its last release, or a file open the handset refused");
    app.add_flag("--cycle-report", options->cycleReport,
                 "after every playlist cycle, print the live platform blocks and objects and the resident memory");
    value("--fail-alloc", "N", "make the N-th platform allocation fail, 1 or more");
    std::string services;
    for (const std::string& name : FailureInjection::RefusalNames()) {
        services += (services.empty() ? "" : ", ") + name;
    }
    app.add_option("--refuse", given->refusals, "refuse a platform service (repeatable): " + services)
        ->type_name("SERVICE")
        ->allow_extra_args(false)
        ->multi_option_policy(CLI::MultiOptionPolicy::TakeAll);

    app.footer("\nEvery output is checked before the module is loaded: its folder must take new files, no output goes\n"
               "into the module's folder, and none may be a file the run reads (the module, the --keys @FILE\n"
               "script, a skin's files, the handset program and its libraries) or another output.\n"
               "Each file is written under a temporary name beside it and renamed when complete. The first Ctrl-C,\n"
               "SIGTERM or SIGHUP ends the run after the current batch with what is queued written (exit 130, 143\n"
               "or 129); a second, or one before the frame loop or 3 s stuck in a batch, ends it at once.\n\n" +
               Controls::HelpText() + (Window::Built() ? "" : "No window: this handset was built without SDL2.\n"));
}

bool TakesValue(const Given& given, const std::string& name)
{
    return given.values.count(name) > 0 || name == "--refuse";
}

bool IsOption(const CLI::App& app, const std::string& word)
{
    return word.compare(0, 1, "-") == 0 && app.get_option_no_throw(word.substr(0, word.find('='))) != nullptr;
}

// What CLI11 would get wrong, settled before it sees the words: `--name=` is the empty
// value, never the next word; `--name --other` is a missing value, not a value
// "--other" (`--name=--other` is that value); a switch takes no value. Words after a
// bare "--" are positional and stay as they are.
bool SplitEqualsSigns(const CLI::App& app, const Given& given, int argc, const char* const* argv,
                      std::vector<std::string>* words, std::string* problem)
{
    bool positional = false;
    for (int i = 0; i < argc; ++i) {
        std::string word = argv[i];
        size_t equals = word.find('=');
        if (!positional && i > 0 && TakesValue(given, word) && i + 1 < argc && IsOption(app, argv[i + 1])) {
            *problem = word + " needs a value, and " + MessageText::Quoted(argv[i + 1]) + " is an option (" + word +
                       "=VALUE takes any value)";
            return false;
        }
        if (i == 0 || positional || word.compare(0, 2, "--") != 0 || equals == std::string::npos) {
            positional = positional || (i > 0 && word == "--");
            words->push_back(word);
            continue;
        }
        std::string name = word.substr(0, equals);
        if (TakesValue(given, name)) {
            words->push_back(name);
            words->push_back(word.substr(equals + 1));
        } else if (app.get_option_no_throw(name) != nullptr) {
            *problem = name + " is a switch and takes no value (" + MessageText::Quoted(word.substr(equals + 1)) +
                       " given)";
            return false;
        } else {
            words->push_back(word);
        }
    }
    return true;
}

// The option a CLI11 complaint begins with ("--frames: 1 required TEXT missing").
std::string OptionNamed(const std::string& complaint)
{
    size_t colon = complaint.find(':');
    return complaint.compare(0, 2, "--") == 0 && colon != std::string::npos ? complaint.substr(0, colon) : "";
}

// Digits only, from low to high, without overflow: "-5" is no huge number, and 0x10 no 16.
bool WholeNumber(const std::string& text, uint64_t low, uint64_t high, uint64_t* value)
{
    if (text.empty() || text.size() > 20 || text.find_first_not_of("0123456789") != std::string::npos) {
        return false;
    }
    // 20 digits may still overflow 64 bits: compare as text against the maximum.
    if (text.size() == 20 && text > std::to_string(UINT64_MAX)) {
        return false;
    }
    *value = std::stoull(text);
    return *value >= low && *value <= high;
}

std::string NotWholeNumber(const std::string& name, const std::string& text, uint64_t low, uint64_t high)
{
    return name + " " + MessageText::Quoted(text) + " is not a whole number from " + std::to_string(low) + " to " +
           std::to_string(high);
}

bool IsOneOf(const std::string& text, std::initializer_list<const char*> choices)
{
    for (const char* choice : choices) {
        if (text == choice) {
            return true;
        }
    }
    return false;
}

bool EndsWithPng(const std::string& name)
{
    if (name.size() < 4) {
        return false;
    }
    std::string end = name.substr(name.size() - 4);
    for (char& c : end) {
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return end == ".png";
}

// The settling of what was given into options; false with the usage error said.
class Settling {
public:
    Settling(const CLI::App& app_, const Given& given_, HandsetOptions* options_)
        : app(app_), given(given_), options(options_)
    {
    }

    CommandLineOutcome Settle();

private:
    bool Has(const char* name) const { return app.count(name) > 0; }
    const std::string& Value(const char* name) const { return given.values.at(name); }
    bool NothingEmpty(std::string* problem) const;
    bool Numbers(std::string* problem);
    bool Choices(std::string* problem);
    bool Display(std::string* problem);
    bool Presenters(std::string* problem);

    const CLI::App& app;
    const Given& given;
    HandsetOptions* options;
};

// An empty value is no default and no "none": an empty output would be found out only
// when the first file is written, if at all, and an empty size or script would run the
// defaults unasked.
bool Settling::NothingEmpty(std::string* problem) const
{
    if (app.count("MODULE") > 0 && given.module.empty()) {
        *problem = "MODULE is empty (leave it out for the module beside the program)";
        return false;
    }
    for (const auto& [name, text] : given.values) {
        if (app.count(name) == 0 || !text.empty()) {
            continue;
        }
        bool naming = std::find(std::begin(kNamingOptions), std::end(kNamingOptions), name) != std::end(kNamingOptions);
        *problem = name + (naming ? " needs a name, and it is empty" : " needs a value, and it is empty");
        return false;
    }
    for (const std::string& name : given.refusals) {
        if (name.empty()) {
            *problem = "--refuse needs a service, and it is empty";
            return false;
        }
    }
    return true;
}

bool Settling::Numbers(std::string* problem)
{
    struct Whole {
        const char* name;
        uint64_t low;
        uint64_t high;
        std::function<void(uint64_t)> store;
    };
    const Whole numbers[] = {
        {"--seed", 0, UINT64_MAX,
         [this](uint64_t n) {
             options->seeded = true;
             options->seed = n;
         }},
        {"--frame-ms", 0, 60000, [this](uint64_t n) { options->frameMs = static_cast<uint32_t>(n); }},
        {"--uptime-start", 0, UINT32_MAX, [this](uint64_t n) { options->uptimeStart = static_cast<uint32_t>(n); }},
        {"--frames", 1, UINT64_MAX, [this](uint64_t n) { options->frames = n; }},
        {"--scale", 1, Window::kLargestScale, [this](uint64_t n) { options->scale = static_cast<uint32_t>(n); }},
        {"--fps", 1, Window::kLargestFps, [this](uint64_t n) { options->fps = static_cast<uint32_t>(n); }},
        {"--every", 1, UINT64_MAX, [this](uint64_t n) { options->shotEvery = n; }},
        {"--fail-alloc", 1, UINT64_MAX, [this](uint64_t n) { options->failAllocation = n; }},
    };
    for (const Whole& number : numbers) {
        if (!Has(number.name)) {
            continue;
        }
        const std::string& text = Value(number.name);
        uint64_t value = 0;
        if (std::string(number.name) == "--frames" && text == "0") {
            *problem = "--frames 0: the applet presents whole batches of nine frames, so a run presents at least "
                       "nine; give 1 or more";
            return false;
        }
        if (!WholeNumber(text, number.low, number.high, &value)) {
            *problem = NotWholeNumber(number.name, text, number.low, number.high);
            return false;
        }
        number.store(value);
    }
    options->framesGiven = Has("--frames");
    options->scaleGiven = Has("--scale");
    if (Has("--size")) {
        const std::string& size = Value("--size");
        if (!ParseSize(size, &options->width, &options->height)) {
            *problem = "--size " + MessageText::Quoted(size) + " is not WxH with each side from 1 to " +
                       std::to_string(kLargestSide);
            return false;
        }
        options->sizeGiven = true;
    }
    return true;
}

bool Settling::Choices(std::string* problem)
{
    const std::string clock = Has("--clock") ? Value("--clock") : "virtual";
    if (!IsOneOf(clock, {"virtual", "real"})) {
        *problem = "--clock " + MessageText::Quoted(clock) + " is neither virtual nor real";
        return false;
    }
    options->clock = clock == "real" ? ClockMode::Real : ClockMode::Virtual;
    options->clockGiven = Has("--clock");

    const std::string allocator = Has("--allocator") ? Value("--allocator") : "auto";
    if (!IsOneOf(allocator, {"auto", "tuned", "glibc"})) {
        *problem = "--allocator " + MessageText::Quoted(allocator) + " is none of auto, tuned and glibc";
        return false;
    }
    options->tuning.allocator = allocator == "tuned"   ? MesaTuning::Allocator::Tuned
                                : allocator == "glibc" ? MesaTuning::Allocator::Glibc
                                                       : MesaTuning::Allocator::Automatic;

    const uint64_t most = MesaTuning::kMostRenderThreads;
    const std::string threads = Has("--render-threads") ? Value("--render-threads") : "auto";
    uint64_t count = 0;
    if (threads == "auto") {
        // Mesa reads LP_NUM_THREADS its own way (a sign, 0x and 0 prefixes, junk after the
        // digits): only a plain count goes to it, so that the count --info says is Mesa's.
        const char* environment = std::getenv("LP_NUM_THREADS");
        if (environment != nullptr && *environment != '\0' &&
            (!WholeNumber(environment, 0, most, &count) || std::to_string(count) != environment)) {
            *problem = "LP_NUM_THREADS " + MessageText::Quoted(environment) +
                       " from the environment is not a whole number from 0 to " + std::to_string(most) +
                       " (unset it, or give --render-threads)";
            return false;
        }
        options->tuning.renderThreads = MesaTuning::kAutomatic;
    } else if (WholeNumber(threads, 0, most, &count)) {
        options->tuning.renderThreads = static_cast<int>(count);
    } else {
        *problem = "--render-threads " + MessageText::Quoted(threads) + " is neither auto nor a whole number from 0 to " +
                   std::to_string(most);
        return false;
    }

    options->shotCompression = given.smallShots ? PngSnapshots::Compression::Small : PngSnapshots::Compression::Fast;
    for (const std::string& name : given.refusals) {
        Refusal what;
        if (!FailureInjection::ParseRefusal(name, &what)) {
            std::string services;
            for (const std::string& known : FailureInjection::RefusalNames()) {
                services += (services.empty() ? "" : ", ") + known;
            }
            *problem = "--refuse " + MessageText::Quoted(name) + " names no service (known: " + services + ")";
            return false;
        }
        options->refusals.push_back(what);
    }
    return true;
}

bool Settling::Display(std::string* problem)
{
    if (given.window && given.headless) {
        *problem = "--window and --headless contradict each other";
        return false;
    }
    options->display = given.window     ? DisplayChoice::Window
                       : given.headless ? DisplayChoice::Headless
                                        : DisplayChoice::Auto;
    if (!options->framesGiven) {
        // A stopped virtual clock never reaches a flight; estimate the cycle at the
        // default pace then, as for the real clock.
        options->frames = PlaylistClock::CycleFrames(
            options->clock == ClockMode::Virtual && options->frameMs > 0 ? options->frameMs
                                                                         : HandsetOptions::kDefaultFrameMs);
    }
    return true;
}

bool Settling::Presenters(std::string* problem)
{
    if (Has("--shots")) {
        options->shotsFolder = Value("--shots");
    }
    if (Has("--save-keys")) {
        options->saveKeys = Value("--save-keys");
    }
    if (Has("--contact-sheet")) {
        options->contactSheet = Value("--contact-sheet");
        if (!EndsWithPng(options->contactSheet)) {
            *problem = "--contact-sheet " + MessageText::Quoted(options->contactSheet) +
                       " is not a .png name, and the sheet is a PNG image";
            return false;
        }
        if (options->display == DisplayChoice::Window) {
            *problem = "--contact-sheet is made in a headless run, not with --window";
            return false;
        }
        options->display = DisplayChoice::Headless;
        if (options->clock != ClockMode::Virtual || options->frameMs == 0) {
            *problem = "--contact-sheet needs the virtual clock with --frame-ms of 1 or more";
            return false;
        }
        uint64_t cycle = PlaylistClock::CycleFrames(options->frameMs);
        if (options->frames < cycle) {
            *problem = "--contact-sheet needs a whole playlist cycle: --frames " + std::to_string(cycle) +
                       " or more at --frame-ms " + std::to_string(options->frameMs);
            return false;
        }
    }
    if (Has("--record")) {
        options->record = Value("--record");
    }
    if (!options->record.empty() && !RecordsFrames(options->record)) {
        VideoRecorder::Format format;
        if (!VideoRecorder::FormatOf(options->record, &format)) {
            *problem = "--record " + options->record + " is neither FILE.mp4, FILE.webm nor a folder DIR/";
            return false;
        }
        if (options->frameMs == 0) {
            *problem = "--record " + options->record + " needs --frame-ms of 1 or more for its frame rate";
            return false;
        }
    }
    return true;
}

CommandLineOutcome Settling::Settle()
{
    if (given.listSkins) {
        ListSkins();
        return {false, 0};
    }
    std::string problem;
    if (!NothingEmpty(&problem) || !Numbers(&problem) || !Choices(&problem) || !Display(&problem) ||
        !Presenters(&problem)) {
        return UsageError(problem);
    }
    options->modulePath = given.module.empty() ? DefaultModulePath() : ModulePathGiven(given.module);
    if (Has("--skin")) {
        options->skinArgument = Value("--skin");
    }
    if (options->skinArgument != SkinCatalog::kNone && !options->skinArgument.empty()) {
        if (!LoadSkin(options->skinArgument, &options->skin, &problem)) {
            return RunRefused("--skin " + options->skinArgument + ": " + problem);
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
    if (Has("--keys")) {
        const std::string& keys = Value("--keys");
        if (keys[0] == '@') {
            options->keysFile = keys.substr(1);
        }
        bool read = keys[0] == '@' ? options->keys.Load(options->keysFile, &problem)
                                   : options->keys.Parse(keys, &problem);
        if (!read) {
            return RunRefused(problem);
        }
    }
    if (!options->record.empty() && !RecordsFrames(options->record) && VideoRecorder::FindOnPath("ffmpeg").empty()) {
        return RunRefused("--record " + options->record + " needs ffmpeg, and there is none on PATH");
    }
    std::error_code error;
    if (!std::filesystem::is_regular_file(options->modulePath, error)) {
        return RunRefused("no module file at " + options->modulePath);
    }
    return {true, 0};
}

}  // namespace

CommandLineOutcome ParseCommandLine(int argc, const char* const* argv, HandsetOptions* options)
{
    CLI::App app{"The stand-in handset: loads an applet module and plays its platform on Mesa, in a window when "
                 "a display can be opened and SDL2 was there at build time, headless otherwise.",
                 "handset"};
    Given given;
    DeclareOptions(app, &given, options);

    std::vector<std::string> words;
    std::string problem;
    if (!SplitEqualsSigns(app, given, argc, argv, &words, &problem)) {
        return UsageError(problem);
    }
    std::vector<const char*> pointers;
    for (const std::string& word : words) {
        pointers.push_back(word.c_str());
    }
    try {
        app.parse(static_cast<int>(pointers.size()), pointers.data());
    } catch (const CLI::CallForHelp&) {
        std::fputs(app.help().c_str(), stdout);
        return {false, 0};
    } catch (const CLI::ParseError& error) {
        std::string option = OptionNamed(error.what());
        if (!option.empty() && TakesValue(given, option)) {
            return UsageError(option + " needs a value");
        }
        return UsageError(std::string("cannot read the command line: ") + error.what());
    }
    std::vector<std::string> extra = app.remaining();
    if (!extra.empty()) {
        const std::string& first = extra.front();
        return UsageError(first.compare(0, 1, "-") == 0 && first.size() > 1
                              ? "unknown option " + MessageText::Quoted(first)
                              : "one MODULE only, and " + MessageText::Quoted(first) + " is one more");
    }
    return Settling(app, given, options).Settle();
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
    // "./demo3d.so" is the folder itself, not "FOLDER/.".
    std::filesystem::path folder = absolute.lexically_normal().parent_path();
    return folder.empty() ? "." : folder.string();
}
