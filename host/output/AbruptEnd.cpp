#include "AbruptEnd.h"

#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cstring>

namespace {

// A path that the signal handler may read while another thread changes it: the writer
// makes the generation odd while it writes, and the reader keeps its copy only when the
// generation was even and the same before and after.
struct FileSlot {
    std::atomic<bool> taken{false};
    std::atomic<unsigned> generation{0};
    std::atomic<char> path[AbruptEnd::kPathBytes];
};

FileSlot fileSlots[AbruptEnd::kFileSlots];
std::atomic<pid_t> childSlots[AbruptEnd::kChildSlots];

static_assert(std::atomic<char>::is_always_lock_free && std::atomic<unsigned>::is_always_lock_free &&
                  std::atomic<pid_t>::is_always_lock_free && std::atomic<bool>::is_always_lock_free,
              "the signal handler needs lock-free atomics");

void StorePath(FileSlot& slot, const char* path, size_t length)
{
    slot.generation.fetch_add(1, std::memory_order_acq_rel);
    for (size_t i = 0; i < length; ++i) {
        slot.path[i].store(path[i], std::memory_order_relaxed);
    }
    slot.path[length].store('\0', std::memory_order_relaxed);
    slot.generation.fetch_add(1, std::memory_order_release);
}

}  // namespace

int AbruptEnd::KeepFile(const char* path)
{
    size_t length = std::strlen(path);
    if (length == 0 || length >= kPathBytes) {
        return -1;
    }
    for (size_t i = 0; i < kFileSlots; ++i) {
        bool expected = false;
        if (fileSlots[i].taken.compare_exchange_strong(expected, true, std::memory_order_acq_rel)) {
            StorePath(fileSlots[i], path, length);
            return static_cast<int>(i);
        }
    }
    return -1;
}

void AbruptEnd::ForgetFile(int slot)
{
    if (slot < 0 || static_cast<size_t>(slot) >= kFileSlots) {
        return;
    }
    StorePath(fileSlots[slot], "", 0);
    fileSlots[slot].taken.store(false, std::memory_order_release);
}

int AbruptEnd::KeepChild(pid_t child)
{
    if (child <= 0) {
        return -1;
    }
    for (size_t i = 0; i < kChildSlots; ++i) {
        pid_t expected = 0;
        if (childSlots[i].compare_exchange_strong(expected, child, std::memory_order_acq_rel)) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

void AbruptEnd::ForgetChild(int slot)
{
    if (slot >= 0 && static_cast<size_t>(slot) < kChildSlots) {
        childSlots[slot].store(0, std::memory_order_release);
    }
}

void AbruptEnd::CleanUp()
{
    // The children first: a killed ffmpeg writes no more into the file removed below.
    for (std::atomic<pid_t>& child : childSlots) {
        pid_t pid = child.load(std::memory_order_acquire);
        if (pid > 0) {
            kill(pid, SIGKILL);
        }
    }
    static char copy[kPathBytes];  // a handler's stack may be small
    for (FileSlot& slot : fileSlots) {
        unsigned before = slot.generation.load(std::memory_order_acquire);
        if ((before & 1u) != 0) {
            continue;  // being changed: the file is only now being named or was just renamed
        }
        size_t i = 0;
        for (; i + 1 < kPathBytes; ++i) {
            copy[i] = slot.path[i].load(std::memory_order_relaxed);
            if (copy[i] == '\0') {
                break;
            }
        }
        copy[i] = '\0';
        std::atomic_thread_fence(std::memory_order_acquire);
        if (slot.generation.load(std::memory_order_relaxed) == before && copy[0] != '\0') {
            unlink(copy);
        }
    }
}

size_t AbruptEnd::FilesKept()
{
    size_t kept = 0;
    for (FileSlot& slot : fileSlots) {
        kept += slot.taken.load(std::memory_order_acquire) ? 1 : 0;
    }
    return kept;
}
