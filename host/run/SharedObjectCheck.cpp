/*
 * Decides from a file's headers whether the dynamic loader may map it, and words the reason when
 * it may not. CheckFile reads the ELF header and then the program header table, and hands those
 * bytes with the file's full length to Check, which does the judging. Check's tests depend on
 * their order: each one establishes what the next needs before it reads further. Two lengths are
 * kept apart throughout, so that a file that is too short gets a different message from one that
 * could not be read.
 */
#include "SharedObjectCheck.h"

#include <elf.h>
#include <fcntl.h>
#include <link.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstring>

// The handset's own ELF header, which the linker puts at the start of its first segment:
// a module must match its word size, byte order and machine.
extern "C" const ElfW(Ehdr) __ehdr_start;

namespace {

using Header = ElfW(Ehdr);
using ProgramHeader = ElfW(Phdr);

const char* const kThisWordSize = sizeof(void*) == 8 ? "64-bit" : "32-bit";

std::string Bytes(uint64_t count) { return std::to_string(count) + (count == 1 ? " byte" : " bytes"); }

// offset + length, when that stays inside size.
bool Inside(uint64_t offset, uint64_t length, uint64_t size) { return offset <= size && length <= size - offset; }

// Check calls this for types other than ET_DYN; one without a case, such as ET_NONE, is given by
// its number: "an ELF file of type 0".
std::string TypeName(uint16_t type)
{
    switch (type) {
    case ET_EXEC:
        return "an executable";
    case ET_REL:
        return "an object file, not yet linked";
    case ET_CORE:
        return "a core dump";
    default:
        return "an ELF file of type " + std::to_string(type);
    }
}

}  // namespace

std::string SharedObjectCheck::MachineName(uint16_t machine)
{
    switch (machine) {
    case EM_386:
        return "x86 (32-bit)";
    case EM_X86_64:
        return "x86-64";
    case EM_ARM:
        return "ARM (32-bit)";
    case EM_AARCH64:
        return "AArch64";
    case EM_RISCV:
        return "RISC-V";
    case EM_PPC64:
        return "64-bit POWER";
    case EM_S390:
        return "s390";
    case EM_MIPS:
        return "MIPS";
    default:
        return "machine " + std::to_string(machine);
    }
}

bool SharedObjectCheck::Check(const Image& image, std::string* problem)
{
    const Header& self = __ehdr_start;
    // Bytes count only when they are both held and part of the file, so the smaller length bounds
    // the reads of the header.
    const uint64_t available = image.held < image.size ? image.held : image.size;
    if (image.size == 0) {
        *problem = "the file is empty";
        return false;
    }
    if (available < SELFMAG || std::memcmp(image.bytes, ELFMAG, SELFMAG) != 0) {
        *problem = "not an ELF file";
        return false;
    }
    // Either the file itself is shorter than a header or only the held bytes are. A 20-byte file
    // that starts with the ELF magic is told "cut short: 20 bytes, less than its ELF header".
    if (image.size < sizeof(Header) || available < sizeof(Header)) {
        *problem = image.size < sizeof(Header) ? "cut short: " + Bytes(image.size) + ", less than its ELF header"
                                               : "its ELF header could not be read";
        return false;
    }
    const unsigned char* ident = image.bytes;
    // Word size comes before the other fields because the header's layout after e_machine differs
    // between 32 and 64 bits; only the ident bytes and the machine can be read from a foreign one.
    if (ident[EI_CLASS] != self.e_ident[EI_CLASS]) {
        // e_machine sits at the same place in both word sizes' headers.
        if ((ident[EI_CLASS] == ELFCLASS32 || ident[EI_CLASS] == ELFCLASS64) &&
            (ident[EI_DATA] == ELFDATA2LSB || ident[EI_DATA] == ELFDATA2MSB)) {
            // The two bytes are put together in the file's own order, not this machine's: 0x28
            // 0x00 in a little-endian file and 0x00 0x28 in a big-endian one both give 40, EM_ARM.
            const unsigned char* machine = image.bytes + offsetof(Header, e_machine);
            uint16_t other = ident[EI_DATA] == ELFDATA2LSB ? uint16_t(machine[0] | machine[1] << 8)
                                                           : uint16_t(machine[1] | machine[0] << 8);
            *problem = std::string(ident[EI_CLASS] == ELFCLASS32 ? "a 32-bit" : "a 64-bit") + " ELF file built for " +
                       MachineName(other) + ", and this handset is " + kThisWordSize + " (" +
                       MachineName(self.e_machine) + ")";
        } else {
            *problem = std::string("an ELF file of an unknown word size, and this handset is ") + kThisWordSize;
        }
        return false;
    }
    // Must pass before the header is copied out below, since its multi-byte fields are then read
    // in this machine's order.
    if (ident[EI_DATA] != self.e_ident[EI_DATA]) {
        *problem = "an ELF file of the other byte order than this machine's";
        return false;
    }
    if (ident[EI_VERSION] != EV_CURRENT) {
        *problem = "an ELF file of unknown version " + std::to_string(ident[EI_VERSION]);
        return false;
    }
    Header header;
    // Copied, not cast, because the bytes need not be aligned for a Header.
    std::memcpy(&header, image.bytes, sizeof header);
    if (header.e_type != ET_DYN) {
        *problem = TypeName(header.e_type) + ", not a shared object";
        return false;
    }
    if (header.e_machine != self.e_machine) {
        *problem = "built for " + MachineName(header.e_machine) + ", and this machine is " + MachineName(self.e_machine);
        return false;
    }
    // The loop below steps by sizeof(ProgramHeader), which is right only when the file's entries
    // have that size.
    if (header.e_phnum == 0 || header.e_phentsize != sizeof(ProgramHeader)) {
        *problem = "an ELF header without usable program headers";
        return false;
    }
    const uint64_t tableSize = uint64_t{header.e_phnum} * sizeof(ProgramHeader);
    // Nine 56-byte headers at offset 64 take 504 bytes and need a file of at least 568. Inside
    // subtracts instead of adding, so a huge offset cannot wrap round and seem to fit.
    if (!Inside(header.e_phoff, tableSize, image.size)) {
        *problem = "cut short: its program headers end past the end of the file (" + Bytes(image.size) + ")";
        return false;
    }
    // The file is long enough, but the loop reads from memory, so the table must be among the held
    // bytes too.
    if (!Inside(header.e_phoff, tableSize, image.held)) {
        *problem = "its program headers could not be read";
        return false;
    }
    int loadable = 0;
    for (uint16_t index = 0; index < header.e_phnum; ++index) {
        ProgramHeader segment;
        std::memcpy(&segment, image.bytes + header.e_phoff + uint64_t{index} * sizeof segment, sizeof segment);
        if (segment.p_type == PT_LOAD) {
            ++loadable;
        }
        // Only p_filesz counts, since memory beyond it (zeroed data) has no bytes in the file. At
        // offset 4096 with 8192 bytes, a segment in a 10000-byte file is refused: 8192 is more
        // than the 5904 left. PT_NULL entries are unused and their other fields mean nothing.
        if (segment.p_type != PT_NULL && !Inside(segment.p_offset, segment.p_filesz, image.size)) {
            *problem = "cut short: its " + std::string(segment.p_type == PT_LOAD ? "loadable segment" : "segment") +
                       " " + std::to_string(index) + " (bytes " + std::to_string(segment.p_offset) + " to " +
                       std::to_string(segment.p_offset + segment.p_filesz) + ") ends past the end of the file (" +
                       Bytes(image.size) + ")";
            return false;
        }
    }
    if (loadable == 0) {
        *problem = "an ELF file with no loadable segment";
        return false;
    }
    // The section headers come last in a linked file: where they are cut off, so is the file.
    if (header.e_shnum > 0 &&
        !Inside(header.e_shoff, uint64_t{header.e_shnum} * header.e_shentsize, image.size)) {
        *problem = "cut short: its section headers end past the end of the file (" + Bytes(image.size) + ")";
        return false;
    }
    return true;
}

