#include "Interruption.h"

#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cstring>

#include "AbruptEnd.h"

namespace {

std::atomic<int> firstSignal{0};
// On a terminal the message first clears the line it lands on (a progress line, "^C").
std::atomic<bool> errorIsTerminal{false};

static_assert(std::atomic<int>::is_always_lock_free, "the signal handler needs a lock-free flag");

void Say(const char* text) { (void)!write(STDERR_FILENO, text, std::strlen(text)); }

void Handle(int signal)
{
    int none = 0;
    if (firstSignal.compare_exchange_strong(none, signal)) {
        return;  // the loop sees it after the current batch
    }
    if (errorIsTerminal.load()) {
        Say("\r\033[K");
    }
    Say("handset: interrupted again; ending at once\n");
    AbruptEnd::CleanUp();
    _exit(128 + signal);
}

}  // namespace

void Interruption::Install()
{
    errorIsTerminal.store(isatty(STDERR_FILENO) == 1);
    struct sigaction action;
    std::memset(&action, 0, sizeof action);
    action.sa_handler = Handle;
    sigemptyset(&action.sa_mask);
    // Slow calls (a write to ffmpeg, a wait) go on: the loop looks at the flag itself.
    action.sa_flags = SA_RESTART;
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
}

bool Interruption::Asked() { return firstSignal.load() != 0; }

int Interruption::Signal() { return firstSignal.load(); }

int Interruption::ExitCode() { return Asked() ? 128 + Signal() : 0; }

std::string Interruption::SignalName()
{
    switch (Signal()) {
    case SIGINT:
        return "SIGINT";
    case SIGTERM:
        return "SIGTERM";
    default:
        return "signal " + std::to_string(Signal());
    }
}
