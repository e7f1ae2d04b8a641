// The real handset run as a child process (headless, with the real module on Mesa), for
// the tests of tests/host/run and tests/integration: the programs that link this wait for
// the handset to be built.
//
//   TempFolder shots;
//   HandsetResult run = RunDemo({"--frames", "100", "--shots", shots.Path()});
//   ASSERT_EQ(run.exitCode, 0) << run.err;
//   EXPECT_EQ(run.Stat("live_blocks"), 0u);
//   RgbImage image;
//   ASSERT_TRUE(ReadPng(shots.File("frame-000100.png"), &image));
//   Rgb corner = image.At(0, 0);
#ifndef DEMO3D_TESTS_HANDSET_RUN_H
#define DEMO3D_TESTS_HANDSET_RUN_H

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "ChildProcess.h"
#include "PngRead.h"
#include "ReadWholeFile.h"
#include "TempFolder.h"

namespace handset_test {

using namespace test_support;

struct HandsetResult : ProcessResult {
    HandsetResult() = default;
    HandsetResult(ProcessResult result) : ProcessResult(std::move(result)) {}

    static std::vector<std::string> Lines(const std::string& text);
    std::vector<std::string> ErrLines() const { return Lines(err); }
    std::string LastLine() const;
    // The key=value pairs of a line.
    static std::map<std::string, std::string> Pairs(const std::string& line);
    // Those of the statistics line (the last line of stdout).
    std::map<std::string, std::string> Stats() const { return Pairs(LastLine()); }
    bool HasStat(const std::string& key) const { return Stats().count(key) > 0; }
    // A whole-number statistic; UINT64_MAX when it is missing.
    uint64_t Stat(const std::string& key) const;
};

// The handset with exactly these arguments (in the given folder, or the test's own),
// headless whatever display the tests have; a window test names its own in environment.
ProcessStart HandsetStart(const std::vector<std::string>& args, const Environment& environment = {},
                          const std::string& folder = std::string());

HandsetResult RunHandset(const std::vector<std::string>& args, const Environment& environment = {},
                         const std::string& folder = std::string());

// The usual run of the real module: seeded, virtual clock, strict about leaks, statistics
// last; extra arguments follow (a later --seed or --frames wins).
std::vector<std::string> DemoArgs(const std::vector<std::string>& extra);
HandsetResult RunDemo(const std::vector<std::string>& extra);

// The demo's clear colour, 0x1999 of 1.0 in each channel (about 0.1), as it comes out of
// an RGB565 bitmap: within one 5-bit step.
constexpr Rgb kClearGrey{26, 26, 26};
constexpr int kRgb565Tolerance = 8;

}  // namespace handset_test

#endif
