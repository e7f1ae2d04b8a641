// What the handset checks of a module file before the dynamic loader maps it: a file cut
// short (or one that is no shared object of this machine) must be refused with a reason,
// never mapped, since touching a mapped page past the end of a file is a SIGBUS.
#ifndef DEMO3D_HOST_SHARED_OBJECT_CHECK_H
#define DEMO3D_HOST_SHARED_OBJECT_CHECK_H

#include <cstdint>
#include <string>
#include <vector>

class SharedObjectCheck {
public:
    // The file's bytes as read from the start; only the headers and their ranges matter.
    struct Image {
        const unsigned char* bytes;
        uint64_t size;  // the whole file's length (bytes may hold less: the headers only)
        uint64_t held;  // how many bytes from the start are in bytes
    };

    // True when the file is an ELF shared object for the machine and word size of this
    // handset, with its header, program headers, every segment's bytes and its section
    // headers inside the file; otherwise false with what is wrong in problem.
    static bool Check(const Image& image, std::string* problem);
    // The same for a file on disk (read once, up to its headers).
    static bool CheckFile(const std::string& path, std::string* problem);

    // A machine's name as people say it ("x86-64", "AArch64"), or "machine N".
    static std::string MachineName(uint16_t machine);
};

#endif
