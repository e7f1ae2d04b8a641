// Naming and starting ffmpeg for --record: which files are videos, how ffmpeg is found,
// and the arguments it gets.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>

#include "TempFolder.h"
#include "VideoRecorder.h"

namespace {

using Format = VideoRecorder::Format;

TEST(VideoRecorderFormat, FollowsTheExtension)
{
    struct Case {
        const char* path;
        bool video;
        Format format;
    };
    // The last extension decides, in upper or lower case: a.mp4.png is no video, mp4 has no dot,
    // and .webmx goes on past a known extension. Rows that are no video carry Mp4 as a filler,
    // which the check below leaves out.
    for (const Case& c : {Case{"demo.mp4", true, Format::Mp4}, Case{"out/DEMO.MP4", true, Format::Mp4},
                          Case{"a.webm", true, Format::Webm}, Case{"a.WebM", true, Format::Webm},
                          Case{"a.mp4.png", false, Format::Mp4}, Case{"mp4", false, Format::Mp4},
                          Case{".webmx", false, Format::Mp4}, Case{"", false, Format::Mp4}}) {
        Format format = Format::Mp4;
        EXPECT_EQ(VideoRecorder::FormatOf(c.path, &format), c.video) << c.path;
        if (c.video) {
            EXPECT_EQ(format, c.format) << c.path;
        }
    }
}

// Runs FindOnPath against two temporary folders. PATH belongs to the whole process, so it is saved
// before each test and put back after it; otherwise later tests would run with this one's PATH.
class VideoRecorderPath : public ::testing::Test {
protected:
    void SetUp() override
    {
        const char* path = std::getenv("PATH");
        saved = path != nullptr ? path : "";
    }
    void TearDown() override { setenv("PATH", saved.c_str(), 1); }

    std::string MakeFile(const std::string& folder, const std::string& name, mode_t mode)
    {
        std::string path = folder + "/" + name;
        // The unnamed stream closes at the end of this statement, so the content is written before
        // chmod sets the exact mode, which the umask does not narrow.
        std::ofstream(path) << "#!/bin/sh\n";
        chmod(path.c_str(), mode);
        return path;
    }

