// Shared by the integration tests: run the real handset as a child process (headless,
// with the real module on Mesa) and read the PNG snapshots it writes.
//
//   TempFolder shots;
//   HandsetResult run = RunDemo({"--frames", "100", "--shots", shots.Path()});
//   ASSERT_EQ(run.exitCode, 0) << run.err;
//   EXPECT_EQ(run.Stat("live_blocks"), 0u);
//   RgbImage image;
//   ASSERT_TRUE(ReadPng(shots.File("frame-000100.png"), &image));
//   Rgb corner = image.At(0, 0);
#ifndef DEMO3D_TESTS_INTEGRATION_HANDSET_RUN_H
#define DEMO3D_TESTS_INTEGRATION_HANDSET_RUN_H

#include <fcntl.h>
#include <png.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <utility>
#include <string>
#include <vector>

namespace handset_test {

// Seconds after which a hung handset is killed (the alarm survives exec).
constexpr unsigned kHandsetTimeoutSeconds = 300;

// A fresh folder under the system's temporary folder, removed with everything in it.
class TempFolder {
public:
    TempFolder()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "demo3d-test-XXXXXX").string();
        if (mkdtemp(pattern.data()) != nullptr) {
            path = pattern;
        }
    }
    ~TempFolder()
    {
        std::error_code ignored;
        if (!path.empty()) {
            std::filesystem::remove_all(path, ignored);
        }
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    std::string Path() const { return path.string(); }
    std::string File(const std::string& name) const { return (path / name).string(); }

private:
    std::filesystem::path path;
};

struct HandsetResult {
    int exitCode = -1;  // -1 when the handset did not exit normally
    int signal = 0;     // the signal that ended it, if one did
    std::string out;
    std::string err;

    std::vector<std::string> Lines(const std::string& text) const
    {
        std::vector<std::string> lines;
        std::istringstream stream(text);
        std::string line;
        while (std::getline(stream, line)) {
            lines.push_back(line);
        }
        return lines;
    }
    std::vector<std::string> ErrLines() const { return Lines(err); }
    std::string LastLine() const
    {
        std::vector<std::string> lines = Lines(out);
        return lines.empty() ? std::string() : lines.back();
    }
    // The key=value pairs of the statistics line (the last line of stdout).
    std::map<std::string, std::string> Stats() const
    {
        std::map<std::string, std::string> pairs;
        std::istringstream stream(LastLine());
        std::string pair;
        while (stream >> pair) {
            size_t equals = pair.find('=');
            if (equals != std::string::npos) {
                pairs[pair.substr(0, equals)] = pair.substr(equals + 1);
            }
        }
        return pairs;
    }
    bool HasStat(const std::string& key) const { return Stats().count(key) > 0; }
    // A whole-number statistic; UINT64_MAX when it is missing.
    uint64_t Stat(const std::string& key) const
    {
        auto pairs = Stats();
        auto found = pairs.find(key);
        return found == pairs.end() ? UINT64_MAX : std::strtoull(found->second.c_str(), nullptr, 10);
    }
};

inline std::string ReadWholeFile(const std::string& path)
{
    std::ifstream stream(path, std::ios::binary);
    std::ostringstream text;
    text << stream.rdbuf();
    return text.str();
}

// Changes to the handset's environment: a value to set, or none to unset.
using Environment = std::vector<std::pair<std::string, std::optional<std::string>>>;

// In the child, before it becomes the handset: headless whatever display the tests have
// (a window test names its own), then the test's own changes.
inline void PrepareEnvironment(const Environment& environment)
{
    unsetenv("DISPLAY");
    unsetenv("WAYLAND_DISPLAY");
    for (const auto& change : environment) {
        if (change.second) {
            setenv(change.first.c_str(), change.second->c_str(), 1);
        } else {
            unsetenv(change.first.c_str());
        }
    }
}

