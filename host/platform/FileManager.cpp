/*
 * Serves one folder's regular files for reading through table-based handles. A call through the
 * manager's table reaches Open, which checks the mode, has OpenInside confine the name and turn it
 * into a descriptor, and wraps that in a File made by the census; a failure goes to the log, if
 * there is one, and comes back as null. Both classes hold their descriptor until the last
 * reference goes or the object is destroyed, whichever is first. The thunks test Alive() before
 * doing any work, since the census keeps released objects in memory.
 */
#include "FileManager.h"

#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

// --- file ---

const PlatformFileTable File::table = {FacetAddRef<PlatformFile>, FacetRelease<PlatformFile>,
                                       FacetQueryNothing<PlatformFile>, &File::ReadThunk};

// Takes over the descriptor, which Close gives back. A new object starts with one reference, so
// whoever asked for the file must release it.
File::File(ObjectCensus& census_, int descriptor_) : InterfaceObject(census_, "file"), facet{{&table}, this}, descriptor(descriptor_)
{
    RegisterFacet(&facet.face);
}

File::~File() { Close(); }

void File::LastReleased() { Close(); }

void File::Close()
{
    if (descriptor >= 0) {
        ::close(descriptor);
        // LastReleased and the destructor both come here; without the reset, the second call could
        // close a number the system has since given to another file.
        descriptor = -1;
    }
}

int32_t File::Read(void* buffer, uint32_t count)
{
    if (buffer == nullptr || descriptor < 0) {
        return 0;
    }
    // The result must fit the signed count the contract returns.
    size_t wanted = count > INT32_MAX ? static_cast<size_t>(INT32_MAX) : count;
    size_t done = 0;
    auto* bytes = static_cast<unsigned char*>(buffer);
    // read may deliver less than asked, so this repeats until the count is met, the file ends or
    // an error other than EINTR comes. Asked for 10 bytes, reads of 4 and 6 return 10; a read of 4
    // and then an error return 4, so the caller sees the error only as a short count.
    while (done < wanted) {
        ssize_t got = ::read(descriptor, bytes + done, wanted - done);
        if (got > 0) {
            done += static_cast<size_t>(got);
        } else if (got == 0 || errno != EINTR) {
            break;
        }
    }
    return static_cast<int32_t>(done);
}

int32_t File::ReadThunk(PlatformFile* self, void* buffer, uint32_t count)
{
    File* file = OwnerOf<File>(self);
    if (!file->Alive()) {
        file->census.NoteStaleUse(*file, "read");
        return 0;
    }
    return file->Read(buffer, count);
}

// --- file manager ---

const PlatformFileManagerTable FileManager::table = {FacetAddRef<PlatformFileManager>, FacetRelease<PlatformFileManager>,
                                                     FacetQueryNothing<PlatformFileManager>, &FileManager::OpenFileThunk};

