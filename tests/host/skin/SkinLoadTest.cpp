// Reading skins: the stored ones load and their regions are the keys drawn; a broken
// skin is refused with one line that names its file and the fault.
#include <gtest/gtest.h>
#include <png.h>

#include <filesystem>
#include <fstream>

#include "PlatformContract.h"
#include "Skin.h"
#include "SkinCatalog.h"
#include "TempFolder.h"

namespace {

using test_support::TempFolder;

// Runs Skin::Load, Skin::Describe and SkinCatalog over the stored skins and over folders made on
// the spot. WriteFile and WritePng put a description and an image into a temporary folder, and two
// tables of damaged descriptions feed the parameterised tests, each row holding the words its
// message must contain. Failures come back as false with an error string, so the tests look at
// both. The catalog tests cover the step before loading, from a name or path to a folder, and the
// listing of a whole catalog.
void WriteFile(const std::string& path, const std::string& text)
{
    std::ofstream out(path, std::ios::binary);
    out << text;
}

// A plain grey picture of this size, as a skin's image.
void WritePng(const std::string& path, uint32_t width, uint32_t height)
{
    // Three bytes a pixel, matching PNG_FORMAT_RGB below. The cast makes the whole product a
    // size_t.
    std::vector<uint8_t> rgb(static_cast<size_t>(width) * height * 3, 0x80);
    png_image image{};
    // libpng refuses an image whose version field is not set to this; the other fields start
    // zeroed.
    image.version = PNG_IMAGE_VERSION;
    image.width = width;
    image.height = height;
    image.format = PNG_FORMAT_RGB;
    // The row stride of 0 tells libpng that rows follow each other without gaps, as they do in the
    // vector. A failed ASSERT returns from this helper only, so the calling test carries on with
    // the failure recorded.
    ASSERT_TRUE(png_image_write_to_file(&image, path.c_str(), 0, rgb.data(), 0, nullptr)) << image.message;
}

TEST(StoredSkins, LoadWithEveryKeyOfTheKeypadAndTheScreenAtTheDeviceSize)
{
    SkinCatalog catalog(DEMO3D_SKINS_DIR);
    std::vector<std::string> names = catalog.Names();
    // These two checks also keep the loop below from passing on an empty catalog.
    ASSERT_NE(std::find(names.begin(), names.end(), SkinCatalog::kDefault), names.end());
    ASSERT_NE(std::find(names.begin(), names.end(), "candybar176"), names.end());
    for (const std::string& name : names) {
        std::string folder;
        std::string error;
        ASSERT_TRUE(catalog.Resolve(name, &folder, &error)) << error;
        Skin skin;
        ASSERT_TRUE(Skin::Load(folder, &skin, &error)) << error;
        EXPECT_EQ(skin.name, name);
        EXPECT_EQ(skin.keys.size(), 17u) << name;
        // Equal sizes mean that one device pixel is one pixel of the skin's image. The screen's
        // sides are signed, hence the casts.
        EXPECT_EQ(static_cast<uint32_t>(skin.screen.width), skin.deviceWidth) << name;
        EXPECT_EQ(static_cast<uint32_t>(skin.screen.height), skin.deviceHeight) << name;
        // The middle of each key's region sends that key and no other.
        for (const KeyRegion& key : skin.keys) {
            SkinRect bounds = key.Bounds();
            int32_t x = bounds.x + bounds.width / 2;
            int32_t y = bounds.y + bounds.height / 2;
            if (key.Name() == "up" || key.Name() == "down") {
                // The ring's sectors: their middle along the ring, not of their box.
                y = key.Name() == "up" ? bounds.y + 3 : bounds.y + bounds.height - 3;
            } else if (key.Name() == "left" || key.Name() == "right") {
                x = key.Name() == "left" ? bounds.x + 3 : bounds.x + bounds.width - 3;
            }
            // The lookup goes through the whole skin, not this key alone, so a neighbour's region
            // covering the point shows up as another name.
            const KeyRegion* found = skin.KeyAt(x, y);
            ASSERT_NE(found, nullptr) << name << ": " << key.Name() << " at " << x << "," << y;
            EXPECT_EQ(found->Name(), key.Name()) << name;
        }
        // Nothing in the screen is a key.
        EXPECT_EQ(skin.KeyAt(skin.screen.x + skin.screen.width / 2, skin.screen.y + skin.screen.height / 2), nullptr);
    }
}

TEST(StoredSkins, TheStarKeySendsTheNextSceneCode)
{
    Skin skin;
    std::string error;
    ASSERT_TRUE(Skin::Load(std::string(DEMO3D_SKINS_DIR) + "/" + SkinCatalog::kDefault, &skin, &error)) << error;
    // Found by the platform's code and then checked by name, which ties the constant in the
    // contract to the key called "star" in the description.
    const KeyRegion* star = skin.KeyWithCode(PLATFORM_KEY_STAR);
    ASSERT_NE(star, nullptr);
    EXPECT_EQ(star->Name(), "star");
}

// One row of the table: what is put into the folder, and which file and fault the refusal must
// name. Rows are plain literals, so the SCREEN, DEVICE and KEYS pieces can be joined to them at
// compile time.
struct BrokenSkin {
    const char* name;
    const char* description;  // null: no skin.json
    bool image;               // false: no skin.png
    const char* file;         // the file the message names
    const char* fault;        // what it must say about it
};

// A 40x60 picture; the valid description these break is
//   {"name": "t", "screen": {"x": 4, "y": 4, "width": 32, "height": 24},
//    "device": {"width": 32, "height": 24},
//    "keys": [{"key": "5", "rect": [4, 40, 10, 10]}, {"key": "up", "polygon": [[20, 30], [30, 30], [25, 38]]}]}
#define SCREEN R"("screen": {"x": 4, "y": 4, "width": 32, "height": 24})"
// A macro, like its neighbours, because adjacent string literals join into one: a row swaps the
// piece it breaks and keeps the others valid.
#define DEVICE R"("device": {"width": 32, "height": 24})"
#define KEYS R"("keys": [{"key": "5", "rect": [4, 40, 10, 10]}, {"key": "up", "polygon": [[20, 30], [30, 30], [25, 38]]}])"

// The Valid row shows that the shared pieces load, so each other row fails through its own damage.
// Some sit close to a limit: a screen at x = 10 and 32 wide ends at 42 in an image 40 wide, a key
// at 35 and 10 wide ends at 45, and a corner at y = 61 is just below the image's 60. 4e999 is
// beyond what a double can hold, and 18446744073709551615 is the largest unsigned 64-bit number.
const BrokenSkin kBrokenSkins[] = {
    {"Valid", "{\"name\": \"t\", " SCREEN ", " DEVICE ", " KEYS "}", true, "", ""},
    {"NoDescription", nullptr, true, "skin.json", "no such file"},
    {"NoImage", "{\"name\": \"t\", " SCREEN ", " DEVICE ", " KEYS "}", false, "skin.png", "no such file"},
    {"InvalidJson", "{\"name\": \"t\", " SCREEN ", ", true, "skin.json", "not valid JSON: "},
    {"NotAnObject", "[1, 2]", true, "skin.json", "not a JSON object"},
    {"NumberBeyondADouble", "{\"name\": 4e999}", true, "skin.json", "not valid JSON: "},
    {"NoScreen", "{\"name\": \"t\", " DEVICE ", " KEYS "}", true, "skin.json", "has no \"screen\""},
    {"ScreenOutsideImage", R"({"name": "t", "screen": {"x": 10, "y": 4, "width": 32, "height": 24}, )" DEVICE ", " KEYS "}",
     true, "skin.json", "the screen 32x24 at (10, 4) lies outside the image of 40x60"},
    {"ScreenNegative", R"({"name": "t", "screen": {"x": -1, "y": 4, "width": 32, "height": 24}, )" DEVICE ", " KEYS "}",
     true, "skin.json", "lies outside the image"},
    {"ScreenSideNotWhole", R"({"name": "t", "screen": {"x": 4, "y": 4, "width": 32.5, "height": 24}, )" DEVICE ", " KEYS "}",
     true, "skin.json", "the screen's width is not a whole number"},
    {"DeviceWidthZero", "{\"name\": \"t\", " SCREEN R"(, "device": {"width": 0, "height": 24}, )" KEYS "}", true,
     "skin.json", "the device's width is 0, not from 1 to 4096"},
    {"HugeNumber", "{\"name\": \"t\", " SCREEN R"(, "device": {"width": 18446744073709551615, "height": 24}, )" KEYS "}",
     true, "skin.json", "the device's width is out of range"},
    {"KeyRectOutsideImage", "{\"name\": \"t\", " SCREEN ", " DEVICE R"(, "keys": [{"key": "5", "rect": [35, 40, 10, 10]}]})",
     true, "skin.json", "key \"5\"'s region 10x10 at (35, 40) lies outside the image of 40x60"},
    {"KeyCornerOutsideImage",
     "{\"name\": \"t\", " SCREEN ", " DEVICE R"(, "keys": [{"key": "up", "polygon": [[20, 30], [30, 61], [25, 38]]}]})",
     true, "skin.json", "key \"up\"'s corner (30, 61) lies outside the image of 40x60"},
    {"UnknownKey", "{\"name\": \"t\", " SCREEN ", " DEVICE R"(, "keys": [{"key": "send", "rect": [4, 40, 10, 10]}]})",
     true, "skin.json", "keys[0]: unknown key \"send\" (known: 0, 1,"},
    {"DuplicateKey",
     "{\"name\": \"t\", " SCREEN ", " DEVICE
     R"(, "keys": [{"key": "5", "rect": [4, 40, 10, 10]}, {"key": "5", "rect": [20, 40, 10, 10]}]})",
     true, "skin.json", "keys[1]: key \"5\" appears more than once"},
    {"RectAndPolygon",
     "{\"name\": \"t\", " SCREEN ", " DEVICE
     R"(, "keys": [{"key": "5", "rect": [4, 40, 10, 10], "polygon": [[1, 1], [2, 2], [1, 2]]}]})",
     true, "skin.json", "key \"5\" needs exactly one of \"rect\" and \"polygon\""},
    {"PolygonOfTwoCorners", "{\"name\": \"t\", " SCREEN ", " DEVICE R"(, "keys": [{"key": "up", "polygon": [[1, 1], [2, 2]]}]})",
     true, "skin.json", "\"polygon\" is not a list of 3 to 64 corners"},
    {"RectOfThree", "{\"name\": \"t\", " SCREEN ", " DEVICE R"(, "keys": [{"key": "5", "rect": [4, 40, 10]}]})", true,
     "skin.json", "\"rect\" is not [x, y, width, height]"},
    {"KeyNameNotString", "{\"name\": \"t\", " SCREEN ", " DEVICE R"(, "keys": [{"key": 5, "rect": [4, 40, 10, 10]}]})",
     true, "skin.json", "keys[0].key is not a string"},
    {"NameEmpty", "{\"name\": \"\", " SCREEN ", " DEVICE ", " KEYS "}", true, "skin.json",
     "\"name\" is not a string of 1 to 64 characters"},
};

class BrokenSkins : public ::testing::TestWithParam<BrokenSkin> {};

TEST_P(BrokenSkins, AreRefusedWithOneLineNamingTheFileAndTheFault)
{
    const BrokenSkin& c = GetParam();
    TempFolder folder;
    // A null description leaves the file out altogether, which is a different fault from a file
    // that cannot be parsed.
    if (c.description != nullptr) {
        WriteFile(folder.File("skin.json"), c.description);
    }
    if (c.image) {
        // The size the table's messages quote as 40x60; changing it here means changing those rows
        // and their coordinates.
        WritePng(folder.File("skin.png"), 40, 60);
    }
    Skin skin;
    // A marker, to show afterwards whether a failed load wrote to the caller's skin.
    skin.name = "untouched";
    std::string error;
    bool loaded = Skin::Load(folder.Path(), &skin, &error);
    // A row that names no fault must load; returning here keeps it away from the refusal checks.
    if (std::string(c.fault).empty()) {
        ASSERT_TRUE(loaded) << error;
        EXPECT_EQ(skin.name, "t");
        EXPECT_EQ(skin.width, 40u);
        EXPECT_EQ(skin.height, 60u);
        EXPECT_EQ(skin.keys.size(), 2u);
        return;
    }
    ASSERT_FALSE(loaded);
    EXPECT_EQ(skin.name, "untouched") << "a refused skin leaves the one given alone";
    EXPECT_EQ(error.find('\n'), std::string::npos) << error;
    // rfind with position 0 can match only at the start, so the message has to begin with the
    // file's full path and a colon.
    EXPECT_EQ(error.rfind(folder.File(c.file) + ": ", 0), 0u) << error;
    EXPECT_NE(error.find(c.fault), std::string::npos) << error;
}

// Row names become part of the test names, where GoogleTest takes only letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(Table, BrokenSkins, ::testing::ValuesIn(kBrokenSkins),
                         [](const ::testing::TestParamInfo<BrokenSkin>& info) { return std::string(info.param.name); });

