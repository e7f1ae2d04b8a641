/*
 * Settles the given option texts into a filled HandsetOptions, or ends the run with an outcome
 * that holds false and an exit code. SettleOptions builds a Settling, whose checks run in a fixed
 * order: empty values, numbers, choices, display, presenters. The order matters because later
 * checks read what earlier ones stored, as the default frame count needs the clock and the frame
 * step. The first failure stops the chain, and its problem text becomes one line on stderr. The
 * skin named, the key script, ffmpeg and the module are looked for only after those texts have
 * passed. On a failure the options may be partly filled.
 */
#include "OptionSettling.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <initializer_list>
#include <system_error>

#include "MessageText.h"
#include "PlaylistClock.h"
#include "SkinCatalog.h"
#include "SkinComposer.h"
#include "VideoRecorder.h"
#include "Window.h"

namespace {

// Bounds each side given with --size; a size taken from a skin is not measured against it here.
constexpr uint32_t kLargestSide = 4096;

// The module beside the program: applet/demo3d.so.
std::string DefaultModulePath()
{
    // The link leads to the running program itself, so the module is found whatever the current
    // folder is. The overload with an error code does not throw; when the link cannot be read, the
    // fallback path counts from the current folder.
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
    // "demo.so" becomes "./demo.so", while "lib/demo.so" and "/opt/demo.so" hold a slash and pass
    // unchanged.
    return module.find('/') == std::string::npos ? "./" + module : module;
}

// Splits at the first x or X and writes the sides only once both have passed, so a refused text
// leaves width and height as they were. "240x320" gives 240 and 320; "1x2x3" fails because its
// second part, "2x3", is not digits alone.
bool ParseSize(const std::string& text, uint32_t* width, uint32_t* height)
{
    size_t cross = text.find_first_of("xX");
    // Both parts have at least one character after this test, which std::stoul below needs: it
    // throws on an empty text.
    if (cross == std::string::npos || cross == 0 || cross + 1 >= text.size()) {
        return false;
    }
    std::string widthText = text.substr(0, cross);
    std::string heightText = text.substr(cross + 1);
    for (const std::string* part : {&widthText, &heightText}) {
        // Digits alone and at most five of them, so std::stoul can neither throw nor overflow.
        // Leading zeros count towards the five: "00240" is 240, "000240" is refused.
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


// A refusal that --help would not explain: a file that is not there, a broken skin.
CommandLineOutcome RunRefused(const std::string& message)
{
    std::fprintf(stderr, "handset: %s\n", message.c_str());
    // The exit code is the one UsageError gives; only the pointer to --help differs.
    return {false, 2};
}


void ListSkins()
{
    // The catalog and its listing live until this full expression ends, so the pointer from c_str
    // holds while fputs reads it.
    std::fputs(SkinCatalog(SkinCatalog::BesideProgram()).Listing().c_str(), stdout);
}

// The options whose value names a file or folder: an empty one "needs a name".
const char* const kNamingOptions[] = {"--shots", "--record", "--contact-sheet", "--save-keys", "--skin"};

// Digits only, from low to high, without overflow: "-5" is no huge number, and 0x10 no 16.
bool WholeNumber(const std::string& text, uint64_t low, uint64_t high, uint64_t* value)
{
    // std::stoull alone would take leading spaces and a sign, and would throw on an empty text.
    // Twenty is the number of digits in UINT64_MAX.
    if (text.empty() || text.size() > 20 || text.find_first_not_of("0123456789") != std::string::npos) {
        return false;
    }
    // 20 digits may still overflow 64 bits: compare as text against the maximum.
    if (text.size() == 20 && text > std::to_string(UINT64_MAX)) {
        return false;
    }
    *value = std::stoull(text);
    // The value is written even when it is out of range, so a caller may use it only after true.
    return *value >= low && *value <= high;
}

// The caller hands over the bounds it tested with, so the message states the range that was
// applied.
std::string NotWholeNumber(const std::string& name, const std::string& text, uint64_t low, uint64_t high)
{
    return name + " " + MessageText::Quoted(text) + " is not a whole number from " + std::to_string(low) + " to " +
           std::to_string(high);
}

// Compares characters, not pointers, and minds case: "Real" is not "real".
bool IsOneOf(const std::string& text, std::initializer_list<const char*> choices)
{
    for (const char* choice : choices) {
        if (text == choice) {
            return true;
        }
    }
    return false;
}

// Case does not matter: "sheet.PNG" passes.
bool EndsWithPng(const std::string& name)
{
    if (name.size() < 4) {
        return false;
    }
    std::string end = name.substr(name.size() - 4);
    for (char& c : end) {
        // A plain char may be negative for bytes above 127, and std::tolower is undefined for such
        // values, hence the cast to unsigned char first.
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return end == ".png";
}

// The settling of what was given into options; false with the usage error said.
class Settling {
public:
    // Keeps a reference and a pointer and owns neither, so both must outlive the object.
    // SettleOptions meets this by using a temporary within one expression.
    Settling(const GivenArguments& given_, HandsetOptions* options_) : given(given_), options(options_) {}

    CommandLineOutcome Settle();

private:
    bool Has(const std::string& name) const { return given.present.count(name) > 0; }
    // Throws when the name has no entry, so callers ask Has first. Has looks in present and this
    // in values, so an option with a value must be in both.
    const std::string& Value(const char* name) const { return given.values.at(name); }
    bool NothingEmpty(std::string* problem) const;
    bool Numbers(std::string* problem);
    bool Choices(std::string* problem);
    bool Display(std::string* problem);
    bool Presenters(std::string* problem);

    const GivenArguments& given;
    HandsetOptions* options;
};

// An empty value is no default and no "none": an empty output would be found out only
// when the first file is written, if at all, and an empty size or script would run the
// defaults unasked.
bool Settling::NothingEmpty(std::string* problem) const
{
    // An absent MODULE is an empty string as well; only present tells it from one given empty.
    if (Has("MODULE") && given.module.empty()) {
        *problem = "MODULE is empty (leave it out for the module beside the program)";
        return false;
    }
    for (const auto& [name, text] : given.values) {
        // An entry in values does not prove that the option was given; present decides, and an
        // option left out may hold an empty text.
        if (!Has(name) || !text.empty()) {
            continue;
        }
        // The search compares the std::string name with each entry by content. An empty --skin
        // thus "needs a name", an empty --size "needs a value".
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

// Works through a table of ranges and stores each number as soon as it passes. An option left out
// keeps what HandsetOptions already held, and the first bad row in table order is the one
// reported.
bool Settling::Numbers(std::string* problem)
{
    struct Whole {
        const char* name;
        uint64_t low;
        uint64_t high;
        // A std::function, because each row writes a different field, some of them after a cast.
        std::function<void(uint64_t)> store;
    };
    // The upper bounds of --frame-ms and --uptime-start fit 32 bits, so the casts in their rows
    // lose nothing.
    const Whole numbers[] = {
        {"--seed", 0, UINT64_MAX,
         [this](uint64_t n) {
             // The flag tells --seed 0 from no seed at all.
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
        // Only the exact text "0" gets this explanation; "00" goes on to the general range
        // message.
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
    // Display works out a frame count itself only when this is false.
    options->framesGiven = Has("--frames");
    options->scaleGiven = Has("--scale");
    if (Has("--size")) {
        const std::string& size = Value("--size");
        if (!ParseSize(size, &options->width, &options->height)) {
            *problem = "--size " + MessageText::Quoted(size) + " is not WxH with each side from 1 to " +
                       std::to_string(kLargestSide);
            return false;
        }
        // Settle takes the size from the skin only while this is false.
        options->sizeGiven = true;
    }
    return true;
}

// An option left out runs through the same tests as its default text, so "virtual" and "auto" need
// no branch of their own. The clock also records whether it was given.
bool Settling::Choices(std::string* problem)
{
    const std::string clock = Has("--clock") ? Value("--clock") : "virtual";
    if (!IsOneOf(clock, {"virtual", "real"})) {
        *problem = "--clock " + MessageText::Quoted(clock) + " is neither virtual nor real";
        return false;
    }
    // The test above leaves "virtual" as the only other text, so the else case needs no check.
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
        // An unset or empty variable passes. Turning the count back into text catches leading
        // zeros: "08" is read as 8, but "8" is not "08", so it is refused. The variable is looked
        // at only under auto.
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
            // The known names are gathered only for the message, with a comma before each but the
            // first.
            for (const std::string& known : FailureInjection::RefusalNames()) {
                services += (services.empty() ? "" : ", ") + known;
            }
            *problem = "--refuse " + MessageText::Quoted(name) + " names no service (known: " + services + ")";
            return false;
        }
        // Order and repeats are kept: a service refused twice is listed twice.
        options->refusals.push_back(what);
    }
    return true;
}

// Must follow Numbers and Choices, since it reads framesGiven, frameMs and the clock.
bool Settling::Display(std::string* problem)
{
    if (given.window && given.headless) {
        *problem = "--window and --headless contradict each other";
        return false;
    }
    options->display = given.window     ? DisplayChoice::Window
                       : given.headless ? DisplayChoice::Headless
                                        : DisplayChoice::Auto;
    // A given --frames stands. Otherwise, with the virtual clock and --frame-ms 20, the cycle is
    // counted at 20 ms a frame; with --frame-ms 0 or the real clock, at kDefaultFrameMs.
    if (!options->framesGiven) {
        // A stopped virtual clock never reaches a flight; estimate the cycle at the
        // default pace then, as for the real clock.
        options->frames = PlaylistClock::CycleFrames(
            options->clock == ClockMode::Virtual && options->frameMs > 0 ? options->frameMs
                                                                         : HandsetOptions::kDefaultFrameMs);
    }
    return true;
}

// Must follow Display: the contact sheet's tests read the display choice and the frame count
// settled there.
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
        // Window was refused just above, so this turns Auto into Headless and leaves Headless as
        // it is.
        options->display = DisplayChoice::Headless;
        if (options->clock != ClockMode::Virtual || options->frameMs == 0) {
            *problem = "--contact-sheet needs the virtual clock with --frame-ms of 1 or more";
            return false;
        }
        // frameMs is above 0 here. A frame count filled in by Display came from this same call, so
        // the comparison is there for a given --frames.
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
    // Frames written into a folder need neither a video format nor a frame rate, so both tests are
    // for a video file alone.
    if (!options->record.empty() && !RecordsFrames(options->record)) {
        // Only whether a format is found counts here; the format itself is dropped.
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
    // Comes before every check, so the list is printed even beside faulty options. The outcome
    // ends the run with exit code 0.
    if (given.listSkins) {
        ListSkins();
        return {false, 0};
    }
    std::string problem;
    if (!NothingEmpty(&problem) || !Numbers(&problem) || !Choices(&problem) || !Display(&problem) ||
        !Presenters(&problem)) {
        return UsageError(problem);
    }
    // An empty module can only mean it was left out, since NothingEmpty has refused one given
    // empty.
    options->modulePath = given.module.empty() ? DefaultModulePath() : ModulePathGiven(given.module);
    if (Has("--skin")) {
        options->skinArgument = Value("--skin");
    }
    // Tests the field, not Has: a skin name already in the options is loaded too when --skin is
    // left out.
    if (options->skinArgument != SkinCatalog::kNone && !options->skinArgument.empty()) {
        if (!LoadSkin(options->skinArgument, &options->skin, &problem)) {
            // A path is said as given, as every path is; the catalog's message names anything else.
            const bool path = SkinCatalog::IsPath(options->skinArgument);
            return RunRefused("--skin" + (path ? " " + options->skinArgument : std::string()) + ": " + problem);
        }
        // Without --size the picture takes the skin's device size; with it, the skin must fit the
        // size asked for.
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
        // keys[0] is a real character, since NothingEmpty refused an empty value. "@run.txt" is
        // read from the file run.txt; any other text is itself the script.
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
    // Follows links, so a link to a regular file passes. A failed lookup gives false as well, so
    // the error needs no look of its own.
    if (!std::filesystem::is_regular_file(options->modulePath, error)) {
        return RunRefused("no module file at " + options->modulePath);
    }
    return {true, 0};
}

}  // namespace

CommandLineOutcome UsageError(const std::string& message)
{
    std::fprintf(stderr, "handset: %s (see --help)\n", message.c_str());
    return {false, 2};
}

// The skin a --skin argument names, read; false with the reason.
bool LoadSkin(const std::string& nameOrPath, Skin* skin, std::string* error)
{
    // Resolve turns the name or path into a folder, and the && keeps Skin::Load from running on a
    // folder that was not found.
    SkinCatalog catalog(SkinCatalog::BesideProgram());
    std::string folder;
    return catalog.Resolve(nameOrPath, &folder, error) && Skin::Load(folder, skin, error);
}

CommandLineOutcome SettleOptions(const GivenArguments& given, HandsetOptions* options)
{
    return Settling(given, options).Settle();
}
