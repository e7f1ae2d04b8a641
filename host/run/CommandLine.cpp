/*
 * Turns the command line into HandsetOptions. ParseCommandLine declares the options, lets
 * SplitEqualsSigns settle the words CLI11 would misread, has CLI11 fill GivenArguments and some
 * switches of HandsetOptions, notes which options were really given and passes both on to
 * SettleOptions. ChooseDisplay fills in the defaults that depend on whether there is a window, so
 * it needs the sizeGiven, clockGiven and framesGiven marks to be set already.
 */
#include "CommandLine.h"
#include "Controls.h"
#include "MesaTuning.h"
#include "OptionSettling.h"
#include "SkinCatalog.h"
#include "SkinComposer.h"
#include "TextWrap.h"
#include "Window.h"

#include <CLI/CLI.hpp>
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <system_error>
#include <unistd.h>

#include "MessageText.h"

namespace {

// CLI11 keeps references to the members of given and options bound here and writes to them while
// parsing, so both must live until the parse is over. The column for the names is 30 wide on an
// 80-column terminal (two fifths would be 32) and 20 wide on one of 50.
void DeclareOptions(CLI::App& app, GivenArguments* given, HandsetOptions* options, size_t columns)
{
    // Descriptions start after the option's name, or under it when the name is longer.
    app.get_formatter()->column_width(std::min<size_t>(30, columns * 2 / 5));
    // A repeated option takes its last value, so a script can override what it was given.
    app.option_defaults()->multi_option_policy(CLI::MultiOptionPolicy::TakeLast);
    // Words that CLI11 cannot place do not make it throw; they are collected, and ParseCommandLine
    // words the complaint about them itself.
    app.allow_extras();
    // Looking up given->values[name] creates the entry before anything is parsed. The keys of
    // values are therefore the list of options that take a value, which TakesValue relies on, and
    // an entry says nothing about whether the option was given.
    auto value = [&app, given](const char* name, const char* type, const std::string& help) {
        app.add_option(name, given->values[name], help)->type_name(type);
    };

    app.add_option("MODULE", given->module,
                   "the applet module (default: applet/demo3d.so beside the program); a bare name is a file in the "
                   "current folder, never looked up on the library search path")
        ->type_name("FILE");
    // No validator is attached to these options: the limits and defaults in the help are only
    // words here, and editing them changes no check.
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
    // Switches bound to options are written during the parse, before SettleOptions is called, so
    // settling must not reset them.
    app.add_flag("--probe-window", options->probeWindow,
                 "run nothing; exit 0 when a window can be opened here, 1 when not (why on stderr); only a display "
                 "that SDL opens with its x11 or wayland driver counts");
    // The first literal is made a std::string because two character pointers cannot be joined with
    // +.
    value("--skin", "NAME|PATH",
          std::string("NAME or PATH (a folder with a /): the handset drawn around the screen, in the window and, when "
                      "given, in --shots and --record (the contact sheet stays the bare screens); none: the bare screen (default: ") +
              SkinCatalog::kDefault + " in a window, none headless)");
    app.add_flag("--list-skins", given->listSkins, "list the skins beside the program and exit");
    // The limit comes from Window's constant, so the help follows when it changes.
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
          "write one PNG with a frame of each scene and of a camera flight, each labelled with its scene and frame "
          "(headless, virtual clock, at least one playlist cycle)");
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
                 "after every playlist cycle, print the live platform blocks, their bytes and the heap's peak, the live "
                 "objects and the resident memory");
    value("--fail-alloc", "N", "make the N-th platform allocation fail, 1 or more");
    // Built from FailureInjection's own names, so a service added there shows up in the help
    // without a change here.
    std::string services;
    for (const std::string& name : FailureInjection::RefusalNames()) {
        services += (services.empty() ? "" : ", ") + name;
    }
    // Each --refuse takes exactly one word; otherwise a MODULE after it could be swallowed as
    // another service. TakeAll replaces the take-last default set above, so two --refuse options
    // refuse both services.
    app.add_option("--refuse", given->refusals, "refuse a platform service (repeatable): " + services)
        ->type_name("SERVICE")
        ->allow_extra_args(false)
        ->multi_option_policy(CLI::MultiOptionPolicy::TakeAll);

    // One line a paragraph: --help wraps them to the terminal.
    app.footer("\nEvery output is checked before the module is loaded: its folder must take new files, no output goes "
               "into the module's folder, and none may be a file the run reads (the module, the --keys @FILE "
               "script, a skin's files, the handset program and its libraries) or another output. "
               "Each file is written under a temporary name beside it and renamed when complete.\nThe first Ctrl-C, "
               "SIGTERM or SIGHUP ends the run after the current batch with what is queued written (exit 130, 143 "
               "or 129); a second, or one before the frame loop or 3 s stuck in a batch, ends it at once.\n\n" +
               Controls::HelpText(columns) + (Window::Built() ? "" : "No window: this handset was built without SDL2.\n"));
}