// Runs the handset with exactly these arguments (in the given folder, or the test's own)
// and collects its output and exit status.
inline HandsetResult RunHandset(const std::vector<std::string>& args, const Environment& environment = {},
                                const std::string& folder = std::string())
{
    HandsetResult result;
    TempFolder outputs;
    std::string outPath = outputs.File("stdout");
    std::string errPath = outputs.File("stderr");
    pid_t child = fork();
    if (child == 0) {
        int out = open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        int err = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (out < 0 || err < 0 || dup2(out, 1) < 0 || dup2(err, 2) < 0) {
            _exit(127);
        }
        std::vector<char*> argv;
        std::string program = DEMO3D_HANDSET;
        argv.push_back(program.data());
        std::vector<std::string> copies(args);
        for (std::string& arg : copies) {
            argv.push_back(arg.data());
        }
        argv.push_back(nullptr);
        PrepareEnvironment(environment);
        if (!folder.empty() && chdir(folder.c_str()) != 0) {
            _exit(127);
        }
        alarm(kHandsetTimeoutSeconds);
        execv(program.c_str(), argv.data());
        _exit(127);
    }
    if (child < 0) {
        result.err = "fork failed";
        return result;
    }
    int status = 0;
    while (waitpid(child, &status, 0) < 0) {
    }
    if (WIFEXITED(status)) {
        result.exitCode = WEXITSTATUS(status);
    } else if (WIFSIGNALED(status)) {
        result.signal = WTERMSIG(status);
    }
    result.out = ReadWholeFile(outPath);
    result.err = ReadWholeFile(errPath);
    return result;
}

// The usual headless run of the real module: seeded, virtual clock, strict about leaks,
// statistics last; extra arguments follow (a later --seed or --frames wins).
inline HandsetResult RunDemo(const std::vector<std::string>& extra)
{
    std::vector<std::string> args = {DEMO3D_MODULE, "--seed", "1", "--clock", "virtual", "--strict", "--stats"};
    args.insert(args.end(), extra.begin(), extra.end());
    return RunHandset(args);
}

struct Rgb {
    uint8_t red;
    uint8_t green;
    uint8_t blue;

    bool operator==(const Rgb& other) const { return red == other.red && green == other.green && blue == other.blue; }
    bool operator<(const Rgb& other) const
    {
        return red != other.red ? red < other.red : green != other.green ? green < other.green : blue < other.blue;
    }
    // Every channel within tolerance of the other's.
    bool Near(const Rgb& other, int tolerance) const
    {
        auto close = [tolerance](int a, int b) { return a - b <= tolerance && b - a <= tolerance; };
        return close(red, other.red) && close(green, other.green) && close(blue, other.blue);
    }
};

inline std::ostream& operator<<(std::ostream& out, const Rgb& colour)
{
    return out << "rgb(" << int(colour.red) << ", " << int(colour.green) << ", " << int(colour.blue) << ")";
}

// An image as 8-bit RGB, rows top-down.
struct RgbImage {
    uint32_t width = 0;
    uint32_t height = 0;
    std::vector<uint8_t> pixels;

    Rgb At(uint32_t x, uint32_t y) const
    {
        const uint8_t* p = pixels.data() + (static_cast<size_t>(y) * width + x) * 3;
        return Rgb{p[0], p[1], p[2]};
    }
    // How many pixels have each colour.
    std::map<Rgb, size_t> Histogram() const
    {
        std::map<Rgb, size_t> counts;
        for (uint32_t y = 0; y < height; ++y) {
            for (uint32_t x = 0; x < width; ++x) {
                ++counts[At(x, y)];
            }
        }
        return counts;
    }
    Rgb MostCommon() const
    {
        Rgb best{0, 0, 0};
        size_t bestCount = 0;
        for (const auto& entry : Histogram()) {
            if (entry.second > bestCount) {
                best = entry.first;
                bestCount = entry.second;
            }
        }
        return best;
    }
};

// Reads any PNG file as 8-bit RGB; false with the reason in error.
inline bool ReadPng(const std::string& path, RgbImage* image, std::string* error = nullptr)
{
    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&png, path.c_str())) {
        if (error != nullptr) {
            *error = png.message;
        }
        return false;
    }
    png.format = PNG_FORMAT_RGB;
    std::vector<uint8_t> pixels(PNG_IMAGE_SIZE(png));
    if (!png_image_finish_read(&png, nullptr, pixels.data(), 0, nullptr)) {
        if (error != nullptr) {
            *error = png.message;
        }
        png_image_free(&png);
        return false;
    }
    image->width = png.width;
    image->height = png.height;
    image->pixels.swap(pixels);
    return true;
}

// The demo's clear colour, 0x1999 of 1.0 in each channel (about 0.1), as it comes out of
// an RGB565 bitmap: within one 5-bit step.
constexpr Rgb kClearGrey{26, 26, 26};
constexpr int kRgb565Tolerance = 8;

}  // namespace handset_test

#endif
