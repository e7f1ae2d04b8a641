// Every output the handset is asked to write is checked before the module is loaded: a
// path that cannot be written, and one that would be the same file as something the run
// reads (the module, its files, the key script) or as another output, end the run with
// exit 2 and one line, before a frame is drawn, and leave every file as it was.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>

#include "CaseName.h"
#include "HandsetRun.h"

namespace {

using namespace handset_test;
namespace fs = std::filesystem;

bool Contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// A copy of the module and its image in app/ (so that a check that fails destroys only
// copies), a key script, and whatever a case adds.
struct Scene {
    TempFolder folder;
    std::string app = folder.File("app");
    std::string module = folder.File("app/demo3d.so");
    std::string image = folder.File("app/american_flag.tga");
    std::string keys = folder.File("keys.txt");

    Scene()
    {
        fs::create_directory(app);
        fs::copy_file(DEMO3D_MODULE, module);
        fs::copy_file(fs::path(DEMO3D_MODULE).parent_path() / "american_flag.tga", image);
        std::ofstream(keys) << "18:star";
    }

    // What every file under the folder holds, to see that nothing changed.
    std::map<std::string, std::string> Contents() const
    {
        std::map<std::string, std::string> contents;
        for (const auto& entry : fs::recursive_directory_iterator(folder.Path())) {
            if (fs::is_regular_file(entry.symlink_status())) {
                contents[entry.path().string()] = ReadWholeFile(entry.path().string());
            }
        }
        return contents;
    }
};

struct OutputCase {
    const char* name;
    // The arguments after the module and --keys @keys.txt.
    std::function<std::vector<std::string>(Scene&)> arguments;
    const char* saying;
};

void PrintTo(const OutputCase& c, std::ostream* out) { *out << c.name; }

class OutputCheck : public ::testing::TestWithParam<OutputCase> {};

TEST_P(OutputCheck, ExitsTwoBeforeTheRunAndChangesNothing)
{
    Scene scene;
    std::vector<std::string> args = {scene.module, "--seed", "1", "--stats", "--frames", "27", "--keys",
                                     "@" + scene.keys};
    std::vector<std::string> extra = GetParam().arguments(scene);
    args.insert(args.end(), extra.begin(), extra.end());
    auto before = scene.Contents();
    HandsetResult run = RunHandset(args);
    EXPECT_EQ(run.exitCode, 2) << run.err;
    ASSERT_EQ(run.ErrLines().size(), 1u) << run.err;
    EXPECT_TRUE(Contains(run.err, GetParam().saying)) << run.err;
    EXPECT_TRUE(run.out.empty()) << "the run went ahead: " << run.out;
    EXPECT_EQ(scene.Contents(), before);
}

INSTANTIATE_TEST_SUITE_P(
    Outputs, OutputCheck,
    ::testing::Values(
        // Names that cannot be written.
        OutputCase{"EmptyShots", [](Scene&) { return std::vector<std::string>{"--shots", ""}; }, "--shots needs a name"},
        OutputCase{"EmptyContactSheet", [](Scene&) { return std::vector<std::string>{"--contact-sheet", ""}; },
                   "--contact-sheet needs a name"},
        OutputCase{"EmptyRecord", [](Scene&) { return std::vector<std::string>{"--record", ""}; },
                   "--record needs a name"},
        OutputCase{"EmptySaveKeys", [](Scene&) { return std::vector<std::string>{"--save-keys", ""}; },
                   "--save-keys needs a name"},
        OutputCase{"ShotsIntoAFile", [](Scene& s) { return std::vector<std::string>{"--shots", s.keys}; },
                   "is a file, not a folder"},
        OutputCase{"ShotsUnderAFile",
                   [](Scene& s) { return std::vector<std::string>{"--shots", s.keys + "/shots"}; },
                   "cannot be made: "},
        OutputCase{"ShotsWhereNoFileCanBeMade", [](Scene&) { return std::vector<std::string>{"--shots", "/proc/shots"}; },
                   "the folder /proc takes no new file"},
        OutputCase{"RecordFramesIntoAFile", [](Scene& s) { return std::vector<std::string>{"--record", s.keys + "/"}; },
                   "is a file, not a folder"},
        OutputCase{"ContactSheetOntoAFolder",
                   [](Scene& s) {
                       fs::create_directory(s.folder.File("sheet.png"));
                       return std::vector<std::string>{"--frames", "9585", "--contact-sheet", s.folder.File("sheet.png")};
                   },
                   "is a folder, not a file"},
        OutputCase{"ContactSheetInAMissingFolder",
                   [](Scene& s) {
                       return std::vector<std::string>{"--frames", "9585", "--contact-sheet",
                                                       s.folder.File("missing/sheet.png")};
                   },
                   "there is no folder"},
        OutputCase{"ContactSheetWhereNoFileCanBeMade",
                   [](Scene&) { return std::vector<std::string>{"--frames", "9585", "--contact-sheet", "/proc/s.png"}; },
                   "the folder /proc takes no new file"},
        OutputCase{"SaveKeysInAMissingFolder",
                   [](Scene& s) { return std::vector<std::string>{"--save-keys", s.folder.File("no/such/keys.txt")}; },
                   "there is no folder"},
        OutputCase{"SaveKeysOntoADanglingLink",
                   [](Scene& s) {
                       fs::create_symlink(s.folder.File("nowhere"), s.folder.File("link"));
                       return std::vector<std::string>{"--save-keys", s.folder.File("link")};
                   },
                   "is a dangling link"},
        OutputCase{"ShotsOntoADanglingLink",
                   [](Scene& s) {
                       fs::create_symlink(s.folder.File("nowhere"), s.folder.File("shots-link"));
                       return std::vector<std::string>{"--shots", s.folder.File("shots-link")};
                   },
                   "is a dangling link"},
        OutputCase{"SaveKeysOntoADevice", [](Scene&) { return std::vector<std::string>{"--save-keys", "/dev/null"}; },
                   "--save-keys /dev/null is a device, not a file"},
        OutputCase{"ShotsWithANameTooLongForTheSystem",
                   [](Scene& s) { return std::vector<std::string>{"--shots", s.folder.File(std::string(300, 'a'))}; },
                   "is longer than the 255 bytes a name may have there"},
        OutputCase{"SaveKeysWithANameTooLongForTheSystem",
                   [](Scene& s) { return std::vector<std::string>{"--save-keys", s.folder.File(std::string(256, 'k'))}; },
                   "is longer than the 255 bytes a name may have there"},
        // Outputs that are inputs.
        OutputCase{"SaveKeysOntoTheKeyScript",
                   [](Scene& s) {
                       // The same file under another name.
                       return std::vector<std::string>{"--save-keys", s.folder.File("app/../keys.txt")};
                   },
                   "would overwrite the key script"},
        OutputCase{"SaveKeysOntoTheModule", [](Scene& s) { return std::vector<std::string>{"--save-keys", s.module}; },
                   "would overwrite the module ("},
        OutputCase{"ContactSheetOntoAPictureOfTheModule",
                   [](Scene& s) {
                       std::ofstream(s.folder.File("app/picture.png")) << "the applet's";
                       return std::vector<std::string>{"--frames", "9585", "--contact-sheet", s.folder.File("app/picture.png")};
                   },
                   "would overwrite the module's file picture.png"},
        OutputCase{"ContactSheetThroughALinkToTheModule",
                   [](Scene& s) {
                       fs::create_symlink(s.module, s.folder.File("sheet.png"));
                       return std::vector<std::string>{"--frames", "9585", "--contact-sheet", s.folder.File("sheet.png")};
                   },
                   "would overwrite the module ("},
        OutputCase{"SaveKeysOntoAHardLinkOfTheImage",
                   [](Scene& s) {
                       fs::create_hard_link(s.image, s.folder.File("saved.txt"));
                       return std::vector<std::string>{"--save-keys", s.folder.File("saved.txt")};
                   },
                   "would overwrite the module's file american_flag.tga"},
        // The files the run reads beyond the module's: the skin's, the handset program.
        OutputCase{"SaveKeysOntoTheSkinsDescription",
                   [](Scene& s) {
                       fs::copy(std::string(DEMO3D_SOURCE_DIR) + "/skins/candybar240", s.folder.File("skin"));
                       return std::vector<std::string>{"--skin", s.folder.File("skin"), "--save-keys",
                                                       s.folder.File("skin/skin.json")};
                   },
                   "skin's skin.json ("},
        OutputCase{"ContactSheetOntoTheSkinsPicture",
                   [](Scene& s) {
                       fs::copy(std::string(DEMO3D_SOURCE_DIR) + "/skins/candybar240", s.folder.File("skin"));
                       return std::vector<std::string>{"--skin", s.folder.File("skin"), "--frames", "9585",
                                                       "--contact-sheet", s.folder.File("skin/skin.png")};
                   },
                   "skin's skin.png ("},
        OutputCase{"SaveKeysThroughALinkToTheHandsetProgram",
                   [](Scene& s) {
                       fs::create_symlink(DEMO3D_HANDSET, s.folder.File("program"));
                       return std::vector<std::string>{"--save-keys", s.folder.File("program")};
                   },
                   "would overwrite the handset program ("},
        // Nothing goes into the module's folder, where it would be the applet's file the
        // next time.
        OutputCase{"ShotsIntoTheModulesFolder", [](Scene& s) { return std::vector<std::string>{"--shots", s.app}; },
                   "is the module's folder, whose files the applet may open"},
        OutputCase{"SaveKeysIntoTheModulesFolder",
                   [](Scene& s) { return std::vector<std::string>{"--save-keys", s.folder.File("app/saved.keys")}; },
                   "would write into the module's folder"},
        OutputCase{"ShotsOntoAKeyScriptNamedAsAFrame",
                   [](Scene& s) {
                       fs::create_directory(s.folder.File("shots"));
                       fs::rename(s.keys, s.folder.File("shots/frame-000009.png"));
                       s.keys = s.folder.File("shots/frame-000009.png");
                       return std::vector<std::string>{"--keys", "@" + s.keys, "--shots", s.folder.File("shots"),
                                                       "--every", "9"};
                   },
                   "would overwrite the key script ("},
        OutputCase{"SaveKeysAndContactSheetOnOneFile",
                   [](Scene& s) {
                       return std::vector<std::string>{"--frames", "9585", "--save-keys", s.folder.File("out.png"),
                                                       "--contact-sheet", s.folder.File("./out.png")};
                   },
                   "are the same file"}),
    [](const ::testing::TestParamInfo<OutputCase>& info) { return std::string(info.param.name); });

// What stays allowed: a folder output under the module's folder (the applet opens only
// the plain names of its own folder), a file output replacing an earlier output, a file
// output given as a link to a plain file (written where it leads, the link kept). The
// second run answers as the first, whatever the first wrote.
TEST(OutputCheck, OutputsBesideInputsStillRunAndRunAgain)
{
    Scene scene;
    std::ofstream(scene.folder.File("old-keys.txt")) << "earlier";
    fs::create_symlink(scene.folder.File("old-keys.txt"), scene.folder.File("keys-link"));
    for (int time = 1; time <= 2; ++time) {
        HandsetResult run = RunHandset({scene.module, "--seed", "1", "--frames", "27", "--keys", "@" + scene.keys,
                                        "--shots", scene.folder.File("app/shots"), "--every", "9", "--save-keys",
                                        scene.folder.File("keys-link")});
        ASSERT_EQ(run.exitCode, 0) << "run " << time << ": " << run.err;
        EXPECT_TRUE(fs::exists(scene.folder.File("app/shots/frame-000018.png")));
        EXPECT_TRUE(fs::is_symlink(scene.folder.File("keys-link")));
        EXPECT_EQ(ReadWholeFile(scene.folder.File("old-keys.txt")), "18:star\n");
    }
}

// Snapshots into the module's own folder were allowed once and refused the next time
// ("would overwrite the module's file frame-000009.png"): now refused both times, alike.
TEST(OutputCheck, ShotsIntoTheModulesFolderAnswerAlikeOnEveryRun)
{
    Scene scene;
    std::vector<std::string> answers;
    for (int time = 1; time <= 2; ++time) {
        HandsetResult run = RunHandset({scene.module, "--seed", "1", "--frames", "9", "--shots", scene.app, "--every", "9"});
        EXPECT_EQ(run.exitCode, 2) << "run " << time << ": " << run.err;
        answers.push_back(run.err);
    }
    EXPECT_EQ(answers[0], answers[1]);
    EXPECT_FALSE(fs::exists(scene.folder.File("app/frame-000009.png")));
}

}  // namespace
