// The spring scene on the real handset and Mesa: its three strands show in a snapshot.
#include <gtest/gtest.h>
#include <png.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/wait.h>
#include <vector>

namespace {

struct Image {
    int width = 0;
    int height = 0;
    std::vector<unsigned char> rgb;
};

bool ReadPng(const std::string& path, Image* image)
{
    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&png, path.c_str())) {
        return false;
    }
    png.format = PNG_FORMAT_RGB;
    image->width = static_cast<int>(png.width);
    image->height = static_cast<int>(png.height);
    image->rgb.resize(PNG_IMAGE_SIZE(png));
    bool ok = png_image_finish_read(&png, nullptr, image->rgb.data(), 0, nullptr) != 0;
    png_image_free(&png);
    return ok;
}

struct HandsetRun {
    int exitCode = -1;
    std::string output;
};

HandsetRun RunHandset(const std::string& arguments)
{
    HandsetRun run;
    std::string command = std::string("'") + DEMO3D_HANDSET + "' " + arguments + " '" + DEMO3D_MODULE + "' 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) {
        return run;
    }
    char buffer[4096];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) {
        run.output.append(buffer, n);
    }
    int status = pclose(pipe);
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

// Pixels of exactly one pure colour: the strands and head cubes are drawn unlit in pure
// red, blue and green, which no other scene's shaded or textured surfaces produce.
long CountExactly(const Image& image, unsigned char r, unsigned char g, unsigned char b)
{
    long count = 0;
    for (size_t i = 0; i + 2 < image.rgb.size(); i += 3) {
        count += image.rgb[i] == r && image.rgb[i + 1] == g && image.rgb[i + 2] == b ? 1 : 0;
    }
    return count;
}

struct Strands {
    long red = 0;
    long blue = 0;
    long green = 0;
    bool AllThree() const { return red >= kEnough && blue >= kEnough && green >= kEnough; }
    static constexpr long kEnough = 30;
};

// Presses star `presses` times, one batch apart from the start, lets the scene that is
// then current run for 72 frames and snapshots the last frame.
bool SnapshotAfterStars(int presses, const std::string& folder, Strands* strands, std::string* shot, HandsetRun* run)
{
    std::string keys;
    for (int i = 1; i <= presses; ++i) {
        keys += (keys.empty() ? "" : ",") + std::to_string(9 * i) + ":star";
    }
    const int frames = 9 * (presses + 1) + 72;
    std::string arguments = "--seed 7 --frames " + std::to_string(frames) + " --every " + std::to_string(frames) +
                            " --shots '" + folder + "' --stats --strict";
    if (!keys.empty()) {
        arguments += " --keys " + keys;
    }
    *run = RunHandset(arguments);
    char name[32];
    std::snprintf(name, sizeof name, "/frame-%06d.png", frames);
    *shot = folder + name;
    Image image;
    if (run->exitCode != 0 || !ReadPng(*shot, &image)) {
        return false;
    }
    strands->red = CountExactly(image, 255, 0, 0);
    strands->blue = CountExactly(image, 0, 0, 255);
    strands->green = CountExactly(image, 0, 255, 0);
    return true;
}

TEST(SpringSceneOnMesa, ASnapshotOfTheSpringSceneShowsRedBlueAndGreenStrands)
{
    std::string base = ::testing::TempDir() + "spring-scene-XXXXXX";
    std::vector<char> pattern(base.begin(), base.end());
    pattern.push_back('\0');
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    const std::string folder(pattern.data());

    // The spring scene closes the playlist; whatever scenes come before it, one of the
    // first eight visits reaches it.
    bool found = false;
    for (int presses = 0; presses < 8 && !found; ++presses) {
        Strands strands;
        std::string shot;
        HandsetRun run;
        ASSERT_TRUE(SnapshotAfterStars(presses, folder, &strands, &shot, &run))
            << "presses " << presses << ", exit " << run.exitCode << ":\n" << run.output;
        // Every run shuts down cleanly, whatever scene it ends in.
        EXPECT_NE(run.output.find("live_blocks=0 live_objects=0"), std::string::npos) << run.output;
        found = strands.AllThree();
        if (found) {
            std::printf("spring scene after %d star presses: %s (red %ld, blue %ld, green %ld pixels)\n", presses,
                        shot.c_str(), strands.red, strands.blue, strands.green);
        }
    }
    EXPECT_TRUE(found) << "no snapshot in " << folder << " shows the three strands";
}

}  // namespace
