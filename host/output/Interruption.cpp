#include "Interruption.h"

#include <signal.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cstring>

#include "AbruptEnd.h"

namespace {

std::atomic<int> firstSignal{0};
std::atomic<bool> loopTakes{false};
std::atomic<bool> taken{false};
// On a terminal a message first clears the line it lands on (a progress line, "^C").
std::atomic<bool> errorIsTerminal{false};
// Fires kPatienceMs after a first signal the loop has not taken.
timer_t patience;
bool patienceMade = false;

static_assert(std::atomic<int>::is_always_lock_free, "the signal handler needs a lock-free flag");
static_assert(std::atomic<bool>::is_always_lock_free, "the signal handler needs a lock-free flag");

void Say(const char* text) { (void)!write(STDERR_FILENO, text, std::strlen(text)); }

const char* NameOf(int signal)
{
    switch (signal) {
    case SIGINT:
        return "SIGINT";
    case SIGTERM:
        return "SIGTERM";
    case SIGHUP:
        return "SIGHUP";
    default:
        return "a signal";
    }
}

// "handset: " + what, on a line of its own, then the abrupt end's cleaning up.
[[noreturn]] void EndAtOnce(int code, const char* name, const char* what)
{
    if (errorIsTerminal.load()) {
        Say("\r\033[K");
    }
    Say("handset: ");
    Say(name);
    Say(what);
    AbruptEnd::CleanUp();
    _exit(code);
}

void Handle(int signal)
{
    int none = 0;
    if (!firstSignal.compare_exchange_strong(none, signal)) {
        EndAtOnce(128 + signal, "", "interrupted again; ending at once\n");
    }
    if (!loopTakes.load()) {
        EndAtOnce(128 + signal, NameOf(signal), ": ending at once\n");
    }
    if (patienceMade) {
        struct itimerspec when;
        std::memset(&when, 0, sizeof when);
        when.it_value.tv_sec = Interruption::kPatienceMs / 1000;
        when.it_value.tv_nsec = (Interruption::kPatienceMs % 1000) * 1000000L;
        timer_settime(patience, 0, &when, nullptr);
    }
    // Otherwise the loop sees it after the current batch.
}

void PatienceOver(int)
{
    const int signal = firstSignal.load();
    if (!taken.load() && signal != 0) {
        EndAtOnce(128 + signal, NameOf(signal), ": the run did not come to the end of its batch; ending at once\n");
    }
}

}  // namespace

void Interruption::Install()
{
    errorIsTerminal.store(isatty(STDERR_FILENO) == 1);
    struct sigaction action;
    std::memset(&action, 0, sizeof action);
    action.sa_handler = Handle;
    sigemptyset(&action.sa_mask);
    // A signal must not come into its own handler halfway; the second waits for the first.
    for (int signal : {SIGINT, SIGTERM, SIGHUP}) {
        sigaddset(&action.sa_mask, signal);
    }
    // Slow calls (a write to ffmpeg, a wait) go on: the loop looks at the flag itself.
    action.sa_flags = SA_RESTART;
    for (int signal : {SIGINT, SIGTERM, SIGHUP}) {
        sigaction(signal, &action, nullptr);
    }
    // The timer's signal is one of the real-time ones, which nothing else here uses (not
    // SIGALRM, which a caller's alarm may have pending across exec).
    const int timerSignal = SIGRTMIN + 2;
    struct sigaction over;
    std::memset(&over, 0, sizeof over);
    over.sa_handler = PatienceOver;
    sigemptyset(&over.sa_mask);
    over.sa_flags = SA_RESTART;
    sigaction(timerSignal, &over, nullptr);
    struct sigevent event;
    std::memset(&event, 0, sizeof event);
    event.sigev_notify = SIGEV_SIGNAL;
    event.sigev_signo = timerSignal;
    patienceMade = timer_create(CLOCK_MONOTONIC, &event, &patience) == 0;
}

void Interruption::LoopTakesSignals() { loopTakes.store(true); }

void Interruption::Taken() { taken.store(true); }

bool Interruption::Asked() { return firstSignal.load() != 0; }

int Interruption::Signal() { return firstSignal.load(); }

int Interruption::ExitCode() { return Asked() ? 128 + Signal() : 0; }

std::string Interruption::SignalName() { return Asked() ? NameOf(Signal()) : ""; }
