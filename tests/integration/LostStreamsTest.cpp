// Standard output and standard error that cannot be written: output lost on a full disk
// fails the run with a line on stderr; a message lost on a closed pipe never ends the run,
// and no temporary file is left.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "CaseName.h"
#include "HandsetRun.h"

namespace {

using namespace handset_test;
namespace fs = std::filesystem;

// Runs the handset with standard output to outPath and standard error to errPath, or,
// when errPath is empty, into a pipe whose reading end is closed before the handset starts.
HandsetResult RunWithStreams(const std::vector<std::string>& args, const std::string& outPath,
                             const std::string& errPath)
{
    ProcessStart start = HandsetStart(args);
    start.outDescriptor = open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    int ends[2] = {-1, -1};
    if (errPath.empty()) {
        if (pipe2(ends, O_CLOEXEC) == 0) {
            close(ends[0]);
        }
        start.errDescriptor = ends[1];
    } else {
        start.errDescriptor = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    }
    HandsetResult result;
    if (start.outDescriptor < 0 || start.errDescriptor < 0) {
        result.err = "cannot open the handset's standard streams";
    } else {
        result = RunProcess(start);
    }
    for (int descriptor : {start.outDescriptor, start.errDescriptor}) {
        if (descriptor >= 0) {
            close(descriptor);
        }
    }
    if (!errPath.empty()) {
        result.err = ReadWholeFile(errPath);
    }
    return result;
}

struct PrintingCase {
    std::vector<std::string> args;
};

void PrintTo(const PrintingCase& c, std::ostream* out) { *out << c.args.front(); }

class StandardOutputOnAFullDisk : public ::testing::TestWithParam<PrintingCase> {};

TEST_P(StandardOutputOnAFullDisk, FailsTheRunWithALineOnStderr)
{
    TempFolder folder;
    std::vector<std::string> args = {DEMO3D_MODULE, "--seed", "1", "--frames", "9"};
    args.insert(args.end(), GetParam().args.begin(), GetParam().args.end());
    HandsetResult run = RunWithStreams(args, "/dev/full", folder.File("stderr"));
    EXPECT_EQ(run.exitCode, 1) << run.err;
    EXPECT_EQ(run.ErrLines().size(), 1u) << run.err;
    EXPECT_EQ(run.err.rfind("handset: the standard output was not written whole", 0), 0u) << run.err;
}

INSTANTIATE_TEST_SUITE_P(Printing, StandardOutputOnAFullDisk,
                         ::testing::Values(PrintingCase{{"--stats"}}, PrintingCase{{"--info"}},
                                           PrintingCase{{"--list-skins"}}, PrintingCase{{"--help"}}),
                         [](const ::testing::TestParamInfo<PrintingCase>& info) {
                             return CaseName(info.param.args.front());
                         });

// Every step logged on stderr, which nobody reads: the run goes to its end and writes
// the key log and the snapshots whole, leaving no temporary file.
TEST(StandardErrorAClosedPipe, NeverEndsTheRunNorLeavesATemporaryFile)
{
    TempFolder folder;
    HandsetResult run = RunWithStreams({DEMO3D_MODULE, "--seed", "1", "--frames", "90", "--keys", "9:star,18:up,27:down",
                                        "--log-keys", "--save-keys", folder.File("saved.keys"), "--shots",
                                        folder.File("shots"), "--every", "45", "--frames", "no-number"},
                                       folder.File("stdout"), "");
    // A usage error said on the closed pipe: still exit 2, not a signal.
    EXPECT_EQ(run.signal, 0);
    EXPECT_EQ(run.exitCode, 2);
    run = RunWithStreams({DEMO3D_MODULE, "--seed", "1", "--frames", "90", "--keys", "9:star,18:up,27:down", "--log-keys",
                          "--save-keys", folder.File("saved.keys"), "--shots", folder.File("shots"), "--every", "45"},
                         folder.File("stdout"), "");
    EXPECT_EQ(run.signal, 0);
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(ReadWholeFile(folder.File("saved.keys")), "9:star,\n18:up,\n27:down\n");
    EXPECT_TRUE(fs::exists(folder.File("shots/frame-000090.png")));
    for (const auto& entry : fs::recursive_directory_iterator(folder.Path())) {
        EXPECT_FALSE(entry.path().filename().string().front() == '.') << "left: " << entry.path();
    }
}

}  // namespace
