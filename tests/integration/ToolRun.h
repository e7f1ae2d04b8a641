// Shared by the integration tests that use other programs (ffprobe, Xvfb, xdotool,
// ImageMagick's import): run one directly, without a shell, and collect what it prints.
#ifndef DEMO3D_TESTS_INTEGRATION_TOOL_RUN_H
#define DEMO3D_TESTS_INTEGRATION_TOOL_RUN_H

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "HandsetRun.h"

namespace handset_test {

struct ToolResult {
    int exitCode = -1;  // -1: did not exit normally, or could not be started
    std::string out;
    std::string err;
};

// Whether a program of this name is on PATH.
inline bool ToolOnPath(const std::string& name)
{
    const char* path = std::getenv("PATH");
    std::string folders = path != nullptr ? path : "";
    size_t start = 0;
    while (start <= folders.size()) {
        size_t colon = folders.find(':', start);
        std::string folder = folders.substr(start, colon == std::string::npos ? std::string::npos : colon - start);
        if (!folder.empty() && access((folder + "/" + name).c_str(), X_OK) == 0) {
            return true;
        }
        if (colon == std::string::npos) {
            break;
        }
        start = colon + 1;
    }
    return false;
}

// Runs args[0] (found on PATH) with the environment changed as given.
inline ToolResult RunTool(const std::vector<std::string>& args, const Environment& environment = {})
{
    ToolResult result;
    TempFolder outputs;
    std::string outPath = outputs.File("stdout");
    std::string errPath = outputs.File("stderr");
    pid_t child = fork();
    if (child == 0) {
        int in = open("/dev/null", O_RDONLY);
        int out = open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        int err = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (in < 0 || out < 0 || err < 0 || dup2(in, 0) < 0 || dup2(out, 1) < 0 || dup2(err, 2) < 0) {
            _exit(127);
        }
        std::vector<std::string> copies(args);
        std::vector<char*> argv;
        for (std::string& arg : copies) {
            argv.push_back(arg.data());
        }
        argv.push_back(nullptr);
        for (const auto& change : environment) {
            if (change.second) {
                setenv(change.first.c_str(), change.second->c_str(), 1);
            } else {
                unsetenv(change.first.c_str());
            }
        }
        alarm(kHandsetTimeoutSeconds);
        execvp(argv[0], argv.data());
        _exit(127);
    }
    if (child < 0) {
        return result;
    }
    int status = 0;
    while (waitpid(child, &status, 0) < 0) {
    }
    if (WIFEXITED(status)) {
        result.exitCode = WEXITSTATUS(status);
    }
    result.out = ReadWholeFile(outPath);
    result.err = ReadWholeFile(errPath);
    return result;
}

}  // namespace handset_test

#endif