FileManager::FileManager(ObjectCensus& census_, const std::string& root, FileOpenLog* log_)
    : InterfaceObject(census_, "file-manager"), facet{{&table}, this}, rootDescriptor(-1), log(log_)
{
    RegisterFacet(&facet.face);
    char resolved[PATH_MAX];
    // When the root cannot be resolved or opened, the descriptor stays -1: construction still
    // succeeds, Usable() is false and OpenInside answers Failed for any name.
    if (::realpath(root.c_str(), resolved) == nullptr) {
        return;
    }
    rootPath = resolved;
    rootDescriptor = ::open(resolved, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
}

FileManager::~FileManager() { Close(); }

void FileManager::LastReleased() { Close(); }

void FileManager::Close()
{
    if (rootDescriptor >= 0) {
        ::close(rootDescriptor);
        rootDescriptor = -1;
    }
}

bool FileManager::IsPlainName(const char* name)
{
    if (name == nullptr || name[0] == '\0') {
        return false;
    }
    if (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0) {
        return false;
    }
    return std::strchr(name, '/') == nullptr && std::strlen(name) <= NAME_MAX;
}

int FileManager::OpenInside(const char* name) const
{
    FileOpenLog::Outcome outcome;
    std::string reason;
    return OpenInside(name, &outcome, &reason);
}

namespace {

std::string KindOf(mode_t mode)
{
    if (S_ISDIR(mode)) {
        return "a folder";
    }
    if (S_ISFIFO(mode)) {
        return "a FIFO";
    }
    if (S_ISSOCK(mode)) {
        return "a socket";
    }
    if (S_ISCHR(mode) || S_ISBLK(mode)) {
        return "a device";
    }
    return "not a plain file";
}

}  // namespace

int FileManager::OpenInside(const char* name, FileOpenLog::Outcome* outcome, std::string* reason) const
{
    using Outcome = FileOpenLog::Outcome;
    auto refuse = [&](Outcome how, const std::string& why) {
        *outcome = how;
        *reason = why;
        return -1;
    };
    if (rootDescriptor < 0) {
        return refuse(Outcome::Failed, "the module's folder could not be opened");
    }
    // The tests repeat those of IsPlainName to pick the reason; after the first three, only "."
    // and ".." are left.
    if (!IsPlainName(name)) {
        if (name == nullptr || name[0] == '\0') {
            return refuse(Outcome::Refused, "an empty name");
        }
        if (std::strchr(name, '/') != nullptr) {
            return refuse(Outcome::Refused, "a path, not a plain name of a file in the module's folder");
        }
        if (std::strlen(name) > NAME_MAX) {
            return refuse(Outcome::Refused, "a name longer than a file name can be");
        }
        return refuse(Outcome::Refused, "a name of a folder, not of a file");
    }
    // O_NONBLOCK: a FIFO put in the folder must not hang the handset before it is refused.
    const int flags = O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK;
    // Looked up relative to the open root descriptor, so renaming the folder later does not change
    // where plain names are sought. O_NOFOLLOW makes a symbolic link fail with ELOOP, which sends
    // it to the check below.
    int descriptor = ::openat(rootDescriptor, name, flags);
    if (descriptor < 0 && errno == ELOOP) {
        // A symbolic link: it may open only when where it leads is still inside the folder.
        std::string linked = rootPath + "/" + name;
        char resolved[PATH_MAX];
        if (::realpath(linked.c_str(), resolved) == nullptr) {
            return refuse(Outcome::Failed, errno == ENOENT ? "a link that leads nowhere" : std::strerror(errno));
        }
        std::string target = resolved;
        // The slash after the prefix matters: with the root "/srv/app", "/srv/app/x" passes, while
        // "/srv/app2/x" matches the first 8 characters but has '2' at index 8 and is refused. The
        // size test keeps that index valid and rules out the root itself.
        if (target.size() <= rootPath.size() + 1 || target.compare(0, rootPath.size(), rootPath) != 0 ||
            target[rootPath.size()] != '/') {
            return refuse(Outcome::Refused, "a link leading out of the module's folder");
        }
        descriptor = ::open(resolved, flags);
        if (descriptor >= 0) {
            // The resolved file may have been swapped between the check and the open.
            char again[PATH_MAX];
            std::string proc = "/proc/self/fd/" + std::to_string(descriptor);
            // readlink writes no terminating NUL, so the string is built from the returned length.
            ssize_t length = ::readlink(proc.c_str(), again, sizeof again - 1);
            if (length <= 0 || std::string(again, static_cast<size_t>(length)) != target) {
                ::close(descriptor);
                return refuse(Outcome::Refused, "a link that changed while it was opened");
            }
        }
    }
    if (descriptor < 0) {
        return errno == ENOENT ? refuse(Outcome::Missing, "missing") : refuse(Outcome::Failed, std::strerror(errno));
    }
    struct stat info;
    if (::fstat(descriptor, &info) != 0) {
        // Saved first, because close may overwrite errno.
        const int error = errno;
        ::close(descriptor);
        return refuse(Outcome::Failed, std::strerror(error));
    }
    if (!S_ISREG(info.st_mode)) {
        ::close(descriptor);
        return refuse(Outcome::Refused, "not a regular file (" + KindOf(info.st_mode) + ")");
    }
    // The flag served the open only; File::Read would take an EAGAIN as the end of the data. A
    // failure here is ignored and the descriptor is still served.
    int fileFlags = ::fcntl(descriptor, F_GETFL);
    if (fileFlags >= 0) {
        ::fcntl(descriptor, F_SETFL, fileFlags & ~O_NONBLOCK);
    }
    return descriptor;
}

File* FileManager::Open(const char* name, int mode)
{
    // These values stand only when the mode is not PLATFORM_FILE_READ, since OpenInside is then
    // skipped; a failing OpenInside overwrites them.
    FileOpenLog::Outcome outcome = FileOpenLog::Outcome::Refused;
    std::string reason = "opened other than for reading; files are served for reading only";
    int descriptor = mode == PLATFORM_FILE_READ ? OpenInside(name, &outcome, &reason) : -1;
    if (descriptor >= 0) {
        try {
            return census.Make<File>(descriptor);
        } catch (...) {
            ::close(descriptor);
            outcome = FileOpenLog::Outcome::Failed;
            reason = "the handset could not make its file object";
        }
    }
    if (log != nullptr) {
        try {
            log->Note(name, outcome, reason);
        } catch (...) {
            // Saying so is not worth failing more for.
        }
    }
    return nullptr;
}

PlatformFile* FileManager::OpenFileThunk(PlatformFileManager* self, const char* name, int mode)
{
    FileManager* manager = OwnerOf<FileManager>(self);
    if (!manager->Alive()) {
        manager->census.NoteStaleUse(*manager, "open-file");
        return nullptr;
    }
    File* file = manager->Open(name, mode);
    return file != nullptr ? file->Face() : nullptr;
}
