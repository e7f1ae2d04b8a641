// The feature scenes drawn by Mesa's ES 1.x here and by the WebGL library in headless
// Chromium (whose results file DEMO3D_WEB_GLES1_RESULTS names) must agree tile by tile;
// the rule cases must hold in the browser, and the ones ES 1.1 shares on Mesa too.
#include "FeatureScenes.h"
#include "MesaTiles.h"
#include "RuleCases.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Mean absolute difference per channel allowed, in 1/255 steps.
constexpr double kTolerance = 0.5;

// The results file as Browser() parsed it. An empty path means the environment variable was unset;
// a path with loaded still false means that no "done" line was read, as with a missing or cut-off
// file.
struct BrowserResults {
    bool loaded = false;
    std::string path;
    std::map<std::string, std::vector<unsigned char>> tiles;
    std::map<std::string, std::string> rules;
    std::map<std::string, std::string> api;
    // WebGL's own errors after each tile ("tile:Name") and rule case ("rule:Name").
    std::map<std::string, std::string> webGl;
    std::vector<std::string> notes;
};

// Turns each pair of hex digits into a byte: "00ff" gives 0 and 255. A last digit without a
// partner is dropped, and std::stoi throws on a pair that does not start with a number.
std::vector<unsigned char> FromHex(const std::string& hex)
{
    std::vector<unsigned char> bytes;
    for (size_t index = 0; index + 1 < hex.size(); index += 2) {
        bytes.push_back(static_cast<unsigned char>(std::stoi(hex.substr(index, 2), nullptr, 16)));
    }
    return bytes;
}

// Parses the file on the first call and hands every test the same result, so the environment
// variable has to be set before then.
const BrowserResults& Browser()
{
    static const BrowserResults results = [] {
        BrowserResults loaded;
        const char* path = std::getenv("DEMO3D_WEB_GLES1_RESULTS");
        // The path stays empty here, which makes REQUIRE_BROWSER_RESULTS skip the test instead of
        // failing it.
        if (path == nullptr) return loaded;
        loaded.path = path;
        std::ifstream file(path);
        std::string line;
        while (std::getline(file, line)) {
            std::istringstream fields(line);
            std::string kind, name;
            // The extraction stops at white space, so the rest of the line still begins with its
            // separator. That one space is erased below, while spaces inside a message survive.
            fields >> kind >> name;
            std::string rest;
            std::getline(fields, rest);
            if (!rest.empty() && rest[0] == ' ') rest.erase(0, 1);
            if (kind == "tile") {
                loaded.tiles[name] = FromHex(rest);
            } else if (kind == "rule") {
                loaded.rules[name] = rest;
            } else if (kind == "webgl") {
                loaded.webGl[name] = rest;
            } else if (kind == "api") {
                loaded.api[name] = rest;
            } else if (kind == "note") {
                loaded.notes.push_back(name + " " + rest);
            } else if (kind == "done") {
                // The page writes this line last, even when it got no WebGL 2 context; the tile
                // and rule tests then fail on their absent entries.
                loaded.loaded = true;
            }
        }
        return loaded;
    }();
    return results;
}

// Opens Mesa once and keeps the failure text, so each test that calls this reports the failure.
// ADD_FAILURE does not end the caller, which goes on to its own assertion on WithFreshContext.
MesaTiles& Mesa()
{
    static MesaTiles mesa;
    static const std::string failure = mesa.Open();
    if (!failure.empty()) ADD_FAILURE() << "Mesa: " << failure;
    return mesa;
}

void WritePpm(const std::string& path, const std::vector<unsigned char>& rgba)
{
    std::ofstream file(path, std::ios::binary);
    file << "P6\n" << kTileSize << " " << kTileSize << "\n255\n";
    // Rows lie bottom first in the buffer, as glReadPixels delivers them, but a PPM starts at the
    // top. For a side of 32 the first pixel written is at byte 31 * 32 * 4 = 3968. Alpha is left
    // out.
    for (int y = kTileSize - 1; y >= 0; --y) {
        for (int x = 0; x < kTileSize; ++x) {
            file.write(reinterpret_cast<const char*>(&rgba[(static_cast<size_t>(y) * kTileSize + x) * 4]), 3);
        }
    }
}

// Without a results file named there is nothing to compare (the binary run by hand);
// a named file that the browser did not finish is a failure.
// The library never makes WebGL raise an error, whatever the program does.
std::string WebGlErrorsAfter(const std::string& name)
{
    // A line that is absent must not pass for "none", so it yields a text that fails the callers'
    // comparison.
    const auto found = Browser().webGl.find(name);
    return found == Browser().webGl.end() ? "not reported" : found->second;
}

// This has to be a macro: GTEST_SKIP and ASSERT_TRUE return from the function they stand in, and
// from a helper the test would carry on.
#define REQUIRE_BROWSER_RESULTS()                                                                  \
    if (Browser().path.empty()) {                                                                  \
        GTEST_SKIP() << "no DEMO3D_WEB_GLES1_RESULTS: run scripts/test-web.sh, which renders them"; \
    }                                                                                              \
    ASSERT_TRUE(Browser().loaded) << Browser().path << " is incomplete: the browser did not finish"

class FeatureTile : public testing::TestWithParam<size_t> {};

