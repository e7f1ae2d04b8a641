/*
 * Fills a hidden temporary file in the target's own folder and renames it over the target once it
 * has been flushed and closed without error. Open creates that file and registers its path with
 * AbruptEnd, the caller writes to the stream, and Commit or Abandon ends the attempt. Path, stream
 * and slot change together: both endings set them back to empty, null and -1, so a later Abandon,
 * such as the destructor's, finds nothing to close or unlink.
 */
#include "WholeFile.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <filesystem>

#include "AbruptEnd.h"

namespace {

constexpr char kSuffix[] = ".tmp";
// The target's name is cut to this in the temporary name, so that it stays a valid name.
constexpr size_t kNameKept = 200;
constexpr int kAttempts = 100;

std::atomic<unsigned> sequence{0};

std::string Folder(const std::string& target)
{
    // A bare name such as "a.png" has no parent path; "." then stands for the working directory.
    std::string folder = std::filesystem::path(target).parent_path().string();
    return folder.empty() ? "." : folder;
}

std::string TemporaryName(const std::string& target)
{
    // For "out/a.png" in process 41 with the count at 0 this gives "out/.a.png.41-0.tmp". The
    // process id separates runs, the count separates files within one.
    std::string name = std::filesystem::path(target).filename().string().substr(0, kNameKept);
    return (std::filesystem::path(Folder(target)) /
            ("." + name + "." + std::to_string(getpid()) + "-" + std::to_string(sequence.fetch_add(1)) + kSuffix))
        .string();
}

}  // namespace

WholeFile::WholeFile(std::string target_) : target(std::move(target_)) {}

WholeFile::~WholeFile() { Abandon(); }

bool WholeFile::Open(std::string* error)
{
    Abandon();
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
        temporary = TemporaryName(target);
        // Kept before it exists: an abrupt end between the two leaves nothing.
        slot = AbruptEnd::KeepFile(temporary.c_str());
        // O_EXCL makes the call fail on an existing file instead of sharing one that another run
        // may be writing.
        int descriptor = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (descriptor >= 0) {
            stream = fdopen(descriptor, "wb");
            if (stream == nullptr) {
                int reason = errno;
                ::close(descriptor);
                Abandon();
                *error = std::strerror(reason);
                return false;
            }
            return true;
        }
        int reason = errno;
        // No file was created here under this name, so it is forgotten before the next attempt,
        // which draws a new sequence number. Only EEXIST is worth another name.
        AbruptEnd::ForgetFile(slot);
        slot = -1;
        temporary.clear();
        if (reason != EEXIST) {
            *error = std::strerror(reason);
            return false;
        }
    }
    *error = "no free temporary name beside it";
    return false;
}

void WholeFile::Close()
{
    if (stream != nullptr) {
        std::fclose(stream);
        stream = nullptr;
    }
}

bool WholeFile::Commit(std::string* error)
{
    if (stream == nullptr) {
        *error = "it was never opened";
        return false;
    }
    // Buffered bytes can fail late, on a full disk for instance, so flush and close both count.
    // The flush's errno is saved before fclose can change it.
    bool written = std::fflush(stream) == 0 && std::ferror(stream) == 0;
    int reason = errno;
    bool closed = std::fclose(stream) == 0;
    if (written && !closed) {
        reason = errno;
    }
    // fclose gives up the stream even when it fails; null keeps Abandon from closing it twice.
    stream = nullptr;
    if (!written || !closed) {
        *error = std::strerror(reason);
        Abandon();
        return false;
    }
    if (std::rename(temporary.c_str(), target.c_str()) != 0) {
        *error = std::strerror(errno);
        Abandon();
        return false;
    }
    // After the rename the temporary name is gone, so nothing may unlink it any more.
    AbruptEnd::ForgetFile(slot);
    slot = -1;
    temporary.clear();
    return true;
}

void WholeFile::Abandon()
{
    Close();
    if (!temporary.empty()) {
        ::unlink(temporary.c_str());
        temporary.clear();
    }
    AbruptEnd::ForgetFile(slot);
    slot = -1;
}

bool WholeFile::Write(const std::string& target, const std::function<bool(std::FILE*, std::string*)>& write,
                      std::string* error)
{
    WholeFile file(target);
    if (!file.Open(error)) {
        return false;
    }
    if (!write(file.Stream(), error)) {
        file.Abandon();
        return false;
    }
    return file.Commit(error);
}

bool WholeFile::FolderTakesFiles(const std::string& folder, std::string* error)
{
    // No file called "write-check" appears: without a commit only its temporary name is ever
    // created.
    WholeFile probe((std::filesystem::path(folder) / "write-check").string());
    return probe.Open(error);  // abandoned as it goes
}

bool WholeFile::IsTemporaryName(const std::string& name)
{
    // The name needs at least one character between the dot and the suffix: ".a.tmp" passes,
    // ".tmp" does not.
    return name.size() > 1 + std::strlen(kSuffix) && name[0] == '.' &&
           name.compare(name.size() - std::strlen(kSuffix), std::strlen(kSuffix), kSuffix) == 0;
}
