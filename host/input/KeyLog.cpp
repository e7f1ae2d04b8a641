#include "KeyLog.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

KeyLog::KeyLog(std::string path_) : path(std::move(path_)) {}

bool KeyLog::Open()
{
    file.open(path, std::ios::out | std::ios::trunc);
    if (!file) {
        std::fprintf(stderr, "handset: cannot write the key log %s: %s\n", path.c_str(), std::strerror(errno));
        failed = true;
        return false;
    }
    return true;
}

void KeyLog::Note(const KeyScript::Step& step)
{
    if (failed || !file.is_open()) {
        return;
    }
    // Entries are separated by commas; the line break is only for the reader.
    file << (steps == 0 ? "" : ",\n") << KeyScript::Format(step);
    file.flush();
    ++steps;
    if (!file) {
        std::fprintf(stderr, "handset: cannot write the key log %s\n", path.c_str());
        failed = true;
    }
}

void KeyLog::Close(uint64_t lastFrame)
{
    if (!file.is_open()) {
        return;
    }
    file << (steps == 0 ? "" : "\n");
    file.close();
    if (!file && !failed) {
        std::fprintf(stderr, "handset: cannot write the key log %s\n", path.c_str());
        failed = true;
        return;
    }
    if (!failed) {
        std::fprintf(stderr, "handset: %llu key step%s written to %s; the run ended after frame %llu\n",
                     static_cast<unsigned long long>(steps), steps == 1 ? "" : "s", path.c_str(),
                     static_cast<unsigned long long>(lastFrame));
    }
}
