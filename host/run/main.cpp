// The stand-in handset: see Handset.h for a run and CommandLine.cpp for the options.
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>

#include "CommandLine.h"
#include "Handset.h"
#include "Interruption.h"
#include "OutputCheck.h"
#include "Window.h"

namespace {

bool DisplayNamed()
{
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY"}) {
        const char* value = std::getenv(name);
        if (value != nullptr && *value != '\0') {
            return true;
        }
    }
    return false;
}

// What went to standard output (--stats, --info, --list-skins, --cycle-report, --help)
// may be lost on a full disk or a closed pipe: then the run fails, and says so on stderr.
int WithStandardOutput(int status)
{
    errno = 0;
    const bool flushed = std::fflush(stdout) == 0;
    const int reason = errno;
    if (flushed && std::ferror(stdout) == 0) {
        return status;
    }
    std::fprintf(stderr, "handset: the standard output was not written whole%s%s\n", reason != 0 ? ": " : "",
                 reason != 0 ? std::strerror(reason) : "");
    return status == 0 ? 1 : status;
}

int Run(int argc, char** argv)
{
    HandsetOptions options;
    CommandLineOutcome outcome = ParseCommandLine(argc, argv, &options);
    if (!outcome.run) {
        return outcome.exitCode;
    }
    if (options.probeWindow) {
        std::string why;
        if (!Window::Available(&why)) {
            std::fprintf(stderr, "handset: no window: %s\n", why.c_str());
            return 1;
        }
        return 0;
    }
    std::string problem;
    if (!OutputCheck::Passes(&options, &problem)) {
        std::fprintf(stderr, "handset: %s\n", problem.c_str());
        return 2;
    }
    bool windowed = false;
    if (options.display != DisplayChoice::Headless) {
        std::string why;
        windowed = Window::Available(&why);
        if (!windowed && options.display == DisplayChoice::Window) {
            std::fprintf(stderr, "handset: --window: %s\n", why.c_str());
            return 2;
        }
        if (!windowed && Window::Built() && DisplayNamed()) {
            std::fprintf(stderr, "handset: no window (%s); running headless\n", why.c_str());
        }
    }
    ChooseDisplay(&options, windowed);
    try {
        Handset handset(std::move(options));
        return handset.Run();
    } catch (const std::exception& error) {
        std::fprintf(stderr, "handset: %s\n", error.what());
        return 1;
    }
}

}  // namespace

int main(int argc, char** argv)
{
    // First: SDL takes these signals only when nobody has.
    Interruption::Install();
    // A message lost on a closed standard error (`2>&1 | head -1`) must not end the run
    // part-way, with its temporary files left: the write fails instead, and the run goes on.
    std::signal(SIGPIPE, SIG_IGN);
    return WithStandardOutput(Run(argc, argv));
}