// Text of a skin in a message, as in a key script's: quoted, at most 60 bytes of it, no
// control or non-ASCII byte, however long or hostile the value (nlohmann's own parse
// messages echo the bytes they read).
struct HostileText {
    const char* name;
    std::string description;
    std::string said;  // the value as the message quotes it
};

// GoogleTest calls this when it prints a parameter, so a failure shows the row's short name and
// not thousands of bytes of description.
void PrintTo(const HostileText& c, std::ostream* out) { *out << c.name; }

// The doubled backslash leaves a JSON escape in the text, six characters that the parser turns
// into one byte. The value read is thus 1 + 4 + 5000 = 5005 bytes long.
const std::string kLongName = "\\u001b[31m" + std::string(5000, 'a');
// Sixty bytes of the value are kept: the escape byte, the four of "[31m" and 55 letters. The limit
// counts bytes of the value, so the four characters written for the escape byte count as one.
const std::string kLongQuoted = "\"\\x1B[31m" + std::string(55, 'a') + "...\" (5005 bytes)";

// The first two rows are valid JSON with an unknown key name, so the skin's own checks quote the
// value. The other three break the parser, whose message carries the bytes it had read. There the
// 60 bytes include the opening quote or the leading 1, which leaves 59 of the repeated character.
// The rows use kLongName and kLongQuoted, which must be defined above them to be initialised
// first.
const HostileText kHostileTexts[] = {
    {"UnknownKeyNameOf5000Bytes",
     "{\"name\": \"t\", " SCREEN ", " DEVICE ", \"keys\": [{\"key\": \"" + kLongName + "\", \"rect\": [4, 40, 10, 10]}]}",
     "unknown key " + kLongQuoted},
    {"KeyNameOfNonAsciiAndABell",
     "{\"name\": \"t\", " SCREEN ", " DEVICE ", \"keys\": [{\"key\": \"5\", \"rect\": [4, 40, 10, 10]}, "
     "{\"key\": \"\xC3\xA9\\u0007\", \"rect\": [4, 40, 10, 10]}]}",
     "unknown key \"\\xC3\\xA9\\x07\""},
    {"RawBytesWhereAValueGoes", "{\"name\": \xFF\xFE\x1B[2J}", "\\xFF\"" /* the bytes read so far, quoted */},
    {"AStringOf5000BytesWithABadEscape", "{\"name\": \"" + std::string(5000, 'b') + "\x1B\\q\"}",
     "last read: \"\\\"" + std::string(59, 'b') + "...\" ("},
    {"ANumberOf5000Digits", "{\"name\": 1" + std::string(5000, '0') + "}", "parsing \"1" + std::string(59, '0') + "...\" ("},
};