TEST_P(FeatureTile, MatchesMesaOrTheEsRule)
{
    REQUIRE_BROWSER_RESULTS();
    const FeatureScene& scene = kFeatureScenes[GetParam()];
    const auto found = Browser().tiles.find(scene.name);
    ASSERT_NE(found, Browser().tiles.end()) << "the browser drew no tile " << scene.name;
    EXPECT_EQ(WebGlErrorsAfter(std::string("tile:") + scene.name), "none") << "WebGL's errors after " << scene.name;
    const std::vector<unsigned char>& web = found->second;
    // The reference writes through a bare pointer, so the buffer needs its full 32 * 32 * 4 = 4096
    // bytes beforehand.
    std::vector<unsigned char> expected(static_cast<size_t>(kTileSize) * kTileSize * 4, 0);
    if (scene.reference != nullptr) {
        scene.reference(expected.data());
    } else {
        ASSERT_TRUE(Mesa().WithFreshContext(scene.draw, &expected)) << "no Mesa context";
    }
    // The loop below indexes both pictures by the browser's size, and WritePpm reads a whole tile,
    // so a short tile must stop here.
    ASSERT_EQ(web.size(), expected.size());
    double total = 0.0;
    int largest = 0;
    for (size_t index = 0; index < web.size(); ++index) {
        const int difference = std::abs(static_cast<int>(web[index]) - static_cast<int>(expected[index]));
        total += difference;
        largest = std::max(largest, difference);
    }
    // The mean runs over all 4096 channels, alpha included. Two pixels off by 255 in every channel
    // give 2040 / 4096, about 0.498, and pass; three give about 0.747 and fail.
    const double mean = total / static_cast<double>(web.size());
    RecordProperty("mean_difference", std::to_string(mean));
    if (mean > kTolerance) {
        const std::string stem = Browser().path + "." + scene.name;
        WritePpm(stem + ".expected.ppm", expected);
        WritePpm(stem + ".web.ppm", web);
    }
    EXPECT_LE(mean, kTolerance) << scene.name << ": largest channel difference " << largest << " (pictures in "
                                << Browser().path << "." << scene.name << ".*.ppm)";
}

INSTANTIATE_TEST_SUITE_P(Scenes, FeatureTile, testing::Range<size_t>(0, kFeatureSceneCount),
                         [](const testing::TestParamInfo<size_t>& info) { return kFeatureScenes[info.param].name; });

class Rule : public testing::TestWithParam<size_t> {};

TEST_P(Rule, HoldsInTheBrowser)
{
    REQUIRE_BROWSER_RESULTS();
    const RuleCase& rule = kRuleCases[GetParam()];
    const auto found = Browser().rules.find(rule.name);
    ASSERT_NE(found, Browser().rules.end()) << "the browser ran no case " << rule.name;
    // The browser writes "ok" for an empty problem, else the case's own message, which then shows
    // in this failure.
    EXPECT_EQ(found->second, "ok") << rule.name;
    EXPECT_EQ(WebGlErrorsAfter(std::string("rule:") + rule.name), "none") << "WebGL's errors after " << rule.name;
}

// Checks the table itself against Mesa wherever Mesa keeps the ES 1.0 rule.
TEST_P(Rule, HoldsOnMesaToo)
{
    const RuleCase& rule = kRuleCases[GetParam()];
    if (!rule.mesaAgrees) GTEST_SKIP() << "Mesa's ES 1.1 differs here";
    std::string problem;
    // This runs without a results file too. The assertion matters because problem stays empty, as
    // if the rule held, when no context was made.
    ASSERT_TRUE(Mesa().WithFreshContext([&problem, &rule](const TileGl& gl) { problem = rule.run(gl); }));
    EXPECT_EQ(problem, "") << rule.name;
}

INSTANTIATE_TEST_SUITE_P(Cases, Rule, testing::Range<size_t>(0, kRuleCaseCount),
                         [](const testing::TestParamInfo<size_t>& info) { return kRuleCases[info.param].name; });

class LibraryApi : public testing::TestWithParam<const char*> {};

TEST_P(LibraryApi, BehavesInTheBrowser)
{
    REQUIRE_BROWSER_RESULTS();
    const auto found = Browser().api.find(GetParam());
    ASSERT_NE(found, Browser().api.end()) << "the browser ran no case " << GetParam();
    EXPECT_EQ(found->second, "ok") << GetParam();
}

// These names repeat those in kApiCases of BrowserMain.cpp. One that stands only here fails as not
// run; one that stands only there is not looked up.
INSTANTIATE_TEST_SUITE_P(Cases, LibraryApi,
                         testing::Values("ContextsKeepTheirOwnState", "NoCurrentContextDoesNothing",
                                         "ViewportFollowsFramebufferSize", "FloatFormsMatchFixedOnes", "RepeatedDrawsSetOnlyWhatChanged",
                                         "NoContextWithoutWebGl"),
                         [](const testing::TestParamInfo<const char*>& info) { return std::string(info.param); });

TEST(BrowserNotes, SteadyFramesAllocateNothing)
{
    REQUIRE_BROWSER_RESULTS();
    bool measured = false;
    for (const std::string& note : Browser().notes) {
        std::cout << "browser: " << note << "\n";
        // Searching backwards from position 0 can match only at the start, so this tests for the
        // prefix.
        EXPECT_NE(note.rfind("failure", 0), 0u) << note;
        std::istringstream fields(note);
        std::string name;
        // If the line ends after the frame count, allocations keeps its -1 and fails below rather
        // than passing as zero.
        long frames = 0, allocations = -1;
        fields >> name >> frames >> allocations;
        if (name == "steady-allocations") {
            measured = true;
            EXPECT_GT(frames, 0);
            EXPECT_EQ(allocations, 0) << "allocations over " << frames << " steady frames";
        }
    }
    EXPECT_TRUE(measured) << "the browser reported no steady-frame measurement";
}

}  // namespace
