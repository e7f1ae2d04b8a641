// What a run that ends at once (a second interrupt) must not leave behind: the temporary
// files of outputs being written, which would otherwise stay beside them, and the helper
// programs it started (ffmpeg). Kept in fixed slots that a signal handler can walk
// without allocating or taking a lock.
#ifndef DEMO3D_HOST_ABRUPT_END_H
#define DEMO3D_HOST_ABRUPT_END_H

#include <sys/types.h>

#include <cstddef>

class AbruptEnd {
public:
    static constexpr size_t kFileSlots = 64;
    static constexpr size_t kChildSlots = 8;
    static constexpr size_t kPathBytes = 4096;

    // Remembers a file to remove; the slot, or -1 when none is free or the path is too
    // long (that file then stays when the run is cut short).
    static int KeepFile(const char* path);
    static void ForgetFile(int slot);
    // Remembers a child process to kill; the slot, or -1.
    static int KeepChild(pid_t child);
    static void ForgetChild(int slot);
    // Kills the children and removes the files remembered now. Safe in a signal handler.
    static void CleanUp();
    // How many files are remembered now (for tests).
    static size_t FilesKept();
};

#endif