class HostileSkinText : public ::testing::TestWithParam<HostileText> {};

TEST_P(HostileSkinText, ReachesTheMessageQuotedShortAndEscaped)
{
    Skin skin;
    // Describe gets no image here, so the size that regions are checked against is filled in by
    // hand.
    skin.width = 40;
    skin.height = 60;
    std::string error;
    ASSERT_FALSE(Skin::Describe(GetParam().description, "skin.json", &skin, &error));
    EXPECT_NE(error.find(GetParam().said), std::string::npos) << error;
    // Three of the inputs are over 5000 bytes long, so a value copied whole into the message would
    // break this bound.
    EXPECT_LT(error.size(), 500u) << error;
    for (char c : error) {
        // Plain char may be signed; converted, a byte such as 0xC3 is compared and printed as 195
        // and not as a negative number.
        const unsigned char byte = static_cast<unsigned char>(c);
        ASSERT_TRUE(byte >= 0x20 && byte < 0x7F) << "byte " << int(byte) << " in " << error;
    }
}

INSTANTIATE_TEST_SUITE_P(Values, HostileSkinText, ::testing::ValuesIn(kHostileTexts),
                         [](const ::testing::TestParamInfo<HostileText>& info) { return std::string(info.param.name); });

TEST(BrokenSkinImage, ThatIsNoPngIsRefused)
{
    TempFolder folder;
    // The description is the valid one, which leaves the image as the only thing to refuse.
    WriteFile(folder.File("skin.json"), "{\"name\": \"t\", " SCREEN ", " DEVICE ", " KEYS "}");
    WriteFile(folder.File("skin.png"), "GIF89a, not a PNG at all");
    Skin skin;
    std::string error;
    ASSERT_FALSE(Skin::Load(folder.Path(), &skin, &error));
    EXPECT_EQ(error.rfind(folder.File("skin.png") + ": not a PNG image", 0), 0u) << error;
}