    std::string saved;
    test_support::TempFolder first;
    test_support::TempFolder second;
};

TEST_F(VideoRecorderPath, FindsTheFirstExecutableFileOnPath)
{
    // Not executable, and a folder of that name: both skipped.
    MakeFile(first.Path(), "tool", 0644);
    mkdir(first.File("other").c_str(), 0755);
    std::string wanted = MakeFile(second.Path(), "tool", 0755);
    MakeFile(second.Path(), "other", 0755);
    setenv("PATH", ("::" + first.Path() + ":" + second.Path()).c_str(), 1);
    EXPECT_EQ(VideoRecorder::FindOnPath("tool"), wanted);
    EXPECT_EQ(VideoRecorder::FindOnPath("other"), second.File("other"));
    EXPECT_EQ(VideoRecorder::FindOnPath("absent"), "");
    // A name with a folder in it is no program name to look up.
    EXPECT_EQ(VideoRecorder::FindOnPath("../tool"), "");
    setenv("PATH", "", 1);
    EXPECT_EQ(VideoRecorder::FindOnPath("tool"), "");
}

TEST(VideoRecorderArguments, NameTheFileAsOneArgumentThatIsNoOptionOrProtocol)
{
    // Bare, these names could be taken for an option, a URL, several words or a command
    // substitution. The file: prefix makes each a plain file name, and the count shows that it
    // appears once, as one whole argument.
    for (const std::string name : {"-y.mp4", "http://example.invalid/x.mp4", "a b;rm -rf x.mp4", "$(id).mp4"}) {
        std::vector<std::string> args = VideoRecorder::Arguments(name, Format::Mp4, 240, 320, 16);
        ASSERT_FALSE(args.empty());
        EXPECT_EQ(args.front(), "ffmpeg");
        EXPECT_EQ(args.back(), "file:" + name);
        EXPECT_EQ(std::count(args.begin(), args.end(), "file:" + name), 1);
    }
}

TEST(VideoRecorderArguments, RawFramesAtTheVirtualClocksRate)
{
    std::vector<std::string> args = VideoRecorder::Arguments("v.webm", Format::Webm, 61, 33, 40);
    // Gives the argument that follows an option, or an empty string when the option is absent or
    // last, so a missing option fails its check instead of reading past the end.
    auto after = [&args](const std::string& option) {
        auto found = std::find(args.begin(), args.end(), option);
        return found == args.end() || found + 1 == args.end() ? std::string() : *(found + 1);
    };
    // A frame every 40 ms is 25 a second; the rate is passed as a fraction, so no step needs
    // rounding.
    EXPECT_EQ(after("-framerate"), "1000/40");
    EXPECT_EQ(after("-video_size"), "61x33");
    EXPECT_EQ(after("-pixel_format"), "rgb24");
    EXPECT_EQ(after("-i"), "pipe:0");
    EXPECT_EQ(after("-c:v"), "libvpx-vp9");
    EXPECT_EQ(VideoRecorder::Arguments("v.mp4", Format::Mp4, 2, 2, 16).back(), "file:v.mp4");
}

// A recording takes its name only when its container's own sizes account for the whole
// file: what a full disk leaves (no movie box, a segment cut short or never sized) fails.
struct ContainerCase {
    const char* name;
    Format format;
    std::string bytes;
    const char* problem;  // empty: whole
};

void PrintTo(const ContainerCase& c, std::ostream* out) { *out << c.name; }

// An MP4 box is a four-byte big-endian size that counts its own 8 header bytes, then the type,
// then the payload: a moov box with 12 bytes of payload starts with 0, 0, 0, 20. Just the lowest
// size byte is filled, so the payload may be 247 bytes at most.
std::string Box(const std::string& type, size_t payload) { return std::string{0, 0, 0, char(8 + payload)} + type + std::string(payload, 'x'); }
// The EBML id, then the size byte 0x84: its top bit marks a one-byte size and the rest says 4, the
// length of "webm".
const std::string kEbmlHeader = std::string("\x1A\x45\xDF\xA3\x84", 5) + "webm";
// The size byte is given apart from the payload so that the two can disagree. 0x8A says 10 bytes;
// 0xFF, with all value bits set, is EBML's mark for an unknown size.
std::string Segment(char size, size_t payload) { return std::string("\x18\x53\x80\x67", 4) + size + std::string(payload, 'x'); }

class RecordingContainer : public ::testing::TestWithParam<ContainerCase> {};

TEST_P(RecordingContainer, IsWholeOnlyWhenItsSizesFillTheFile)
{
    test_support::TempFolder folder;
    std::ofstream(folder.File("video"), std::ios::binary) << GetParam().bytes;
    std::string problem;
    bool whole = VideoRecorder::LooksWhole(folder.File("video"), GetParam().format, &problem);
    EXPECT_EQ(whole, std::string(GetParam().problem).empty()) << problem;
    EXPECT_EQ(problem, GetParam().problem);
}

// The whole MP4 is 16 + 28 + 20 = 64 bytes. Cut to 54 it keeps 10 of the 20 bytes of moov, which
// begins at 44, so the type can still be read but the box ends past the file. WebmCutShort
// declares 10 bytes and has 6.
INSTANTIATE_TEST_SUITE_P(
    Files, RecordingContainer,
    ::testing::Values(ContainerCase{"Mp4Whole", Format::Mp4, Box("ftyp", 8) + Box("mdat", 20) + Box("moov", 12), ""},
                      ContainerCase{"Mp4WithoutItsMovie", Format::Mp4, Box("ftyp", 8) + Box("mdat", 20),
                                    "it has no movie box (moov)"},
                      ContainerCase{"Mp4CutInABox", Format::Mp4, (Box("ftyp", 8) + Box("mdat", 20) + Box("moov", 12)).substr(0, 54),
                                    "its moov box runs past the end of the file"},
                      ContainerCase{"Mp4NotAnMp4", Format::Mp4, Box("mdat", 20), "it does not begin with an MP4 file type box"},
                      ContainerCase{"Empty", Format::Mp4, "", "it is empty"},
                      ContainerCase{"WebmWhole", Format::Webm, kEbmlHeader + Segment('\x8A', 10), ""},
                      ContainerCase{"WebmCutShort", Format::Webm, kEbmlHeader + Segment('\x8A', 6), "it ends before its segment does"},
                      ContainerCase{"WebmSizeNeverWritten", Format::Webm, kEbmlHeader + Segment('\xFF', 10),
                                    "its segment's size was never written"},
                      ContainerCase{"WebmNotAWebm", Format::Webm, "RIFF....", "it does not begin with an EBML header"}),
    [](const ::testing::TestParamInfo<ContainerCase>& info) { return std::string(info.param.name); });

}  // namespace