bool SharedObjectCheck::CheckFile(const std::string& path, std::string* problem)
{
    // O_NONBLOCK keeps the open from waiting for a writer when the path is a FIFO; the test for a
    // regular file then refuses it.
    int descriptor = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (descriptor < 0) {
        *problem = std::strerror(errno);
        return false;
    }
    struct stat info;
    if (::fstat(descriptor, &info) != 0 || !S_ISREG(info.st_mode)) {
        *problem = "not a regular file";
        ::close(descriptor);
        return false;
    }
    // The ELF header and, where it says, the program headers: a few kilobytes at most.
    std::vector<unsigned char> bytes(sizeof(Header));
    // Reads until count bytes are in, the file ends or an error comes, and returns how many
    // arrived. A read broken off by a signal is tried again.
    auto readAt = [descriptor](unsigned char* into, size_t count, off_t offset) {
        size_t done = 0;
        while (done < count) {
            ssize_t got = ::pread(descriptor, into + done, count - done, offset + static_cast<off_t>(done));
            if (got > 0) {
                done += static_cast<size_t>(got);
            } else if (got == 0 || errno != EINTR) {
                break;
            }
        }
        return done;
    };
    uint64_t size = static_cast<uint64_t>(info.st_size);
    size_t held = readAt(bytes.data(), bytes.size(), 0);
    if (held == sizeof(Header)) {
        Header header;
        std::memcpy(&header, bytes.data(), sizeof header);
        // Nothing in this header has been checked yet, so end may be any number. Testing e_phoff
        // against the size first rules out a sum that wrapped, and the 16 MiB limit bounds the
        // buffer. When end is refused, only the header is kept and Check finds the reason.
        const uint64_t end = header.e_phoff + uint64_t{header.e_phnum} * sizeof(ProgramHeader);
        if (header.e_phoff <= size && end <= size && end > bytes.size() && end <= (uint64_t{1} << 24)) {
            bytes.resize(static_cast<size_t>(end));
            // Continues where the first read stopped: with end at 568 and a 64-byte header, 504
            // more bytes are read from offset 64.
            held += readAt(bytes.data() + held, bytes.size() - held, static_cast<off_t>(held));
        }
    }
    ::close(descriptor);
    // Catches reads that stopped early. A file smaller than the header is held whole, so it goes
    // on to Check and is called empty, cut short or not ELF.
    if (held < size && held < bytes.size()) {
        *problem = "it could not be read";
        return false;
    }
    return Check(Image{bytes.data(), size, held}, problem);
}
