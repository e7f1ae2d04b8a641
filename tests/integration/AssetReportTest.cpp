// The applet says nothing of an asset it cannot open (it leaves the flag out); the
// handset, which serves the open, says once why it did not, and --strict fails a run in
// which it refused one. A module given through a symbolic link is served the files of
// the link's folder.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "HandsetRun.h"

namespace {

using namespace handset_test;
namespace fs = std::filesystem;

constexpr char kAsset[] = "american_flag.tga";

// A module folder: a copy of the module, and whatever a case puts under the asset's name.
struct Folders {
    TempFolder top;
    std::string app = top.File("app");
    std::string module = top.File("app/demo3d.so");
    std::string asset = top.File(std::string("app/") + kAsset);
    std::string shipped = (fs::path(DEMO3D_MODULE).parent_path() / kAsset).string();

    Folders()
    {
        fs::create_directory(app);
        fs::copy_file(DEMO3D_MODULE, module);
    }
};

struct AssetCase {
    const char* name;
    // Prepares the folders; returns the module path the handset is given.
    std::function<std::string(Folders&)> prepare;
    bool twice;    // round the playlist by the star key, back to the flag: its asset opened twice
    int exitCode;  // with --strict
    // stderr, line by line; "@APP" stands for the module's folder, "@TOP" for the one above.
    std::vector<std::string> saying;
};

void PrintTo(const AssetCase& c, std::ostream* out) { *out << c.name; }

std::string Filled(std::string line, const Folders& folders)
{
    for (const auto& [mark, path] : {std::pair<std::string, std::string>{"@APP", folders.app}, {"@TOP", folders.top.Path()}}) {
        for (size_t at = line.find(mark); at != std::string::npos; at = line.find(mark)) {
            line.replace(at, mark.size(), path);
        }
    }
    return line;
}

class AssetReport : public ::testing::TestWithParam<AssetCase> {};

TEST_P(AssetReport, TheHandsetSaysOnceWhyAnAssetWasNotServed)
{
    Folders folders;
    const std::string module = GetParam().prepare(folders);
    std::vector<std::string> args = {module, "--seed", "1", "--frames", "9", "--strict"};
    if (GetParam().twice) {
        args.insert(args.end(), {"--frames", "63", "--keys", "9:star,18:star,27:star,36:star,45:star"});
    }
    // From the top folder, where a case may name its module relative to it.
    HandsetResult run = RunHandset(args, {}, folders.top.Path());
    EXPECT_EQ(run.exitCode, GetParam().exitCode) << run.err;
    std::vector<std::string> expected;
    for (const std::string& line : GetParam().saying) {
        expected.push_back(Filled(line, folders));
    }
    EXPECT_EQ(run.ErrLines(), expected);
}

const std::string kMissing = std::string("handset: the applet's file \"") + kAsset + "\" is missing from ";
const std::string kRefused = std::string("handset: the applet's file \"") + kAsset + "\" was refused: ";

INSTANTIATE_TEST_SUITE_P(
    Assets, AssetReport,
    ::testing::Values(
        AssetCase{"there", [](Folders& f) { fs::copy_file(f.shipped, f.asset); return f.module; }, false, 0, {}},
        AssetCase{"missing", [](Folders& f) { return f.module; }, false, 0, {kMissing + "@APP"}},
        AssetCase{"a_link_leading_out",
                  [](Folders& f) {
                      fs::copy_file(f.shipped, f.top.File(kAsset));
                      fs::create_symlink(f.top.File(kAsset), f.asset);
                      return f.module;
                  },
                  true,
                  1,
                  {kRefused + "a link leading out of the module's folder",
                   "handset: --strict: the handset refused 2 of the applet's file opens"}},
        AssetCase{"a_folder",
                  [](Folders& f) {
                      fs::create_directory(f.asset);
                      return f.module;
                  },
                  false,
                  1,
                  {kRefused + "not a regular file (a folder)",
                   "handset: --strict: the handset refused 1 of the applet's file opens"}},
        // Through a link, the link's folder serves: here it has no asset, though the
        // module's own folder has.
        AssetCase{"module_through_a_link_to_a_folder_with_the_asset",
                  [](Folders& f) {
                      fs::copy_file(f.shipped, f.asset);
                      fs::create_symlink(f.module, f.top.File("linked.so"));
                      return f.top.File("linked.so");
                  },
                  false,
                  0,
                  {kMissing + "@TOP (the folder of the link @TOP/linked.so, not of the module it leads to)"}},
        // A bare name is the file of the current folder: the folder is named as it is,
        // not as "FOLDER/.".
        AssetCase{"module_through_a_link_named_bare",
                  [](Folders& f) {
                      fs::create_symlink(f.module, f.top.File("linked.so"));
                      return std::string("linked.so");
                  },
                  false,
                  0,
                  {kMissing + "@TOP (the folder of the link ./linked.so, not of the module it leads to)"}},
        AssetCase{"module_through_a_link_beside_the_asset",
                  [](Folders& f) {
                      fs::copy_file(f.shipped, f.top.File(kAsset));
                      fs::create_symlink(f.module, f.top.File("linked.so"));
                      return f.top.File("linked.so");
                  },
                  false,
                  0,
                  {}}),
    [](const ::testing::TestParamInfo<AssetCase>& info) { return std::string(info.param.name); });

}  // namespace
