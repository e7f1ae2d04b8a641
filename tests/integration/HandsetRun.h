// Runs the real handset on the module as a child process (no shell in between) and
// keeps what it said: its exit status, its standard output and its standard error.
#ifndef DEMO3D_TESTS_HANDSET_RUN_H
#define DEMO3D_TESTS_HANDSET_RUN_H

#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

extern char** environ;

struct HandsetRun {
    int exitCode = -1;  // -1: could not be run, or ended by a signal
    int signal = 0;     // the signal that ended it, if one did
    std::string out;
    std::string err;

    // The value of key=value in the statistics line, or -1 when it is not there.
    long long Stat(const std::string& key) const
    {
        const std::string wanted = key + "=";
        size_t at = out.rfind(wanted);
        if (at == std::string::npos || (at > 0 && out[at - 1] != ' ' && out[at - 1] != '\n')) {
            return -1;
        }
        return std::strtoll(out.c_str() + at + wanted.size(), nullptr, 10);
    }

    // Whatever a sanitizer prints when it finds something.
    bool SanitizerReport() const
    {
        return err.find("Sanitizer") != std::string::npos || err.find("runtime error") != std::string::npos;
    }

    // The handset's own complaints about what the applet left behind.
    bool LeftoversReported() const
    {
        return err.find("live platform block") != std::string::npos ||
               err.find("live interface object") != std::string::npos ||
               err.find("undestroyed") != std::string::npos || err.find("armed after") != std::string::npos ||
               err.find("did not hand out") != std::string::npos;
    }
};

inline std::string ReadWhole(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The handset with the given options after the module's path.
inline HandsetRun RunHandset(const std::vector<std::string>& options)
{
    HandsetRun run;
    std::string folder = testing::TempDir() + "handset-run-XXXXXX";
    if (mkdtemp(folder.data()) == nullptr) {
        return run;
    }
    const std::string outPath = folder + "/out";
    const std::string errPath = folder + "/err";

    std::vector<std::string> words = {DEMO3D_HANDSET, DEMO3D_MODULE};
    words.insert(words.end(), options.begin(), options.end());
    std::vector<char*> argv;
    for (std::string& word : words) {
        argv.push_back(word.data());
    }
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    pid_t child = 0;
    int spawned = posix_spawn(&child, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned == 0) {
        int status = 0;
        if (waitpid(child, &status, 0) == child) {
            if (WIFEXITED(status)) {
                run.exitCode = WEXITSTATUS(status);
            } else if (WIFSIGNALED(status)) {
                run.signal = WTERMSIG(status);
            }
        }
    }
    run.out = ReadWhole(outPath);
    run.err = ReadWhole(errPath);
    unlink(outPath.c_str());
    unlink(errPath.c_str());
    rmdir(folder.c_str());
    return run;
}

// For failure messages: what the handset said.
inline std::string Transcript(const HandsetRun& run)
{
    return "exit " + std::to_string(run.exitCode) + ", signal " + std::to_string(run.signal) + "\nstdout:\n" + run.out +
           "stderr:\n" + run.err.substr(0, 4000);
}

#endif
