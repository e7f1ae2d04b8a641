// The command line in the handset's own words: every fault of a value is one line that
// names the option and quotes the value, exit 2, before anything is loaded or written.
// `--name=` is the empty value, never the next word; an empty value is refused, never
// taken as the default.
#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "CaseName.h"
#include "HandsetRun.h"
#include "MessageText.h"

namespace {

using namespace handset_test;
namespace fs = std::filesystem;

// Every option that takes a value; the ones that name a file or folder say so.
struct ValueOption {
    const char* name;
    bool naming;
};

const ValueOption kValueOptions[] = {
    {"--size", false},     {"--seed", false},        {"--clock", false},          {"--frame-ms", false},
    {"--uptime-start", false}, {"--frames", false},  {"--skin", true},            {"--scale", false},
    {"--fps", false},      {"--keys", false},        {"--save-keys", true},       {"--shots", true},
    {"--every", false},    {"--record", true},       {"--contact-sheet", true},   {"--render-threads", false},
    {"--allocator", false}, {"--fail-alloc", false}, {"--refuse", false},
};

class EmptyEqualsValue : public ::testing::TestWithParam<ValueOption> {};

// `--contact-sheet= copy.so` once wrote the sheet over the copy the user meant as the
// module: the word after `--name=` stays the module, and nothing is written.
TEST_P(EmptyEqualsValue, IsTheEmptyValueAndNeverTheNextWord)
{
    TempFolder folder;
    const std::string copy = folder.File("demo3d.so");
    fs::copy_file(DEMO3D_MODULE, copy);
    const std::string before = ReadWholeFile(copy);
    const std::string name = GetParam().name;
    HandsetResult run = RunHandset({"--headless", "--frames", "9585", name + "=", copy});
    EXPECT_EQ(run.exitCode, 2) << run.err;
    const std::string said = name == "--refuse" ? " needs a service, and it is empty"
                             : GetParam().naming ? " needs a name, and it is empty"
                                                 : " needs a value, and it is empty";
    EXPECT_EQ(run.ErrLines(), std::vector<std::string>{"handset: " + name + said + " (see --help)"}) << run.err;
    EXPECT_TRUE(run.out.empty()) << run.out;
    EXPECT_EQ(ReadWholeFile(copy), before);
    EXPECT_EQ(std::distance(fs::directory_iterator(folder.Path()), fs::directory_iterator()), 1);
}

// The table is every option that --help shows with a value.
TEST(EmptyEqualsValue, TheTableHoldsEveryOptionThatTakesAValue)
{
    HandsetResult help = RunHandset({"--help"});
    ASSERT_EQ(help.exitCode, 0);
    std::set<std::string> shown;
    const std::regex option("^ +(--[a-z-]+) [A-Za-z]");
    for (const std::string& line : help.Lines(help.out)) {
        std::smatch found;
        if (std::regex_search(line, found, option)) {
            shown.insert(found[1]);
        }
    }
    std::set<std::string> table;
    for (const ValueOption& entry : kValueOptions) {
        table.insert(entry.name);
    }
    EXPECT_EQ(shown, table);
}

INSTANTIATE_TEST_SUITE_P(Options, EmptyEqualsValue, ::testing::ValuesIn(kValueOptions),
                         [](const ::testing::TestParamInfo<ValueOption>& info) { return CaseName(info.param.name); });

struct WordingCase {
    std::vector<std::string> args;  // after the module
    std::string line;               // the whole of stderr, without "handset: " and " (see --help)"
    Environment environment = {};
};

void PrintTo(const WordingCase& c, std::ostream* out)
{
    for (const std::string& arg : c.args) {
        *out << " " << MessageText::Quoted(arg);
    }
}

class Wording : public ::testing::TestWithParam<WordingCase> {};

TEST_P(Wording, IsOneLineInTheHandsetsWords)
{
    std::vector<std::string> args = {DEMO3D_MODULE};
    args.insert(args.end(), GetParam().args.begin(), GetParam().args.end());
    // In a folder of its own, to see that nothing was written.
    TempFolder here;
    HandsetResult run = RunHandset(args, GetParam().environment, here.Path());
    EXPECT_EQ(run.exitCode, 2) << run.err;
    EXPECT_EQ(run.ErrLines(), std::vector<std::string>{"handset: " + GetParam().line + " (see --help)"}) << run.err;
    EXPECT_TRUE(run.out.empty()) << run.out;
    EXPECT_TRUE(fs::is_empty(here.Path()));
}

const std::string kMost = "18446744073709551615";

INSTANTIATE_TEST_SUITE_P(
    Arguments, Wording,
    ::testing::Values(
        // Each value judged by the handset, not by CLI11.
        WordingCase{{"--render-threads", "33"}, "--render-threads \"33\" is neither auto nor a whole number from 0 to 32"},
        WordingCase{{"--frames", "ten"}, "--frames \"ten\" is not a whole number from 1 to " + kMost},
        WordingCase{{"--frames", "-1"}, "--frames \"-1\" is not a whole number from 1 to " + kMost},
        WordingCase{{"--seed", "0x10"}, "--seed \"0x10\" is not a whole number from 0 to " + kMost},
        WordingCase{{"--scale", "17"}, "--scale \"17\" is not a whole number from 1 to 16"},
        WordingCase{{"--clock", "fast"}, "--clock \"fast\" is neither virtual nor real"},
        WordingCase{{"--allocator", "jemalloc"}, "--allocator \"jemalloc\" is none of auto, tuned and glibc"},
        WordingCase{{"--frames"}, "--frames needs a value"},
        WordingCase{{"--no-such-option"}, "unknown option \"--no-such-option\""},
        WordingCase{{"extra-argument"}, "one MODULE only, and \"extra-argument\" is one more"},
        WordingCase{{"--size", "240\x1b[2J"}, "--size \"240\\x1B[2J\" is not WxH with each side from 1 to 4096"},
        // A switch takes no value; an option does not take the next option as its value.
        WordingCase{{"--stats="}, "--stats is a switch and takes no value (\"\" given)"},
        WordingCase{{"--shots", "--stats"}, "--shots needs a value, and \"--stats\" is an option (--shots=VALUE takes any value)"},
        // Empty values are refused, never the defaults.
        WordingCase{{"--size", ""}, "--size needs a value, and it is empty"},
        WordingCase{{"--keys", ""}, "--keys needs a value, and it is empty"},
        WordingCase{{"--contact-sheet", "sheet.jpg"}, "--contact-sheet \"sheet.jpg\" is not a .png name, and the sheet is a PNG image"},
        // LP_NUM_THREADS as Mesa would read it differently (a sign, octal, hex, junk) is
        // refused, so that the count --info says is the one Mesa uses.
        WordingCase{{}, "LP_NUM_THREADS \"abc\" from the environment is not a whole number from 0 to 32 (unset it, or give --render-threads)", {{"LP_NUM_THREADS", "abc"}}},
        WordingCase{{}, "LP_NUM_THREADS \"-5\" from the environment is not a whole number from 0 to 32 (unset it, or give --render-threads)", {{"LP_NUM_THREADS", "-5"}}},
        WordingCase{{}, "LP_NUM_THREADS \"010\" from the environment is not a whole number from 0 to 32 (unset it, or give --render-threads)", {{"LP_NUM_THREADS", "010"}}}),
    [](const ::testing::TestParamInfo<WordingCase>& info) {
        return std::to_string(info.index) + "_" + ArgumentsName(info.param.args, {});
    });

TEST(Wording, AnEmptyModuleIsRefused)
{
    HandsetResult run = RunHandset({"", "--frames", "9"});
    EXPECT_EQ(run.exitCode, 2) << run.err;
    EXPECT_EQ(run.ErrLines(),
              std::vector<std::string>{"handset: MODULE is empty (leave it out for the module beside the program) (see --help)"});
}

// With --render-threads given, LP_NUM_THREADS is not the handset's to judge, and a plain
// count from the environment is what --info says Mesa got.
TEST(Wording, ARenderThreadsCountFromTheEnvironmentIsTheOneInfoSays)
{
    HandsetResult given = RunHandset({DEMO3D_MODULE, "--frames", "9", "--render-threads", "2"}, {{"LP_NUM_THREADS", "abc"}});
    EXPECT_EQ(given.exitCode, 0) << given.err;
    HandsetResult plain = RunHandset({DEMO3D_MODULE, "--frames", "9", "--info"}, {{"LP_NUM_THREADS", "3"}});
    EXPECT_EQ(plain.exitCode, 0) << plain.err;
    EXPECT_NE(plain.out.find("LP_NUM_THREADS=3 (LP_NUM_THREADS from the environment)"), std::string::npos) << plain.out;
}

}  // namespace
