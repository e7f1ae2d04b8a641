/*
 * Runs a yes-or-no check in a forked child and reads the answer through a pipe, so that a check
 * that hangs can be ended from outside. The child writes one digit followed by its reason, then
 * exits. The parent gathers bytes until end of file, which marks the answer as complete, or until
 * the deadline, and reaps the child either way.
 */
#include "DisplayProbe.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>

#include "AbruptEnd.h"

namespace {

void WriteAll(int fd, const std::string& text)
{
    size_t done = 0;
    while (done < text.size()) {
        // A write may take only part of the text, hence the loop; on an error the rest is dropped.
        ssize_t wrote = write(fd, text.data() + done, text.size() - done);
        if (wrote < 0 && errno == EINTR) {
            continue;
        }
        if (wrote <= 0) {
            return;
        }
        done += static_cast<size_t>(wrote);
    }
}

void Reap(pid_t child)
{
    while (waitpid(child, nullptr, 0) < 0 && errno == EINTR) {
    }
}

}  // namespace

bool DisplayProbe::Ask(bool (*check)(std::string* why), const std::string& displays, std::string* why)
{
    int ends[2];
    if (pipe2(ends, O_CLOEXEC) != 0) {
        *why = std::string("cannot ask the display: no pipe: ") + std::strerror(errno);
        return false;
    }
    pid_t child = fork();
    if (child < 0) {
        *why = std::string("cannot ask the display: ") + std::strerror(errno);
        close(ends[0]);
        close(ends[1]);
        return false;
    }
    if (child == 0) {
        // The handset's own handlers would clean up the parent's files; here a signal
        // just ends the question.
        for (int signal : {SIGINT, SIGTERM, SIGHUP}) {
            ::signal(signal, SIG_DFL);
        }
        close(ends[0]);
        std::string answer;
        const bool yes = check(&answer);
        WriteAll(ends[1], (yes ? "1" : "0") + answer);
        _exit(0);  // no exit handlers: they are the parent's
    }
    // While the parent held its own copy of the write end, read would not report end of file after
    // the child's exit.
    close(ends[1]);
    const int slot = AbruptEnd::KeepChild(child);
    std::string answer;
    bool complete = false;
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(kPatienceMs);
    for (;;) {
        // Reckoned anew each turn against one fixed deadline, so interruptions and answers
        // arriving in pieces do not lengthen the wait.
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            break;
        }
        struct pollfd wanted = {ends[0], POLLIN, 0};
        int ready = poll(&wanted, 1, static_cast<int>(left.count()));
        if (ready < 0 && errno == EINTR) {
            continue;
        }
        if (ready <= 0) {
            break;
        }
        char buffer[512];
        ssize_t got = read(ends[0], buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got <= 0) {
            complete = true;  // the child has said all and ended
            break;
        }
        answer.append(buffer, static_cast<size_t>(got));
    }
    close(ends[0]);
    if (!complete) {
        // Reap waits without a limit, so a child that is still stuck has to be killed first.
        kill(child, SIGKILL);
    }
    Reap(child);
    AbruptEnd::ForgetChild(slot);
    // An empty answer means the child ended before writing its digit; past this test answer[0]
    // exists. "0no screen" then returns false with "no screen" as the reason.
    if (!complete || answer.empty()) {
        *why = complete ? "the display check ended without an answer"
                        : displays + " took the connection but did not answer within " +
                              std::to_string(kPatienceMs / 1000) + " s";
        return false;
    }
    *why = answer.substr(1);
    return answer[0] == '1';
}
