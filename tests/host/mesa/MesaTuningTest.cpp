// What the handset settles before Mesa starts: who decides llvmpipe's thread count and
// the allocator's thresholds, and how the table's count is capped by the machine.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "LeakChecked.h"
#include "MesaTuning.h"

namespace {

using Allocator = MesaTuning::Allocator;

TEST(MesaTuningTable, EachRowCoversBitmapsUpToItsPixelCount)
{
    // The loop needs at least two rows to check a boundary, and back() on an empty table is
    // undefined, so emptiness ends the test first.
    const auto& table = MesaTuning::Table();
    ASSERT_FALSE(table.empty());
    EXPECT_EQ(table.back().upToPixels, UINT64_MAX) << "every size needs a row";
    // TableThreads caps its answer at one less than the cores, here 63, so a row's own count comes
    // through as long as the table asks for no more than that.
    constexpr unsigned kManyCores = 64;
    // The last row stays out of the loop: its limit is UINT64_MAX, and one pixel more would wrap
    // to 0.
    for (size_t row = 0; row + 1 < table.size(); ++row) {
        // The limits of the other rows, and one more than each, must fit in 32 bits, because the
        // width argument is a uint32_t and the cast would cut off anything larger.
        uint64_t last = table[row].upToPixels;
        ASSERT_LT(last, table[row + 1].upToPixels) << "rows go from small to large";
        // A one-row bitmap of exactly that many pixels, and one of a pixel more.
        EXPECT_EQ(MesaTuning::TableThreads(static_cast<uint32_t>(last), 1, kManyCores), table[row].threads);
        EXPECT_EQ(MesaTuning::TableThreads(static_cast<uint32_t>(last + 1), 1, kManyCores), table[row + 1].threads);
    }
    // That is 16777216 pixels, which must lie above the last finite limit for the final row to
    // answer.
    EXPECT_EQ(MesaTuning::TableThreads(4096, 4096, kManyCores), table.back().threads);
}

TEST(MesaTuningTable, NeverMoreThreadsThanTheCoresBesideTheAppletsThread)
{
    // With 0 or 1 core the cap is 0 threads. The expectation below treats both apart from the
    // rest, since 0u - 1 would wrap round to a huge unsigned number.
    for (unsigned cores : {0u, 1u, 2u, 3u, 15u}) {
        for (uint32_t side : {1u, 240u, 720u, 4096u}) {
            int threads = MesaTuning::TableThreads(side, side, cores);
            EXPECT_GE(threads, 0);
            EXPECT_LE(threads, cores > 1 ? static_cast<int>(cores) - 1 : 0) << side << "x" << side << " on " << cores;
        }
    }
}

// One case of the precedence test: what the command line chose, what the environment holds, and
// what must come out.
struct Precedence {
    const char* name;
    MesaTuning::Choice choice;
    std::map<std::string, std::string> environment;
    const char* threads;  // nullptr: the table's
    bool tunesAllocator;
};

class MesaTuningPrecedence : public ::testing::TestWithParam<Precedence> {};

TEST_P(MesaTuningPrecedence, TheUserDecidesFirst)
{
    const Precedence& c = GetParam();
    // The environment comes in as a function, so the cases read their own map and leave the
    // process's variables alone. The pointer it returns belongs to the test parameter, which
    // outlives the tuning.
    MesaTuning tuning(c.choice, 1280, 720, 15, [&c](const char* name) -> const char* {
        auto found = c.environment.find(name);
        return found == c.environment.end() ? nullptr : found->second.c_str();
    });
    // The fallback is computed with the same size and core count as the tuning above, so this case
    // stays right when the table's numbers change.
    std::string expected = c.threads != nullptr ? c.threads : std::to_string(MesaTuning::TableThreads(1280, 720, 15));
    EXPECT_EQ(tuning.RenderThreads(), expected);
    EXPECT_EQ(tuning.TunesAllocator(), c.tunesAllocator);
}

MesaTuning::Choice Threads(int count, Allocator allocator = Allocator::Automatic) { return {count, allocator}; }
constexpr int kAuto = MesaTuning::kAutomatic;

// GLIBC_TUNABLES is a colon-separated list. The malloc case puts its malloc entry second, so
// looking only at the start of the value would miss it. The names become test names and must
// therefore be unique and free of spaces.
INSTANTIATE_TEST_SUITE_P(
    Cases, MesaTuningPrecedence,
    ::testing::Values(
        Precedence{"NothingSaidTheHandsetChooses", Threads(kAuto), {}, nullptr, true},
        Precedence{"EnvironmentThreadsAreKept", Threads(kAuto), {{"LP_NUM_THREADS", "3"}}, "3", true},
        // Mesa reads an empty value as unset, and so does the handset.
        Precedence{"EmptyEnvironmentThreadsAreUnset", Threads(kAuto), {{"LP_NUM_THREADS", ""}}, nullptr, true},
        Precedence{"OptionBeatsEnvironment", Threads(6), {{"LP_NUM_THREADS", "3"}}, "6", true},
        Precedence{"OptionZeroThreads", Threads(0), {}, "0", true},
        Precedence{"GlibcVariableLeavesTheAllocator", Threads(kAuto), {{"MALLOC_TRIM_THRESHOLD_", "1"}}, nullptr,
                   false},
        Precedence{"MallocTunablesLeaveTheAllocator", Threads(kAuto),
                   {{"GLIBC_TUNABLES", "glibc.rtld.optional_static_tls=1:glibc.malloc.top_pad=0"}}, nullptr, false},
        Precedence{"OtherTunablesDoNot", Threads(kAuto), {{"GLIBC_TUNABLES", "glibc.rtld.optional_static_tls=1"}},
                   nullptr, true},
        Precedence{"TunedBeatsEnvironment", Threads(kAuto, Allocator::Tuned), {{"MALLOC_TOP_PAD_", "0"}}, nullptr,
                   true},
        Precedence{"GlibcOptionLeavesTheAllocator", Threads(kAuto, Allocator::Glibc), {}, nullptr, false}),
    [](const ::testing::TestParamInfo<Precedence>& info) { return std::string(info.param.name); });

TEST(MesaTuning, ApplyingPutsTheCountWhereMesaReadsItAndInfoSaysWhy)
{
    // The reader that finds nothing keeps a variable set outside the test from having a say.
    MesaTuning tuning(Threads(5), 240, 320, 15, [](const char*) -> const char* { return nullptr; });
    // This changes the real environment of the process, and the count stays there for tests that
    // run later. The precedence cases don't notice, as they bring their own reader.
    tuning.Apply();
    const char* value = std::getenv("LP_NUM_THREADS");
    ASSERT_NE(value, nullptr);
    EXPECT_STREQ(value, "5");
    auto lines = tuning.InfoLines();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], "Rasteriser threads: LP_NUM_THREADS=5 (--render-threads)");
#ifdef DEMO3D_LEAK_CHECKED
    // AddressSanitizer's allocator has no such thresholds, and says so.
    EXPECT_EQ(lines[1], "Allocator thresholds: mmap unchanged (refused 32 MiB), trim unchanged (refused 256 MiB) (set "
                        "by the handset)");
#else
    // A 64-bit glibc takes both thresholds.
    EXPECT_EQ(lines[1], "Allocator thresholds: mmap 32 MiB, trim 256 MiB (set by the handset)");
#endif
}

}  // namespace
