// Which file the handset loads as the module, and what it does with one that is damaged
// or not a module of this machine: the file it checked is the file it loads, and a file
// it cannot load is refused with one line saying why, before the loader maps it.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "HandsetRun.h"

namespace {

using namespace handset_test;

bool Contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

void WriteFile(const std::string& path, const std::string& bytes)
{
    std::ofstream(path, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// A bare module name is the file in the current folder, whatever the loader's search
// path holds: here another library of the same name, which leaks on purpose.
TEST(ModuleLookup, ABareNameIsTheFileInTheCurrentFolderNotOneOnTheSearchPath)
{
    TempFolder here;
    TempFolder elsewhere;
    std::filesystem::copy_file(DEMO3D_MODULE, here.File("demo3d.so"));
    std::filesystem::copy_file(DEMO3D_MISBEHAVING_MODULE, elsewhere.File("demo3d.so"));
    const Environment searchPath = {{"LD_LIBRARY_PATH", elsewhere.Path()}};

    HandsetResult run = RunHandset({"demo3d.so", "--seed", "1", "--frames", "27", "--stats", "--strict"}, searchPath,
                                   here.Path());
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.Stat("frames"), 27u) << run.out;
    EXPECT_FALSE(Contains(run.err, "MisbehavingModule")) << run.err;

    // Without the file here, there is no module, even though the search path has one.
    std::filesystem::remove(here.File("demo3d.so"));
    HandsetResult missing = RunHandset({"demo3d.so", "--frames", "27"}, searchPath, here.Path());
    EXPECT_EQ(missing.exitCode, 2) << missing.err;
    EXPECT_EQ(missing.ErrLines(), (std::vector<std::string>{"handset: no module file at ./demo3d.so"}));
}

// One line, exit 1, no signal: for copies of the module cut at lengths from 1 kB to one
// byte short of the whole, inside every part of the file.
TEST(DamagedModule, ATruncatedCopyIsRefusedWithOneLine)
{
    const std::string module = ReadWholeFile(DEMO3D_MODULE);
    ASSERT_GT(module.size(), 8192u);
    std::vector<size_t> lengths;
    for (size_t length = 1024; length < module.size(); length += module.size() / 24) {
        lengths.push_back(length);
    }
    for (size_t length : {size_t{4095}, size_t{4096}, size_t{4097}, module.size() - 4096, module.size() - 1}) {
        lengths.push_back(length);
    }
    TempFolder folder;
    const std::string path = folder.File("demo3d.so");
    for (size_t length : lengths) {
        WriteFile(path, module.substr(0, length));
        HandsetResult run = RunHandset({path, "--frames", "9"});
        EXPECT_EQ(run.signal, 0) << length << " bytes";
        EXPECT_EQ(run.exitCode, 1) << length << " bytes: " << run.err;
        ASSERT_EQ(run.ErrLines().size(), 1u) << length << " bytes: " << run.err;
        EXPECT_TRUE(Contains(run.err, "handset: cannot load the module " + path + ": cut short: ")) << run.err;
    }
}

struct ForeignCase {
    const char* name;
    size_t offset;      // where the copy of the module is altered
    std::string bytes;  // what is put there; with no offset, the whole file
    const char* saying;
};

void PrintTo(const ForeignCase& c, std::ostream* out) { *out << c.name; }

class ForeignModule : public ::testing::TestWithParam<ForeignCase> {};

TEST_P(ForeignModule, IsRefusedWithOneLineSayingWhatItIs)
{
    const ForeignCase& c = GetParam();
    std::string bytes = ReadWholeFile(DEMO3D_MODULE);
    if (c.offset == 0) {
        bytes = c.bytes;
    } else {
        bytes.replace(c.offset, c.bytes.size(), c.bytes);
    }
    TempFolder folder;
    const std::string path = folder.File("demo3d.so");
    WriteFile(path, bytes);
    HandsetResult run = RunHandset({path});
    EXPECT_EQ(run.exitCode, 1) << run.err;
    ASSERT_EQ(run.ErrLines().size(), 1u) << run.err;
    EXPECT_TRUE(Contains(run.err, "handset: cannot load the module " + path + ": " + c.saying)) << run.err;
}

// Offsets into the ELF header: 4 the word size, 16 the file type, 18 the machine
// (little-endian, as on every machine this runs on).
INSTANTIATE_TEST_SUITE_P(
    Files, ForeignModule,
    ::testing::Values(ForeignCase{"empty", 0, "", "the file is empty"},
                      ForeignCase{"text", 0, "#!/bin/sh\necho not a module\n", "not an ELF file"},
                      ForeignCase{"other_word_size", 4, std::string(1, '\x01'), "a 32-bit ELF file"},
                      ForeignCase{"an_executable", 16, std::string("\x02\x00", 2), "an executable, not a shared object"},
                      ForeignCase{"built_for_risc_v", 18, std::string("\xF3\x00", 2), "built for RISC-V"}),
    [](const ::testing::TestParamInfo<ForeignCase>& info) { return std::string(info.param.name); });

}  // namespace