TEST(SkinCatalogNames, AreFoldersOfTheCatalogAndPathsAreTakenAsThey)
{
    SkinCatalog catalog(DEMO3D_SKINS_DIR);
    std::string folder;
    std::string error;
    ASSERT_TRUE(catalog.Resolve("candybar176", &folder, &error)) << error;
    EXPECT_EQ(folder, std::string(DEMO3D_SKINS_DIR) + "/candybar176");
    // A value with a slash comes back unchanged as a path. Nothing here creates these folders:
    // Resolve succeeds without them, and a missing one would come to light on loading.
    ASSERT_TRUE(catalog.Resolve("../elsewhere", &folder, &error));
    EXPECT_EQ(folder, "../elsewhere");
    ASSERT_TRUE(catalog.Resolve("./mine", &folder, &error));
    EXPECT_EQ(folder, "./mine");

    EXPECT_FALSE(catalog.Resolve("nosuch", &folder, &error));
    EXPECT_NE(error.find("no skin named nosuch"), std::string::npos) << error;
    EXPECT_NE(error.find("candybar240"), std::string::npos) << "the message lists the skins there: " << error;
    for (const char* odd : {"", "two words", "semi;colon", "..hidden"}) {
        // Cleared on every turn, so a message left by the value before cannot satisfy the check
        // below.
        error.clear();
        EXPECT_FALSE(catalog.Resolve(odd, &folder, &error)) << odd;
        EXPECT_FALSE(error.empty()) << odd;
    }
    // What the command line gave reaches the message quoted, its escape sequence escaped.
    EXPECT_FALSE(catalog.Resolve("\x1b[2Jgone", &folder, &error));
    // The escape byte appears as the four printable characters \x1B, so the terminal never
    // receives the sequence itself.
    EXPECT_EQ(error.rfind("\"\\x1B[2Jgone\" is neither a skin's name", 0), 0u) << error;
}

