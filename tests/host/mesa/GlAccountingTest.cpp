// The sampler puts every sample down to where the applet's thread was: the handset's
// code, the applet's, Mesa's, or waiting.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "GlAccounting.h"
#include "ThreadMark.h"

namespace {

struct Counted {
    uint32_t samples;
    uint32_t insideGl;
    uint32_t inHandset;
};

// Samples taken while the thread stays where it is: the first take clears what came
// before, the later ones hold only samples taken since. On a loaded machine the sampler
// may get few turns in a short sleep, so the takes go on until enough have come (or a
// few seconds have passed, and the caller's count check says so).
Counted SampledHere()
{
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    GlAccounting::Take();
    Counted counted{0, 0, 0};
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (counted.samples <= 10 && std::chrono::steady_clock::now() < until) {
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        GlAccounting::Tally tally = GlAccounting::Take();
        counted.samples += tally.samples;
        counted.insideGl += tally.samplesInsideGl;
        counted.inHandset += tally.samplesInHandset;
    }
    return counted;
}

template <typename Mark>
Counted SampledUnder()
{
    Mark mark;
    return SampledHere();
}

TEST(GlAccounting, EachSampleCountsWhereTheThreadWas)
{
    GlAccounting accounting;
    accounting.StartSampling(std::chrono::microseconds(100));

    Counted handset = SampledUnder<ThreadMark::InsideHost>();
    ASSERT_GT(handset.samples, 10u);
    EXPECT_EQ(handset.inHandset, handset.samples);
    EXPECT_EQ(handset.insideGl, 0u);

    Counted gl = SampledUnder<ThreadMark::InsideGl>();
    ASSERT_GT(gl.samples, 10u);
    EXPECT_EQ(gl.insideGl, gl.samples);
    EXPECT_EQ(gl.inHandset, 0u);

    for (Counted neither : {SampledUnder<ThreadMark::InsideApplet>(), SampledUnder<ThreadMark::Waiting>()}) {
        ASSERT_GT(neither.samples, 10u);
        EXPECT_EQ(neither.insideGl, 0u);
        EXPECT_EQ(neither.inHandset, 0u);
    }
    accounting.StopSampling();
}

TEST(GlAccounting, AMarkGivesBackWhereTheThreadWasBefore)
{
    GlAccounting accounting;
    accounting.StartSampling(std::chrono::microseconds(100));
    Counted restored;
    {
        ThreadMark::InsideApplet applet;
        {
            // The applet calls a platform service, which calls into Mesa.
            ThreadMark::InsideHost service;
            { ThreadMark::InsideGl mesa; }
        }
        restored = SampledHere();
    }
    ASSERT_GT(restored.samples, 10u);
    EXPECT_EQ(restored.insideGl + restored.inHandset, 0u);
    accounting.StopSampling();
}

}  // namespace
