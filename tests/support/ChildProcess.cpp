/*
 * Starts a program with a chosen environment, folder and standard streams, then collects its
 * output and the way it ended. The constructor forks and execs, with the streams going to files,
 * to the caller's descriptors or to a pseudo-terminal. Wait drains the terminal, reaps the child
 * and gathers the text, while Running polls without blocking. They share pid, which is positive
 * only while there is a child still to be reaped, so signals and waits all test it first.
 * RunProcess and RunTool wrap a start and an unlimited wait in one call.
 */
#include "ChildProcess.h"

#include <errno.h>
#include <fcntl.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <thread>

#include "ReadWholeFile.h"

extern char** environ;

namespace test_support {

namespace {

// This process's environment with the changes made, as KEY=VALUE entries.
std::vector<std::string> ChildEnvironment(const Environment& changes)
{
    std::vector<std::string> entries;
    for (char** entry = environ; *entry != nullptr; ++entry) {
        entries.emplace_back(*entry);
    }
    // Old entries go before the new one is added, so a key appears once even if it was inherited
    // twice. The "=" in the prefix keeps a change to PATH from touching PATHEXT. A change without
    // a value only removes.
    for (const auto& [key, value] : changes) {
        const std::string prefix = key + "=";
        for (auto it = entries.begin(); it != entries.end();) {
            it = it->compare(0, prefix.size(), prefix) == 0 ? entries.erase(it) : it + 1;
        }
        if (value) {
            entries.push_back(prefix + *value);
        }
    }
    return entries;
}

std::optional<std::string> ValueIn(const std::vector<std::string>& entries, const std::string& key)
{
    const std::string prefix = key + "=";
    for (const std::string& entry : entries) {
        if (entry.compare(0, prefix.size(), prefix) == 0) {
            return entry.substr(prefix.size());
        }
    }
    return std::nullopt;
}

// A name without a slash, found in the folders of this PATH; the name itself otherwise.
std::string FindProgram(const std::string& name, const std::string& path)
{
    if (name.find('/') != std::string::npos) {
        return name;
    }
    // An empty folder in PATH means the current one. With "/bin:" the colon is at 4, so start
    // becomes 5, equal to the size; the <= lets that last empty folder be tried as "./name".
    size_t start = 0;
    while (start <= path.size()) {
        size_t colon = path.find(':', start);
        std::string folder = path.substr(start, colon == std::string::npos ? std::string::npos : colon - start);
        std::string candidate = (folder.empty() ? "." : folder) + "/" + name;
        if (access(candidate.c_str(), X_OK) == 0) {
            return candidate;
        }
        if (colon == std::string::npos) {
            break;
        }
        start = colon + 1;
    }
    return name;
}

// The pointers lead into the strings' own buffers, so the vector must outlive them and stay
// unchanged until execve. The closing null is how execve finds the end of the list.
std::vector<char*> Pointers(std::vector<std::string>& strings)
{
    std::vector<char*> pointers;
    for (std::string& text : strings) {
        pointers.push_back(text.data());
    }
    pointers.push_back(nullptr);
    return pointers;
}

// Uses write directly, so the forked child never touches the stdio buffers it copied from the
// parent.
void Say(const std::string& text)
{
    ssize_t ignored = write(STDERR_FILENO, text.data(), text.size());
    (void)ignored;
}

}  // namespace

ChildProcess::ChildProcess(const ProcessStart& start)
{
    if (start.args.empty()) {
        result.err = "no program to run";
        return;
    }
    // Everything the child needs is made here: between fork and exec it only moves
    // descriptors around.
    std::vector<std::string> environment = ChildEnvironment(start.environment);
    std::vector<std::string> args = start.args;
    const std::string program = FindProgram(args[0], ValueIn(environment, "PATH").value_or(""));
    const std::string cannotRun = "cannot run " + program + "\n";
    std::vector<char*> argv = Pointers(args);
    std::vector<char*> envp = Pointers(environment);

    int in = open("/dev/null", O_RDONLY | O_CLOEXEC);
    int out = -1;
    int err = -1;
    int terminalSide = -1;
    if (start.terminal) {
        struct winsize size {};
        size.ws_col = start.terminalColumns;
        // Zero columns leave the size at 0 by 0, which is how a terminal reports that its size is
        // unknown.
        size.ws_row = start.terminalColumns == 0 ? 0 : 24;
        if (openpty(&terminal, &terminalSide, nullptr, nullptr, &size) != 0) {
            terminal = -1;
        } else {
            fcntl(terminal, F_SETFD, FD_CLOEXEC);
            fcntl(terminalSide, F_SETFD, FD_CLOEXEC);
        }
    } else {
        out = start.outDescriptor >= 0 ? start.outDescriptor
                                       : open(outputs.File("stdout").c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        err = start.errDescriptor >= 0 ? start.errDescriptor
                                       : open(outputs.File("stderr").c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    }
    const bool ready = start.terminal ? terminal >= 0 : in >= 0 && out >= 0 && err >= 0;
    if (ready) {
        pid = fork();
    } else {
        result.err = "cannot prepare the standard streams of " + program;
    }
    if (pid == 0) {
        if (start.terminal) {
            // Only a session leader without a controlling terminal can take one, so setsid must
            // precede TIOCSCTTY.
            setsid();
            ioctl(terminalSide, TIOCSCTTY, 0);
            in = out = err = terminalSide;
        }
        // The copies made by dup2 lack the close-on-exec flag, so they survive execve while the
        // originals close.
        if (dup2(in, STDIN_FILENO) < 0 || dup2(out, STDOUT_FILENO) < 0 || dup2(err, STDERR_FILENO) < 0) {
            _exit(127);
        }
        // dup2 of 3 onto itself would change nothing and leave a close-on-exec flag set, so the
        // flag is cleared by hand.
        if (start.descriptor3 == 3) {
            fcntl(3, F_SETFD, 0);
        } else if (start.descriptor3 >= 0 && dup2(start.descriptor3, 3) < 0) {
            _exit(127);
        }
        if (!start.folder.empty() && chdir(start.folder.c_str()) != 0) {
            Say("cannot enter " + start.folder + "\n");
            _exit(127);
        }
        // A pending alarm survives execve, so it limits the program itself; 0 sets none.
        alarm(start.alarmSeconds);
        execve(program.c_str(), argv.data(), envp.data());
        Say(cannotRun);
        _exit(127);
    }
    // The test's own descriptors stay the test's.
    if (out == start.outDescriptor) {
        out = -1;
    }
    if (err == start.errDescriptor) {
        err = -1;
    }
    // The parent must let go of terminalSide here: while it held that side open, ReadTerminal
    // would never see the end.
    for (int descriptor : {in, out, err, terminalSide}) {
        if (descriptor >= 0) {
            close(descriptor);
        }
    }
    if (pid < 0) {
        result.err = std::string("cannot start ") + program + ": " + std::strerror(errno);
    }
}

ChildProcess::~ChildProcess()
{
    if (pid > 0) {
        kill(pid, SIGKILL);
        Wait();
    }
    if (terminal >= 0) {
        close(terminal);
    }
}

void ChildProcess::Reap(int status)
{
    // Once reaped, the number may be reused, so it is forgotten before anything else can signal
    // it.
    pid = -1;
    if (WIFEXITED(status)) {
        result.exitCode = WEXITSTATUS(status);
    } else if (WIFSIGNALED(status)) {
        result.signal = WTERMSIG(status);
    }
}

bool ChildProcess::Running()
{
    int status = 0;
    if (pid > 0) {
        pid_t waited = waitpid(pid, &status, WNOHANG);
        if (waited == pid) {
            Reap(status);
        } else if (waited < 0 && errno != EINTR) {
            // There is no such child left to wait for; forgetting it ends the loops, with no exit
            // code or signal recorded.
            pid = -1;
        }
    }
    return pid > 0;
}

void ChildProcess::Signal(int signal)
{
    // Not once it is reaped: its number may belong to another process by now.
    if (pid > 0) {
        kill(pid, signal);
    }
}

std::string ChildProcess::Out() const { return terminal >= 0 ? shown : ReadWholeFile(outputs.File("stdout")); }

// On a terminal both streams arrive mixed in shown, so there is no separate error text.
std::string ChildProcess::Err() const { return terminal >= 0 ? std::string() : ReadWholeFile(outputs.File("stderr")); }

// Until every holder of the terminal's other side has gone (EIO): a child that keeps
// writing to a terminal nobody reads would stop.
void ChildProcess::ReadTerminal()
{
    char buffer[4096];
    for (;;) {
        ssize_t got = read(terminal, buffer, sizeof buffer);
        if (got > 0) {
            shown.append(buffer, static_cast<size_t>(got));
        } else if (got == 0 || errno != EINTR) {
            return;
        }
    }
}

ProcessResult ChildProcess::Wait(std::optional<std::chrono::milliseconds> patience)
{
    // Reading comes before waiting, since a child blocked on a full terminal would never exit.
    if (terminal >= 0 && pid > 0) {
        ReadTerminal();
    }
    int status = 0;
    if (patience) {
        auto until = std::chrono::steady_clock::now() + *patience;
        while (Running() && std::chrono::steady_clock::now() < until) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        // Running reaps a finished child and clears pid, so a pid still set here means the last
        // poll found it alive. The loop below then reaps the killed child.
        if (pid > 0) {
            kill(pid, SIGKILL);
            result.outlived = true;
        }
    }
    while (pid > 0) {
        pid_t waited = waitpid(pid, &status, 0);
        if (waited == pid) {
            Reap(status);
        } else if (waited < 0 && errno != EINTR) {
            pid = -1;
        }
    }
    result.out = Out();
    result.err = Err();
    return result;
}

ProcessResult RunProcess(const ProcessStart& start)
{
    ChildProcess child(start);
    return child.Wait();
}

ProcessResult RunTool(const std::vector<std::string>& args, const Environment& environment)
{
    ProcessStart start;
    start.args = args;
    start.environment = environment;
    return RunProcess(start);
}

bool ToolOnPath(const std::string& name)
{
    const char* path = std::getenv("PATH");
    // FindProgram returns the bare name when nothing matches, so any difference means a hit. A
    // name containing a slash comes back unchanged and gives false.
    return FindProgram(name, path != nullptr ? path : "") != name;
}

}  // namespace test_support
