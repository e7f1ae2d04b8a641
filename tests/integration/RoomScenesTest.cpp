// The cube room, the model and the sphere room on the real handset and Mesa, reached with
// the star key. One seeded run visits every playlist scene for 36 frames and comes back
// to the first; the tests read its snapshots.
#include <gtest/gtest.h>

#include <cstdio>
#include <set>
#include <string>
#include <vector>

#include "HandsetRun.h"

namespace {

using handset_test::kRgb565Tolerance;
using handset_test::ReadPng;
using handset_test::Rgb;
using handset_test::RgbImage;

// A multiple of the nine-frame batch, so that a star scripted at frame 36s is delivered
// exactly when frame 36s has been presented: scene s owns frames 36s + 1 to 36s + 36.
constexpr int kFramesPerScene = 36;
constexpr int kScenes = 5;
constexpr int kFrames = kFramesPerScene * (kScenes + 1);  // and back to the first scene

constexpr uint8_t Channel(int raw) { return static_cast<uint8_t>((raw * 255 + 0x8000) / 0x10000); }
constexpr Rgb Colour(int r, int g, int b) { return Rgb{Channel(r), Channel(g), Channel(b)}; }

// The rooms draw their floor and edges unlit, so these come out as they are given.
constexpr Rgb kCubeFloor = Colour(0x428F, 0x170A, 0x1C28);
constexpr Rgb kCubeEdge = Colour(0x547A, 0x1C28, 0x251E);
constexpr Rgb kSphereFloor = Colour(0x170A, 0x428F, 0x1C28);
constexpr Rgb kSphereEdge = Colour(0x1C28, 0x547A, 0x251E);

// The room's centre on the 240 x 320 bitmap: (0, 0, 0) through the room's placement
// (translate (0, 40, -300), turn 30 degrees about x and y, translate (0, 30, -5)) is
// about (-2.5, 68.2, -288.8) in eye space, which the frustum puts at pixel (118, 84).
constexpr int kCentreX = 118;
constexpr int kCentreY = 84;
constexpr int kCentreReach = 12;

size_t CountNear(const RgbImage& image, Rgb colour, int tolerance = kRgb565Tolerance)
{
    size_t count = 0;
    for (uint32_t y = 0; y < image.height; ++y) {
        for (uint32_t x = 0; x < image.width; ++x) {
            count += image.At(x, y).Near(colour, tolerance) ? 1 : 0;
        }
    }
    return count;
}

// The spacecraft is pure green under white light: red and blue stay exactly 0.
size_t CountModelGreen(const RgbImage& image)
{
    size_t count = 0;
    for (uint32_t y = 0; y < image.height; ++y) {
        for (uint32_t x = 0; x < image.width; ++x) {
            Rgb p = image.At(x, y);
            count += (p.red == 0 && p.blue == 0 && p.green >= 40) ? 1 : 0;
        }
    }
    return count;
}

size_t DistinctColours(const RgbImage& image) { return image.Histogram().size(); }

// On a room's first frame every shape stands at the centre and the light, following the
// second shape, has no direction yet: what shows there is the first shape, white, in the
// ambient light alone (0.2 of white), an even grey.
size_t AmbientWhiteNearCentre(const RgbImage& image)
{
    size_t count = 0;
    for (int y = kCentreY - kCentreReach; y <= kCentreY + kCentreReach; ++y) {
        for (int x = kCentreX - kCentreReach; x <= kCentreX + kCentreReach; ++x) {
            Rgb p = image.At(static_cast<uint32_t>(x), static_cast<uint32_t>(y));
            count += p.Near(Rgb{51, 51, 51}, kRgb565Tolerance) ? 1 : 0;
        }
    }
    return count;
}

enum class Seen { Other, CubeRoom, Model, SphereRoom };

const char* Name(Seen seen)
{
    switch (seen) {
    case Seen::CubeRoom:
        return "cube room";
    case Seen::Model:
        return "model";
    case Seen::SphereRoom:
        return "sphere room";
    default:
        return "other";
    }
}

constexpr size_t kFloorPixels = 1000;  // the floor covers about 3000
constexpr size_t kEdgePixels = 100;    // the edge lines about 400
constexpr size_t kModelPixels = 5000;  // the spacecraft about 12000

Seen Classify(const RgbImage& image)
{
    size_t cubeFloor = CountNear(image, kCubeFloor);
    size_t sphereFloor = CountNear(image, kSphereFloor);
    if (cubeFloor >= kFloorPixels && sphereFloor < kEdgePixels) {
        return Seen::CubeRoom;
    }
    if (sphereFloor >= kFloorPixels && cubeFloor < kEdgePixels) {
        return Seen::SphereRoom;
    }
    if (CountModelGreen(image) >= kModelPixels && cubeFloor < kEdgePixels && sphereFloor < kEdgePixels) {
        return Seen::Model;
    }
    return Seen::Other;
}

class RoomScenesTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        shots = new handset_test::TempFolder;
        std::string keys;
        for (int s = 1; s <= kScenes; ++s) {
            keys += (keys.empty() ? "" : ",") + std::to_string(kFramesPerScene * s) + ":star";
        }
        run = new handset_test::HandsetResult(handset_test::RunDemo(
            {"--frames", std::to_string(kFrames), "--every", "1", "--shots", shots->Path(), "--keys", keys}));
    }

    static void TearDownTestSuite()
    {
        delete run;
        run = nullptr;
        delete shots;
        shots = nullptr;
    }

    void SetUp() override { ASSERT_EQ(run->exitCode, 0) << run->err; }

    static RgbImage Frame(int frame)
    {
        char name[32];
        std::snprintf(name, sizeof name, "frame-%06d.png", frame);
        RgbImage image;
        std::string error;
        EXPECT_TRUE(ReadPng(shots->File(name), &image, &error)) << name << ": " << error;
        return image;
    }
    // The first and the last frame of the scene that is current after `stars` presses.
    static RgbImage FirstFrameOf(int stars) { return Frame(kFramesPerScene * stars + 1); }
    static RgbImage LastFrameOf(int stars) { return Frame(kFramesPerScene * (stars + 1)); }

    // How many scenes come before the cube room: the one place where the last frames
    // read cube room, model, sphere room in a row. -1 when there is none or more than one.
    static int ScenesBeforeTheRooms()
    {
        std::vector<Seen> seen;
        for (int s = 0; s < kScenes; ++s) {
            seen.push_back(Classify(LastFrameOf(s)));
        }
        int found = -1;
        for (int s = 0; s + 2 < kScenes; ++s) {
            if (seen[s] == Seen::CubeRoom && seen[s + 1] == Seen::Model && seen[s + 2] == Seen::SphereRoom) {
                if (found >= 0) {
                    return -1;
                }
                found = s;
            }
        }
        for (int s = 0; s < kScenes && found < 0; ++s) {
            ADD_FAILURE() << "scene " << s << " reads as " << Name(seen[s]);
        }
        return found;
    }

    static handset_test::TempFolder* shots;
    static handset_test::HandsetResult* run;
};

