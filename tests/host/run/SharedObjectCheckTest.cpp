// The check of a module file before the dynamic loader maps it, on the real module and
// on copies of it cut short or altered one field at a time.
#include <elf.h>
#include <gtest/gtest.h>
#include <link.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "HandsetRun.h"
#include "SharedObjectCheck.h"

namespace {

using Bytes = std::vector<unsigned char>;
using Header = ElfW(Ehdr);
using ProgramHeader = ElfW(Phdr);

// Reads the module on the first call and keeps it for the whole run. AlteredCases gets here
// through OtherMachine before the tests that use its cases run, and the local static makes the
// bytes ready whenever that happens. Tests change copies, since every later case starts from these
// bytes.
const Bytes& Module()
{
    static const Bytes bytes = [] {
        std::string text = handset_test::ReadWholeFile(DEMO3D_MODULE);
        return Bytes(text.begin(), text.end());
    }();
    return bytes;
}

// The length may be smaller than the vector, which presents a file cut short without copying it.
bool CheckBytes(const Bytes& bytes, size_t length, std::string* problem)
{
    return SharedObjectCheck::Check(SharedObjectCheck::Image{bytes.data(), length, length}, problem);
}

// Copied out because the byte buffer promises no alignment for a header. The bytes must hold at
// least a full header; nothing here checks that.
Header HeaderOf(const Bytes& bytes)
{
    Header header;
    std::memcpy(&header, bytes.data(), sizeof header);
    return header;
}

void PutHeader(Bytes& bytes, const Header& header) { std::memcpy(bytes.data(), &header, sizeof header); }

// The first loadable segment that holds file bytes, and where its program header lies.
size_t FirstLoadWithBytes(const Bytes& bytes, ProgramHeader* segment)
{
    Header header = HeaderOf(bytes);
    for (size_t index = 0; index < header.e_phnum; ++index) {
        size_t at = header.e_phoff + index * sizeof(ProgramHeader);
        std::memcpy(segment, bytes.data() + at, sizeof *segment);
        // A segment with no file bytes is passed over, since the cases that use this need a range
        // in the file to push out of bounds.
        if (segment->p_type == PT_LOAD && segment->p_filesz > 0) {
            // The position is returned so that the caller can write its changed copy back to the
            // same place.
            return at;
        }
    }
    // No program header can lie at 0, where the ELF header is, so 0 means that none was found.
    return 0;
}

// A machine that is not this one's.
uint16_t OtherMachine() { return HeaderOf(Module()).e_machine == EM_AARCH64 ? EM_X86_64 : EM_AARCH64; }

// The altered cases rest on this: the unchanged module passes, so their refusals come from the
// alteration.
TEST(SharedObjectCheck, TheModuleItselfPasses)
{
    ASSERT_GT(Module().size(), 4096u);
    std::string problem;
    EXPECT_TRUE(CheckBytes(Module(), Module().size(), &problem)) << problem;
    EXPECT_TRUE(SharedObjectCheck::CheckFile(DEMO3D_MODULE, &problem)) << problem;
}

// Every length short of the whole file: the loader would map pages past its end.
TEST(SharedObjectCheck, EveryLengthShortOfTheWholeFileIsRefused)
{
    const Bytes& module = Module();
    size_t passed = 0;
    size_t firstPassed = 0;
    for (size_t length = 0; length < module.size(); ++length) {
        std::string problem;
        if (CheckBytes(module, length, &problem)) {
            // The counter is 0 only at the first length that passes, so later ones do not
            // overwrite it.
            firstPassed = passed++ == 0 ? length : firstPassed;
        } else if (length >= sizeof(Header) && problem.rfind("cut short: ", 0) != 0) {
            // Below a full header other messages are accepted, such as the one for an empty file;
            // from there on the reason must begin with "cut short: ". The loop stops at the first
            // wrong message rather than repeat it for thousands of lengths.
            ADD_FAILURE() << "at " << length << " bytes: " << problem;
            break;
        }
    }
    EXPECT_EQ(passed, 0u) << "the first length that passed: " << firstPassed;
}

// The alteration works in place on a fresh copy of the module, and saying needs to be only a part
// of the reported problem.
struct AlteredCase {
    const char* name;
    std::function<void(Bytes&)> alter;
    std::string saying;
};

// Several expected texts depend on the word size and machine of the build, so the table is
// computed at run time.
std::vector<AlteredCase> AlteredCases()
{
    return {
        {"empty", [](Bytes& b) { b.clear(); }, "the file is empty"},
        {"text", [](Bytes& b) { b = Bytes{'h', 'e', 'l', 'l', 'o', '\n'}; }, "not an ELF file"},
        {"png", [](Bytes& b) { std::memcpy(b.data(), "\x89PNG\r\n\x1a\n", 8); }, "not an ELF file"},
        {"three_bytes_of_magic", [](Bytes& b) { b.resize(3); }, "not an ELF file"},
        {"forty_bytes", [](Bytes& b) { b.resize(40); }, "cut short: 40 bytes, less than its ELF header"},
        {"other_word_size",
         [](Bytes& b) { b[EI_CLASS] = sizeof(void*) == 8 ? ELFCLASS32 : ELFCLASS64; },
         sizeof(void*) == 8 ? "a 32-bit ELF file built for x86-64, and this handset is 64-bit (x86-64)"
                            : "a 64-bit ELF file built for x86 (32-bit), and this handset is 32-bit"},
        // Named by its machine, not only its word size: the usual foreign module here.
        {"arm_module",
         [](Bytes& b) {
             b[EI_CLASS] = ELFCLASS32;
             // The machine field lies at offset 18 in both word sizes. It is written low byte
             // first, and EM_ARM fits in one byte, so the high byte is 0.
             b[18] = EM_ARM;
             b[19] = 0;
         },
         sizeof(void*) == 8 ? "a 32-bit ELF file built for ARM (32-bit), and this handset is 64-bit"
                            : "built for ARM (32-bit)"},
        {"other_byte_order", [](Bytes& b) { b[EI_DATA] = b[EI_DATA] == ELFDATA2LSB ? ELFDATA2MSB : ELFDATA2LSB; },
         "the other byte order"},
        {"unknown_version", [](Bytes& b) { b[EI_VERSION] = 7; }, "unknown version 7"},
        {"an_executable",
         [](Bytes& b) {
             // The header cases read the header, change one field and put it back, so the rest
             // stays valid and cannot be the reason for the refusal.
             Header h = HeaderOf(b);
             h.e_type = ET_EXEC;
             PutHeader(b, h);
         },
         "an executable, not a shared object"},
        {"an_object_file",
         [](Bytes& b) {
             Header h = HeaderOf(b);
             h.e_type = ET_REL;
             PutHeader(b, h);
         },
         "an object file"},
        {"other_machine",
         [](Bytes& b) {
             Header h = HeaderOf(b);
             h.e_machine = OtherMachine();
             PutHeader(b, h);
         },
         "built for " + SharedObjectCheck::MachineName(OtherMachine()) + ", and this machine is " +
             SharedObjectCheck::MachineName(HeaderOf(Module()).e_machine)},
        {"program_headers_past_the_end",
         [](Bytes& b) {
             Header h = HeaderOf(b);
             // The table starts inside the file, but 8 bytes are too few for even one program
             // header, so the end has to be checked as well as the start.
             h.e_phoff = b.size() - 8;
             PutHeader(b, h);
         },
         "its program headers end past the end of the file"},
        {"program_headers_at_a_wrapping_offset",
         [](Bytes& b) {
             Header h = HeaderOf(b);
             // Close to the largest offset, so that adding the table's size wraps. With 64-bit
             // fields, one 56-byte entry would end at 39, which a plain sum would take for a place
             // inside the file.
             h.e_phoff = ~decltype(h.e_phoff){0} - 16;
             PutHeader(b, h);
         },
         "its program headers end past the end of the file"},
        {"program_header_size_wrong",
         [](Bytes& b) {
             Header h = HeaderOf(b);
             // Matches the size of a program header in neither word size, 32 or 56 bytes.
             h.e_phentsize = 12;
             PutHeader(b, h);
         },
         "without usable program headers"},
        {"segment_longer_than_the_file",
         [](Bytes& b) {
             ProgramHeader segment;
             size_t at = FirstLoadWithBytes(b, &segment);
             // Ends the segment exactly one byte too late: in a file of 1000 bytes with the
             // segment at 200, the size becomes 801 and the end 1001.
             segment.p_filesz = b.size() - segment.p_offset + 1;
             std::memcpy(b.data() + at, &segment, sizeof segment);
         },
         "its loadable segment"},
        {"segment_at_a_wrapping_offset",
         [](Bytes& b) {
             ProgramHeader segment;
             size_t at = FirstLoadWithBytes(b, &segment);
             // A segment of 5 bytes or more wraps past zero from here, so its computed end looks
             // small.
             segment.p_offset = ~decltype(segment.p_offset){0} - 4;
             std::memcpy(b.data() + at, &segment, sizeof segment);
         },
         "its loadable segment"},
        {"no_loadable_segment",
         [](Bytes& b) {
             Header h = HeaderOf(b);
             for (size_t index = 0; index < h.e_phnum; ++index) {
                 ProgramHeader segment;
                 size_t at = h.e_phoff + index * sizeof segment;
                 std::memcpy(&segment, b.data() + at, sizeof segment);
                 // Only the type changes. The table keeps its place and length, which leaves the
                 // lack of a loadable segment as the one thing to refuse.
                 segment.p_type = segment.p_type == PT_LOAD ? PT_NOTE : segment.p_type;
                 std::memcpy(b.data() + at, &segment, sizeof segment);
             }
         },
         "no loadable segment"},
        {"section_headers_past_the_end",
         [](Bytes& b) {
             Header h = HeaderOf(b);
             // The table would begin exactly where the file ends, so even its first entry lies
             // outside.
             h.e_shoff = b.size();
             PutHeader(b, h);
         },
         "its section headers end past the end of the file"},
    };
}

// GoogleTest finds this by the argument's type and prints the case name instead of a dump of the
// struct's bytes.
void PrintTo(const AlteredCase& c, std::ostream* out) { *out << c.name; }

class SharedObjectCheckAltered : public ::testing::TestWithParam<AlteredCase> {};

TEST_P(SharedObjectCheckAltered, IsRefusedWithTheReason)
{
    Bytes bytes = Module();
    GetParam().alter(bytes);
    std::string problem;
    // The size is taken after the alteration, so cases that clear, replace or shrink the bytes are
    // checked at their new length.
    EXPECT_FALSE(CheckBytes(bytes, bytes.size(), &problem));
    EXPECT_NE(problem.find(GetParam().saying), std::string::npos) << problem;
}

INSTANTIATE_TEST_SUITE_P(Files, SharedObjectCheckAltered, ::testing::ValuesIn(AlteredCases()),
                         [](const ::testing::TestParamInfo<AlteredCase>& info) { return std::string(info.param.name); });

TEST(SharedObjectCheck, AFileThatIsNotThereOrNotAFileSaysSo)
{
    std::string problem;
    EXPECT_FALSE(SharedObjectCheck::CheckFile("/nonexistent/demo3d.so", &problem));
    EXPECT_EQ(problem, "No such file or directory");
    // The root directory exists but is no regular file, which separates this reason from the one
    // above. The same string is reused, and the exact match shows that a new problem replaces the
    // old text.
    EXPECT_FALSE(SharedObjectCheck::CheckFile("/", &problem));
    EXPECT_EQ(problem, "not a regular file");
}

}  // namespace
