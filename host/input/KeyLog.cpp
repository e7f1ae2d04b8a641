/*
 * Writes key steps to a file, separated by commas, while a run goes on. Open has to succeed before
 * Note records anything; Note adds one step at a time, and Close ends the text and commits the
 * file. A failed write abandons the file and makes Note ignore later steps.
 */
#include "KeyLog.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

KeyLog::KeyLog(std::string path_) : path(std::move(path_)), file(path) {}

bool KeyLog::Open()
{
    std::string error;
    if (!file.Open(&error)) {
        std::fprintf(stderr, "handset: cannot write the key log %s: %s\n", path.c_str(), error.c_str());
        failed = true;
        return false;
    }
    return true;
}

void KeyLog::Note(const KeyScript::Step& step)
{
    if (failed || file.Stream() == nullptr) {
        return;
    }
    // Entries are separated by commas; the line break is only for the reader.
    std::string entry = (steps == 0 ? "" : ",\n") + KeyScript::Format(step);
    ++steps;
    // Flushing each step brings a write error to light at that step rather than at Close.
    if (std::fputs(entry.c_str(), file.Stream()) < 0 || std::fflush(file.Stream()) != 0) {
        std::fprintf(stderr, "handset: cannot write the key log %s: %s\n", path.c_str(), std::strerror(errno));
        failed = true;
        file.Abandon();
    }
}

void KeyLog::Close(uint64_t lastFrame)
{
    if (file.Stream() == nullptr) {
        return;
    }
    std::string error;
    // With no steps there is no line to end, so the file stays empty.
    if (steps > 0 && std::fputs("\n", file.Stream()) < 0) {
        error = std::strerror(errno);
    }
    // Commit is not tried once the final line break has failed.
    if (!error.empty() || !file.Commit(&error)) {
        std::fprintf(stderr, "handset: cannot write the key log %s: %s\n", path.c_str(), error.c_str());
        file.Abandon();
        failed = true;
        return;
    }
    std::fprintf(stderr, "handset: %llu key step%s written to %s; the run ended after frame %llu\n",
                 static_cast<unsigned long long>(steps), steps == 1 ? "" : "s", path.c_str(),
                 static_cast<unsigned long long>(lastFrame));
}