handset_test::TempFolder* RoomScenesTest::shots = nullptr;
handset_test::HandsetResult* RoomScenesTest::run = nullptr;

TEST_F(RoomScenesTest, CubeRoomModelAndSphereRoomFollowOneAnother)
{
    int before = ScenesBeforeTheRooms();
    ASSERT_GE(before, 0);
    EXPECT_LE(before, kScenes - 3);
    // The scenes around them are none of the three.
    for (int s = 0; s < kScenes; ++s) {
        if (s < before || s > before + 2) {
            EXPECT_EQ(Classify(LastFrameOf(s)), Seen::Other) << "scene " << s;
        }
    }
}

struct Room {
    const char* name;
    int place;  // after the cube room
    Rgb floor;
    Rgb edge;
    Rgb otherFloor;
};

TEST_F(RoomScenesTest, EachRoomShowsItsFloorItsEdgesAndItsShapes)
{
    int before = ScenesBeforeTheRooms();
    ASSERT_GE(before, 0);
    const Room rooms[] = {
        {"cube room", 0, kCubeFloor, kCubeEdge, kSphereFloor},
        {"sphere room", 2, kSphereFloor, kSphereEdge, kCubeFloor},
    };
    for (const Room& room : rooms) {
        RgbImage last = LastFrameOf(before + room.place);
        EXPECT_GE(CountNear(last, room.floor), kFloorPixels) << room.name;
        EXPECT_GE(CountNear(last, room.edge), kEdgePixels) << room.name;
        EXPECT_LT(CountNear(last, room.otherFloor), kEdgePixels) << room.name;
        // 36 frames in, the shapes have spread through the room, each lit in its own
        // colour: far more colours than the room, the block game and the clear colour.
        EXPECT_GE(DistinctColours(last), 25u) << room.name;

        // The first frame: everything at the centre, the first shape white in front.
        RgbImage first = FirstFrameOf(before + room.place);
        EXPECT_GE(CountNear(first, room.floor), kFloorPixels) << room.name;
        EXPECT_GE(AmbientWhiteNearCentre(first), 50u) << room.name;
    }
}

TEST_F(RoomScenesTest, TheModelIsAGreenSpacecraftThatTumbles)
{
    int before = ScenesBeforeTheRooms();
    ASSERT_GE(before, 0);
    RgbImage first = FirstFrameOf(before + 1);
    RgbImage last = LastFrameOf(before + 1);
    EXPECT_GE(CountModelGreen(first), kModelPixels);
    EXPECT_GE(CountModelGreen(last), kModelPixels);
    // Lit by one light fixed to the viewer, its flat faces come in many shades.
    EXPECT_GE(DistinctColours(last), 20u);
    EXPECT_NE(first.pixels, last.pixels) << "35 frames of turning change the picture";
}

TEST_F(RoomScenesTest, ARunThroughEveryRoomAndBackEndsWithNothingLive)
{
    EXPECT_EQ(run->Stat("frames"), static_cast<uint64_t>(kFrames));
    EXPECT_EQ(run->Stat("live_blocks"), 0u) << run->LastLine();
    EXPECT_EQ(run->Stat("live_objects"), 0u) << run->LastLine();
    // Back at the first scene, which is none of the three.
    EXPECT_EQ(Classify(LastFrameOf(kScenes)), Seen::Other);
}

}  // namespace
