/*
 * Builds TGA files byte by byte, loads them through a fake platform and compares the decoded
 * pixels, the reported fields and what the platform still holds. Tga joins header, ID field and
 * body; the fixture's Load stores the result under kName and runs the loader; Pixels copies out
 * the image and ExpectNothingHeld looks at the platform's books. The two table tests make a
 * platform and an image for each row, so that counts start from zero, while the other tests share
 * the fixture's pair. A successful load leaves one live block, so an image has to be freed before
 * the block list can be expected empty.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "FakePlatform.h"
#include "tga_image.h"

namespace {

using Bytes = std::vector<uint8_t>;

// The header values that the tests vary, ordered so that a case can be a short brace list: {2, 2,
// 1, 24, 7} is type 2, 2 x 1 pixels, 24 bits and a 7-byte ID field. Reordering the members would
// change the meaning of those lists without a compile error.
struct Header {
    uint8_t type;
    uint16_t width;
    uint16_t height;
    uint8_t depth;
    uint8_t idLength = 0;
    uint8_t colourMapType = 0;
    uint8_t descriptor = 0;
};

// A TGA file: the 18-byte header, an ID field of idLength bytes, then body as it stands.
Bytes Tga(const Header& h, const Bytes& body)
{
    // Nine zero bytes stand for the colour map's origin, length and entry size and for the image
    // origin. Width and height go low byte first: 4097 is 0x1001 and is stored as 01 10.
    Bytes file = {h.idLength,
                  h.colourMapType,
                  h.type,
                  0,
                  0,
                  0,
                  0,
                  0,
                  0,
                  0,
                  0,
                  0,
                  static_cast<uint8_t>(h.width & 0xFF),
                  static_cast<uint8_t>(h.width >> 8),
                  static_cast<uint8_t>(h.height & 0xFF),
                  static_cast<uint8_t>(h.height >> 8),
                  h.depth,
                  h.descriptor};
    // The filler 0xEE occurs in no pixel data used together with an ID field, so a loader that
    // failed to skip the field would show it in the pixels.
    for (int i = 0; i < h.idLength; ++i) {
        file.push_back(0xEE);
    }
    // The body is not checked against the header, which is what lets a case be too short or too
    // long.
    file.insert(file.end(), body.begin(), body.end());
    return file;
}

// Shortens a file; a size beyond the end would pad it with zeros instead, so callers pass less
// than the full length.
Bytes Cut(Bytes file, size_t size)
{
    file.resize(size);
    return file;
}

Bytes Repeat(const Bytes& pixel, int times)
{
    Bytes out;
    for (int i = 0; i < times; ++i) {
        out.insert(out.end(), pixel.begin(), pixel.end());
    }
    return out;
}

// 128 different blue-green-red pixels and the same as red-green-blue.
Bytes Distinct(bool swapped)
{
    Bytes out;
    for (int i = 0; i < 128; ++i) {
        // Blue alone makes the 128 pixels differ. Red wraps at 256: for i = 100 it is 300 - 256 =
        // 44.
        uint8_t b = static_cast<uint8_t>(i), g = static_cast<uint8_t>(255 - i), r = static_cast<uint8_t>(i * 3);
        if (swapped) {
            out.insert(out.end(), {r, g, b});
        } else {
            out.insert(out.end(), {b, g, r});
        }
    }
    return out;
}

const char kName[] = "image.tga";
const char kTag[] = ".\\src\\tga_image";

class TgaImageTest : public ::testing::Test {
protected:
    void SetUp() override { image.shell = platform.Shell(); }

    // Does not free an image held from before, so calling it twice also exercises the replacement
    // of a buffer.
    bool Load(const Bytes& file)
    {
        platform.files[kName] = file;
        return image.Load(kName);
    }

    // What every load must leave: the file and the file manager released and, for a
    // refused file, no buffer.
    void ExpectNothingHeld()
    {
        EXPECT_EQ(image.pixels, nullptr);
        EXPECT_TRUE(platform.liveBlocks.empty());
        EXPECT_EQ(platform.liveObjects, 0);
    }

    // Returns a copy, which stays valid after FreePixels or another Load. It takes imageSize bytes
    // and so leaves out the extra byte at the end of the block.
    Bytes Pixels() const { return Bytes(image.pixels, image.pixels + image.imageSize); }

    // Declared before image, so it is destroyed after it: the image's destructor still gives its
    // buffer back to a living platform.
    FakePlatform platform;
    TgaImage image;
};

struct LoadCase {
    const char* name;
    Bytes file;
    int32_t width;
    int32_t height;
    GLenum format;
    // The depth that the image must report, which can differ from the header's: a header depth of
    // 31 is expected to come out as 24.
    int32_t bits;
    Bytes pixels;
};

TEST_F(TgaImageTest, LoadsTrueColourFiles)
{
    // The file stores blue, green, red, so 10, 20, 30 in the body is expected as 30, 20, 10 in
    // memory.
    const Bytes rgb = {30, 20, 10, 60, 50, 40};
    // Type 2 is uncompressed and type 10 run-length. In a packet's first byte the top bit marks a
    // run and the low seven bits hold the count less one, so 0x83 is a run of 4 and 0x7F a raw
    // packet of 128 pixels.
    const std::vector<LoadCase> cases = {
        {"24-bit uncompressed", Tga({2, 2, 1, 24}, {10, 20, 30, 40, 50, 60}), 2, 1, GL_RGB, 24, rgb},
        {"32-bit keeps alpha in place", Tga({2, 2, 1, 32}, {1, 2, 3, 4, 5, 6, 7, 8}), 2, 1, GL_RGBA, 32,
         {3, 2, 1, 4, 7, 6, 5, 8}},
        {"ID field skipped", Tga({2, 2, 1, 24, 7}, {10, 20, 30, 40, 50, 60}), 2, 1, GL_RGB, 24, rgb},
        {"one-byte ID field", Tga({2, 2, 1, 24, 1}, {10, 20, 30, 40, 50, 60}), 2, 1, GL_RGB, 24, rgb},
        {"longest ID field", Tga({2, 2, 1, 24, 255}, {10, 20, 30, 40, 50, 60}), 2, 1, GL_RGB, 24, rgb},
        {"bytes after the pixels ignored", Tga({2, 2, 1, 24}, {10, 20, 30, 40, 50, 60, 9, 9, 9}), 2, 1, GL_RGB, 24,
         rgb},
        {"top-left origin kept in file order", Tga({2, 1, 2, 24, 0, 0, 0x20}, {1, 2, 3, 4, 5, 6}), 1, 2, GL_RGB, 24,
         {3, 2, 1, 6, 5, 4}},
        {"run 0x83 gives four copies", Tga({10, 4, 1, 24}, {0x83, 1, 2, 3}), 4, 1, GL_RGB, 24,
         Repeat({3, 2, 1}, 4)},
        {"raw 0x00 gives one pixel", Tga({10, 1, 1, 24}, {0x00, 1, 2, 3}), 1, 1, GL_RGB, 24, {3, 2, 1}},
        {"run 0xFF gives 128 copies", Tga({10, 128, 1, 24}, {0xFF, 1, 2, 3}), 128, 1, GL_RGB, 24,
         Repeat({3, 2, 1}, 128)},
        {"raw 0x7F gives 128 pixels", Tga({10, 64, 2, 24}, [] {
             // One raw packet of 128 pixels fills both rows of the 64 x 2 image, so it also
             // crosses a row end.
             Bytes body = {0x7F};
             Bytes pixels = Distinct(false);
             body.insert(body.end(), pixels.begin(), pixels.end());
             return body;
         }()),
         64, 2, GL_RGB, 24, Distinct(true)},
        {"32-bit run-length", Tga({10, 3, 1, 32}, {0x81, 1, 2, 3, 4, 0x00, 5, 6, 7, 8}), 3, 1, GL_RGBA, 32,
         {3, 2, 1, 4, 3, 2, 1, 4, 7, 6, 5, 8}},
        {"run-length with an ID field", Tga({10, 2, 1, 24, 3}, {0x81, 1, 2, 3}), 2, 1, GL_RGB, 24,
         Repeat({3, 2, 1}, 2)},
        {"depth 31 reads 3 bytes", Tga({2, 1, 1, 31}, {1, 2, 3}), 1, 1, GL_RGB, 24, {3, 2, 1}},
        {"zero width reads nothing", Tga({2, 0, 5, 24}, {}), 0, 5, GL_RGB, 24, {}},
        {"zero height run-length reads nothing", Tga({10, 5, 0, 32}, {}), 5, 0, GL_RGBA, 32, {}},
    };
    for (const LoadCase& c : cases) {
        SCOPED_TRACE(c.name);
        // These hide the fixture's members of the same names; with shared ones, the opened names
        // would add up from row to row.
        FakePlatform platform;
        TgaImage image;
        image.shell = platform.Shell();
        platform.files[kName] = c.file;
        ASSERT_TRUE(image.Load(kName));
        // Holds for the zero-width and zero-height rows too: their image has 0 bytes, and the
        // block checked below has 0 + 1 = 1.
        ASSERT_NE(image.pixels, nullptr);
        EXPECT_EQ(image.width, c.width);
        EXPECT_EQ(image.height, c.height);
        EXPECT_EQ(image.format, c.format);
        EXPECT_EQ(image.type, static_cast<GLenum>(GL_UNSIGNED_BYTE));
        EXPECT_EQ(image.bitsPerPixel, c.bits);
        EXPECT_EQ(image.imageSize, c.pixels.size());
        EXPECT_EQ(Bytes(image.pixels, image.pixels + image.imageSize), c.pixels);
        // Checked while the pixels are still held, so the file and its manager must be gone by the
        // time Load returns, not when the image is freed.
        EXPECT_EQ(platform.liveObjects, 0);
        EXPECT_EQ(platform.openedNames, std::vector<std::string>{kName});
        // One buffer, one byte larger than the image, tagged with the unit.
        ASSERT_EQ(platform.liveBlocks.size(), 1u);
        const FakePlatform::Block& block = platform.liveBlocks.begin()->second;
        EXPECT_EQ(platform.liveBlocks.begin()->first, image.pixels);
        EXPECT_EQ(block.size, c.pixels.size() + 1);
        EXPECT_EQ(block.unit, kTag);
        EXPECT_EQ(block.line, 471);
        image.FreePixels();
        EXPECT_TRUE(platform.liveBlocks.empty());
    }
}

TEST_F(TgaImageTest, RunLengthPacketsCrossingRowsDecodeAsTheUncompressedImage)
{
    // 3 x 3 pixels: a run of four spans rows 0 and 1, a raw packet of three rows 1 and 2.
    const Bytes a = {1, 2, 3}, b = {4, 5, 6}, c = {7, 8, 9}, d = {10, 11, 12}, e = {13, 14, 15};
    // The packets hold 4 + 3 + 2 = 9 pixels, giving the rows a a a, a b c and d e e. They end
    // after pixels 4 and 7, while the rows end after 3 and 6.
    Bytes packets = {0x83};
    packets.insert(packets.end(), a.begin(), a.end());
    packets.push_back(0x02);
    for (const Bytes* p : {&b, &c, &d}) {
        packets.insert(packets.end(), p->begin(), p->end());
    }
    packets.push_back(0x81);
    packets.insert(packets.end(), e.begin(), e.end());
    Bytes plain;
    for (const Bytes* p : {&a, &a, &a, &a, &b, &c, &d, &e, &e}) {
        plain.insert(plain.end(), p->begin(), p->end());
    }

    ASSERT_TRUE(Load(Tga({2, 3, 3, 24}, plain)));
    Bytes expected = Pixels();
    image.FreePixels();
    ASSERT_TRUE(Load(Tga({10, 3, 3, 24}, packets)));
    EXPECT_EQ(Pixels(), expected);
    EXPECT_EQ(image.width, 3);
    EXPECT_EQ(image.height, 3);
    // Keeps the comparison from passing on two empty results; the next check does the same for two
    // loads that both left out the red-blue swap.
    EXPECT_EQ(expected.size(), 27u);
    EXPECT_EQ(Bytes(expected.begin(), expected.begin() + 3), (Bytes{3, 2, 1}));
}

// Runs of every length start at every byte offset modulo the word size, between raw
// packets of one to four pixels, at both depths; the decoded image must equal the same
// pixels stored uncompressed.
TEST_F(TgaImageTest, RunsOfEveryLengthAtEveryAlignmentDecodeAsTheUncompressedImage)
{
    for (uint8_t depth : {24, 32}) {
        SCOPED_TRACE(depth);
        const size_t bytesPerPixel = depth / 8;
        Bytes packets, plain;
        uint32_t serial = 0;
        // Neighbouring pixels differ by 7 in each byte. The shifted term keeps the pattern from
        // repeating after 256 pixels: at 24 bits, pixel 0 is 0, 61, 122 and pixel 256 is 1, 62,
        // 123.
        auto nextPixel = [&serial, bytesPerPixel] {
            Bytes pixel;
            for (size_t b = 0; b < bytesPerPixel; ++b) {
                pixel.push_back(static_cast<uint8_t>(serial * 7 + b * 61 + (serial >> 8)));
            }
            ++serial;
            return pixel;
        };
        for (int length = 1; length <= 128; ++length) {
            for (int raw = 1; raw <= 4; ++raw) {
                packets.push_back(static_cast<uint8_t>(raw - 1));
                for (int i = 0; i < raw; ++i) {
                    const Bytes pixel = nextPixel();
                    packets.insert(packets.end(), pixel.begin(), pixel.end());
                    plain.insert(plain.end(), pixel.begin(), pixel.end());
                }
                const Bytes pixel = nextPixel();
                // Length 1 gives 0x80 and length 128 gives 0xFF, the two ends of the run range.
                packets.push_back(static_cast<uint8_t>(0x7F + length));
                packets.insert(packets.end(), pixel.begin(), pixel.end());
                const Bytes copies = Repeat(pixel, length);
                plain.insert(plain.end(), copies.begin(), copies.end());
            }
        }
        // A length adds 10 raw pixels and four runs, so the total is 128 * 10 + 4 * 8256 = 34304,
        // which still fits the 16-bit width.
        const auto width = static_cast<uint16_t>(plain.size() / bytesPerPixel);
        ASSERT_TRUE(Load(Tga({2, width, 1, depth}, plain)));
        const Bytes expected = Pixels();
        image.FreePixels();
        ASSERT_TRUE(Load(Tga({10, width, 1, depth}, packets)));
        EXPECT_EQ(Pixels(), expected);
        image.FreePixels();
    }
}

struct RefusedCase {
    const char* name;
    Bytes file;
    bool allocates;  // the header passed and the buffer was made before the refusal
};

TEST_F(TgaImageTest, RefusesWhatItCannotHoldAndLeavesNothingBehind)
{
    const Bytes six = {10, 20, 30, 40, 50, 60};
    // The limit lies at 4096 x 4096 x 4 = 67108864 bytes, which another test shows to be taken.
    // 4097 x 4096 and 65535 x 257 at 32 bits exceed it slightly, and 65535 x 65535 needs more than
    // 32 bits to express.
    const std::vector<RefusedCase> cases = {
        {"colour-mapped", Tga({1, 2, 1, 24}, six), false},
        {"colour-mapped run-length", Tga({9, 2, 1, 24}, six), false},
        {"colour-map type 1 on true colour", Tga({2, 2, 1, 24, 0, 1}, six), false},
        {"no image data (type 0)", Tga({0, 2, 1, 24}, six), false},
        {"unknown type", Tga({255, 2, 1, 24}, six), false},
        {"16-bit true colour", Tga({2, 2, 1, 16}, {1, 2, 3, 4}), false},
        {"8-bit grey", Tga({3, 2, 1, 8}, {1, 2}), false},
        {"24-bit grey", Tga({3, 2, 1, 24}, six), false},
        {"24-bit run-length grey", Tga({11, 1, 1, 24}, {0x00, 1, 2, 3}), false},
        {"40-bit depth", Tga({2, 1, 1, 40}, {1, 2, 3, 4, 5}), false},
        {"size past 32 bits", Tga({2, 65535, 65535, 32}, {}), false},
        {"size past the cap", Tga({2, 4097, 4096, 32}, {}), false},
        {"wide size past the cap", Tga({10, 65535, 257, 32}, {}), false},
        {"empty file", {}, false},
        {"short header", Cut(Tga({2, 2, 1, 24}, six), 17), false},
        {"ID field cut short", Cut(Tga({2, 1, 1, 24, 10}, {}), 18 + 4), true},
        {"pixels one byte short", Tga({2, 2, 1, 24}, {10, 20, 30, 40, 50}), true},
        {"no pixels at all", Tga({2, 2, 1, 24}, {}), true},
        {"no packets at all", Tga({10, 2, 1, 24}, {}), true},
        {"packets missing at the end", Tga({10, 4, 1, 24}, {0x81, 1, 2, 3}), true},
        {"run pixel cut short", Tga({10, 2, 1, 24}, {0x81, 1, 2}), true},
        {"raw packet cut short", Tga({10, 3, 1, 24}, {0x02, 1, 2, 3, 4, 5, 6}), true},
        {"run past the image", Tga({10, 2, 1, 24}, {0x83, 1, 2, 3}), true},
        {"raw packet past the image", Tga({10, 2, 1, 24}, {0x02, 1, 2, 3, 4, 5, 6, 7, 8, 9}), true},
        {"run past the image after whole packets", Tga({10, 2, 2, 24}, {0x82, 1, 2, 3, 0x81, 4, 5, 6}), true},
        {"128-pixel run into one pixel", Tga({10, 1, 1, 32}, {0xFF, 1, 2, 3, 4}), true},
    };
    for (const RefusedCase& c : cases) {
        SCOPED_TRACE(c.name);
        FakePlatform platform;
        TgaImage image;
        image.shell = platform.Shell();
        platform.files[kName] = c.file;
        EXPECT_FALSE(image.Load(kName));
        EXPECT_EQ(image.pixels, nullptr);
        EXPECT_TRUE(platform.liveBlocks.empty());
        EXPECT_EQ(platform.liveObjects, 0);
        // The count includes blocks already freed. Together with the empty block list, 1 means
        // that the buffer was made and given back, and 0 that the header was refused first.
        EXPECT_EQ(platform.allocationCount, c.allocates ? 1u : 0u);
    }
}

TEST_F(TgaImageTest, TheLargestImageWithinTheCapIsAllocated)
{
    // Refused only because the pixels are missing: the header itself was taken.
    EXPECT_FALSE(Load(Tga({2, 4096, 4096, 32}, {})));
    EXPECT_EQ(platform.allocationCount, 1u);
    ExpectNothingHeld();
}

TEST_F(TgaImageTest, MissingFileFails)
{
    EXPECT_FALSE(image.Load("missing.tga"));
    EXPECT_EQ(platform.openedNames, std::vector<std::string>{"missing.tga"});
    ExpectNothingHeld();
}

TEST_F(TgaImageTest, NoFileManagerFailsWithoutOpening)
{
    platform.refusedClasses.insert(PLATFORM_CLASS_FILE_MANAGER);
    EXPECT_FALSE(Load(Tga({2, 2, 1, 24}, {10, 20, 30, 40, 50, 60})));
    EXPECT_TRUE(platform.openedNames.empty());
    ExpectNothingHeld();
}

// The file exists, but opening it is made to fail, so the file manager is the one object that the
// loader has to let go.
TEST_F(TgaImageTest, RefusedOpenReleasesTheFileManager)
{
    platform.refuseFileOpen = true;
    EXPECT_FALSE(Load(Tga({2, 2, 1, 24}, {10, 20, 30, 40, 50, 60})));
    ExpectNothingHeld();
}

TEST_F(TgaImageTest, NoShellFails)
{
    image.shell = nullptr;
    EXPECT_FALSE(Load(Tga({2, 2, 1, 24}, {10, 20, 30, 40, 50, 60})));
    EXPECT_TRUE(platform.openedNames.empty());
    ExpectNothingHeld();
}

// The header is good, so the failure comes at the pixel buffer, with the file already open and in
// need of release.
TEST_F(TgaImageTest, ExhaustedMemoryFails)
{
    platform.failAllAllocations = true;
    EXPECT_FALSE(Load(Tga({2, 2, 1, 24}, {10, 20, 30, 40, 50, 60})));
    ExpectNothingHeld();
}

TEST_F(TgaImageTest, LoadingAgainReplacesTheHeldBuffer)
{
    ASSERT_TRUE(Load(Tga({2, 2, 1, 24}, {10, 20, 30, 40, 50, 60})));
    ASSERT_TRUE(Load(Tga({2, 1, 1, 32}, {1, 2, 3, 4})));
    EXPECT_EQ(Pixels(), (Bytes{3, 2, 1, 4}));
    // One block, not two: the first image's buffer was freed when the second took its place.
    EXPECT_EQ(platform.liveBlocks.size(), 1u);
    // A refused second load leaves nothing, not the first image.
    EXPECT_FALSE(Load(Tga({1, 2, 1, 24}, {})));
    ExpectNothingHeld();
}

TEST_F(TgaImageTest, FreePixelsIsHarmlessWhenEmptyAndTheDestructorFrees)
{
    image.FreePixels();
    ASSERT_TRUE(Load(Tga({2, 2, 1, 24}, {10, 20, 30, 40, 50, 60})));
    image.FreePixels();
    image.FreePixels();
    ExpectNothingHeld();

    // Reads the file that the fixture's Load left on the platform under kName.
    auto owned = std::make_unique<TgaImage>();
    owned->shell = platform.Shell();
    ASSERT_TRUE(owned->Load(kName));
    EXPECT_EQ(platform.liveBlocks.size(), 1u);
    owned.reset();
    EXPECT_TRUE(platform.liveBlocks.empty());
}

TEST_F(TgaImageTest, SwapRedBlueFollowsBitsPerPixel)
{
    ASSERT_TRUE(Load(Tga({2, 2, 1, 32}, {1, 2, 3, 4, 5, 6, 7, 8})));
    // Load has already swapped once, and a swap undoes itself.
    image.SwapRedBlue();  // back to the file's order
    EXPECT_EQ(Pixels(), (Bytes{1, 2, 3, 4, 5, 6, 7, 8}));
    image.bitsPerPixel = 24;  // the same bytes as two 3-byte pixels and a spare two
    image.width = 2;
    image.SwapRedBlue();
    EXPECT_EQ(Pixels(), (Bytes{3, 2, 1, 6, 5, 4, 7, 8}));
    image.bitsPerPixel = 8;
    image.SwapRedBlue();
    EXPECT_EQ(Pixels(), (Bytes{3, 2, 1, 6, 5, 4, 7, 8}));
    // Fields that claim more pixels than the buffer holds swap only what is there.
    image.bitsPerPixel = 32;
    // The buffer is still 8 bytes, two pixels of four, although the fields now claim 1000. Bytes 3
    // 2 1 6 and 5 4 7 8 become 1 2 3 6 and 7 4 5 8.
    image.width = 1000;
    image.SwapRedBlue();
    EXPECT_EQ(Pixels(), (Bytes{1, 2, 3, 6, 7, 4, 5, 8}));
}

#ifdef DEMO3D_ASSET_DIR
// The shipped texture: the flag across the full width between t = 0.3 and t = 0.71,
// first row at t = 0 and the canton at the top-left as the flag scene shows it.
TEST_F(TgaImageTest, TheShippedFlagLoadsUprightInTheBand)
{
    std::ifstream in(std::string(DEMO3D_ASSET_DIR) + "/american_flag.tga", std::ios::binary);
    ASSERT_TRUE(in.good());
    Bytes file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(file[2], 10);  // run-length encoded
    ASSERT_TRUE(Load(file));
    // These must stop the test on failure, because the lookup below does no bounds check and
    // counts on 256 x 256 pixels of 3 bytes.
    ASSERT_EQ(image.width, 256);
    ASSERT_EQ(image.height, 256);
    EXPECT_EQ(image.format, static_cast<GLenum>(GL_RGB));
    auto at = [this](int x, int row) {
        const uint8_t* p = image.pixels + (row * 256 + x) * 3;
        return Bytes{p[0], p[1], p[2]};
    };
    const Bytes red = {178, 34, 52}, white = {255, 255, 255}, blue = {60, 59, 110}, neutral = {96, 96, 96};
    // t = 0.3 is row 76.8 and t = 0.71175 is row 182.2; each of 13 stripes is 8.1 rows.
    EXPECT_EQ(at(128, 10), neutral);
    EXPECT_EQ(at(128, 245), neutral);
    // Rows are picked near the middle of a stripe: the bottom one spans 76.8 to 84.9, the next
    // ends at 93.0, and the top one starts at 76.8 + 12 * 8.1 = 174.0. Row 130 is 6.6 stripes up,
    // inside the seventh.
    EXPECT_EQ(at(200, 80), red);    // bottom stripe
    EXPECT_EQ(at(200, 89), white);  // the one above it
    EXPECT_EQ(at(200, 179), red);   // top stripe
    EXPECT_EQ(at(10, 80), red);     // the canton stops above the lower stripes
    EXPECT_EQ(at(3, 181), blue);    // top-left corner: canton
    EXPECT_EQ(at(100, 130), blue);  // the canton's lower right
    EXPECT_EQ(at(110, 130), red);   // right of it, the seventh stripe
    // Fifty stars: the first row's first star is white at its centre.
    EXPECT_EQ(at(8, 176), white);
}
#endif

}  // namespace