// --refuse is named apart because it is declared straight into refusals and so has no entry in
// values.
bool TakesValue(const GivenArguments& given, const std::string& name)
{
    return given.values.count(name) > 0 || name == "--refuse";
}

// Only the part before an equals sign is looked up, so "--size=1x1" counts as an option. The dash
// is tested first because the lookup also finds the positional by its name: a value spelled MODULE
// must stay a value. A word such as -5 names no declared option and can be a value too.
bool IsOption(const CLI::App& app, const std::string& word)
{
    return word.compare(0, 1, "-") == 0 && app.get_option_no_throw(word.substr(0, word.find('='))) != nullptr;
}

// What CLI11 would get wrong, settled before it sees the words: `--name=` is the empty
// value, never the next word; `--name --other` is a missing value, not a value
// "--other" (`--name=--other` is that value); a switch takes no value. Words after a
// bare "--" are positional and stay as they are.
bool SplitEqualsSigns(const CLI::App& app, const GivenArguments& given, int argc, const char* const* argv,
                      std::vector<std::string>* words, std::string* problem)
{
    // Set by a bare "--" and not cleared again, so the words after it are copied untouched.
    bool positional = false;
    for (int i = 0; i < argc; ++i) {
        std::string word = argv[i];
        size_t equals = word.find('=');
        // "--size --frames 3" stops here instead of taking "--frames" as the size. When the option
        // is the last word there is nothing to look at, and CLI11 reports the missing value. Word
        // 0 is the program's name and is not examined.
        if (!positional && i > 0 && TakesValue(given, word) && i + 1 < argc && IsOption(app, argv[i + 1])) {
            *problem = word + " needs a value, and " + MessageText::Quoted(argv[i + 1]) + " is an option (" + word +
                       "=VALUE takes any value)";
            return false;
        }
        // Passed on as they are: the program's name, positional words, words without an equals
        // sign and those that do not start with two dashes, such as a module called a=b.so.
        if (i == 0 || positional || word.compare(0, 2, "--") != 0 || equals == std::string::npos) {
            positional = positional || (i > 0 && word == "--");
            words->push_back(word);
            continue;
        }
        std::string name = word.substr(0, equals);
        if (TakesValue(given, name)) {
            // The split is at the first equals sign: "--save-keys=a=b" gives "--save-keys" and
            // "a=b", and "--seed=" gives "--seed" and an empty word.
            words->push_back(name);
            words->push_back(word.substr(equals + 1));
        } else if (app.get_option_no_throw(name) != nullptr) {
            *problem = name + " is a switch and takes no value (" + MessageText::Quoted(word.substr(equals + 1)) +
                       " given)";
            return false;
        } else {
            // An unknown name is not split, so that the complaint about it can quote the word as
            // it was typed.
            words->push_back(word);
        }
    }
    return true;
}

// The option a CLI11 complaint begins with ("--frames: 1 required TEXT missing").
std::string OptionNamed(const std::string& complaint)
{
    // Empty when the complaint starts with anything but an option's long name, which sends
    // ParseCommandLine to its general message.
    size_t colon = complaint.find(':');
    return complaint.compare(0, 2, "--") == 0 && colon != std::string::npos ? complaint.substr(0, colon) : "";
}


}  // namespace