// --list-skins over a folder of skins: the good one with its size, a broken one with why,
// and those whose folder names no --skin NAME can give (an escape sequence, a byte that
// is not UTF-8, a space) quoted and escaped, last; a folder without a description is no
// skin at all.
TEST(SkinCatalogListing, SaysEachSkinAndQuotesTheFoldersNoNameReaches)
{
    TempFolder skins;
    // The \xe9 byte on its own is not valid UTF-8. The folder called "empty" is created but gets
    // no files.
    for (const std::string name : {"good", "broken", "\x1b[31mred", "caf\xe9", "two words", "empty"}) {
        std::filesystem::create_directory(skins.File(name));
        if (name != "empty") {
            // The target folder already exists, so the stored skin's files go directly into it;
            // its 176x208 is the size expected for "good".
            std::filesystem::copy(std::string(DEMO3D_SKINS_DIR) + "/candybar176", skins.File(name),
                                  std::filesystem::copy_options::recursive | std::filesystem::copy_options::overwrite_existing);
        }
    }
    // Has to follow the copying, which would otherwise put the valid description back.
    WriteFile(skins.File("broken") + "/skin.json", "{");
    std::string listing = SkinCatalog(skins.Path()).Listing();
    // The first column is 17 characters wide: "broken" and 11 spaces here, "good" and 13 below. A
    // quoted name counts as printed, so the 13 characters of the escaped "red" take 4 spaces. The
    // text stops where the JSON parser's own wording begins.
    const std::string brokenLine = "broken           broken: " + skins.File("broken") + "/skin.json: not valid JSON: ";
    ASSERT_EQ(listing.rfind(brokenLine, 0), 0u) << listing;
    // Drops the first line with its newline once its start is checked, so that the rest can be
    // compared exactly, order included.
    listing.erase(0, listing.find('\n') + 1);
    EXPECT_EQ(listing,
              "good             176x208\n"
              "\"\\x1B[31mred\"    not a skin's name (letters, digits, - and _): --skin takes its path\n"
              "\"caf\\xE9\"        not a skin's name (letters, digits, - and _): --skin takes its path\n"
              "\"two words\"      not a skin's name (letters, digits, - and _): --skin takes its path\n");

    TempFolder none;
    // A catalog with no skins still gives a line, naming the folder that was searched.
    EXPECT_EQ(SkinCatalog(none.Path()).Listing(), "no skins in " + none.Path() + "\n");
}

}  // namespace