// Settles a run's options or reports why it cannot, by way of the returned outcome. GivenArguments
// ends with this call, so nothing in options may point into it.
CommandLineOutcome ParseCommandLine(int argc, const char* const* argv, HandsetOptions* options)
{
    CLI::App app{"The stand-in handset: loads an applet module and plays its platform on Mesa, in a window when "
                 "a display can be opened and SDL2 was there at build time, headless otherwise.",
                 "handset"};
    GivenArguments given;
    // The help is wrapped to the terminal it is shown on; a file or pipe gets the usual width.
    const size_t shown = TextWrap::TerminalColumns(STDOUT_FILENO);
    // The 0 of a pipe or file has to become a real width here, because DeclareOptions computes the
    // name column from it and would get a column of no width.
    const size_t columns = shown != 0 ? shown : TextWrap::kUsualColumns;
    DeclareOptions(app, &given, options, columns);

    std::vector<std::string> words;
    std::string problem;
    // Has to come after DeclareOptions, since it tells options, switches and unknown names apart
    // by what is declared in app and given.
    if (!SplitEqualsSigns(app, given, argc, argv, &words, &problem)) {
        return UsageError(problem);
    }
    // These point into the strings of words, so words must not change until the parse is done.
    std::vector<const char*> pointers;
    for (const std::string& word : words) {
        pointers.push_back(word.c_str());
    }
    // CLI11 reports by exception, and its call for help is itself a kind of ParseError; the help
    // handler must stand first or --help would end as a usage error.
    try {
        app.parse(static_cast<int>(pointers.size()), pointers.data());
    } catch (const CLI::CallForHelp&) {
        std::fputs(TextWrap::Wrapped(app.help(), columns).c_str(), stdout);
        return {false, 0};
    } catch (const CLI::ParseError& error) {
        std::string option = OptionNamed(error.what());
        // With --frames as the last word, the complaint "--frames: 1 required TEXT missing"
        // becomes "--frames needs a value". Complaints that name no option with a value keep
        // CLI11's text.
        if (!option.empty() && TakesValue(given, option)) {
            return UsageError(option + " needs a value");
        }
        return UsageError(std::string("cannot read the command line: ") + error.what());
    }
    // What is left is either an option nobody declared or a second positional word, and the first
    // one is enough to refuse the run.
    std::vector<std::string> extra = app.remaining();
    if (!extra.empty()) {
        const std::string& first = extra.front();
        // A lone "-" is treated as a module name and not as an option, hence the test of the size.
        return UsageError(first.compare(0, 1, "-") == 0 && first.size() > 1
                              ? "unknown option " + MessageText::Quoted(first)
                              : "one MODULE only, and " + MessageText::Quoted(first) + " is one more");
    }
    // values has an entry for each declared option, given or not, so the parser is asked instead.
    // This tells "--skin=", given and empty, from no --skin at all, which look the same in values.
    for (const auto& [name, value] : given.values) {
        if (app.count(name) > 0) {
            given.present.insert(name);
        }
    }
    // The module is a member of its own and not in values, so the loop above does not reach it.
    if (app.count("MODULE") > 0) {
        given.present.insert("MODULE");
    }
    return SettleOptions(given, options);
}

// Headless runs keep their options as they are, apart from the windowed mark. For a window, each
// default is applied only where the matching option was not given.
void ChooseDisplay(HandsetOptions* options, bool windowed)
{
    options->windowed = windowed;
    if (!windowed) {
        return;
    }
    if (options->skinArgument.empty()) {
        Skin skin;
        std::string problem;
        // Neither failure here stops the run: it is said on stderr and the window goes on without
        // the default skin. A skin the person named does not come this way, as skinArgument is
        // then not empty.
        if (!LoadSkin(SkinCatalog::kDefault, &skin, &problem)) {
            std::fprintf(stderr, "handset: the default skin: %s; the window shows the bare screen\n", problem.c_str());
        } else if (options->sizeGiven && !SkinComposer::Fits(skin, options->width, options->height, &problem)) {
            std::fprintf(stderr, "handset: --size %s; the window shows the bare screen (--skin none says so quietly)\n",
                         problem.c_str());
        } else {
            // Without --size the bitmap takes the skin's screen size, so the fit needs testing
            // only when a size was given. The sizes are read before the skin is moved into
            // options.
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
    // The largest count stands for no limit: no run presents that many frames, so a window stays
    // until it is stopped.
    if (!options->framesGiven) {
        options->frames = UINT64_MAX;
    }
}

// The last character alone decides, without a look at the disk: "out/" is a folder for single
// frames, "out" and "out.mp4" are files.
bool RecordsFrames(const std::string& record) { return !record.empty() && record.back() == '/'; }

// Works on the text of the path and the current folder, so the module need not exist and symbolic
// links are not followed: "/a/b/../demo3d.so" gives "/a".
std::string ModuleFolder(const std::string& modulePath)
{
    std::error_code error;
    std::filesystem::path absolute = std::filesystem::absolute(modulePath, error);
    // Making the path absolute can fail, for example when the current folder is gone; the path as
    // typed is used then.
    if (error) {
        absolute = modulePath;
    }
    // "./demo3d.so" is the folder itself, not "FOLDER/.".
    std::filesystem::path folder = absolute.lexically_normal().parent_path();
    // A bare file name that could not be made absolute has no parent, and its folder is the
    // current one.
    return folder.empty() ? "." : folder.string();
}
