// The file manager's confinement to the module's folder, beyond the plain cases: names
// that carry a NUL, links that lead out in more than one hop or back in by a detour,
// links to folders, a folder reached through a link, names that only look like paths.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "FileManager.h"
#include "TempFolder.h"

namespace {

namespace fs = std::filesystem;

// A module folder with one data file and a sub-folder, beside a secret.
class FileManagerConfinementTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_FALSE(base.Path().empty());
        top = base.Path();
        folder = top / "module";
        fs::create_directory(folder);
        fs::create_directory(folder / "sub");
        std::ofstream(folder / "data.bin") << "module data";
        std::ofstream(folder / "sub" / "inner.bin") << "inner";
        std::ofstream(top / "secret.txt") << "secret";
    }

    void Link(const std::string& target, const std::string& name)
    {
        ASSERT_EQ(symlink(target.c_str(), (folder / name).c_str()), 0) << name;
    }

    // The content read through the platform interface, or "(missing)".
    static std::string ReadAll(FileManager& manager, const char* name)
    {
        PlatformFileManager* face = manager.Face();
        PlatformFile* file = face->table->OpenFile(face, name, PLATFORM_FILE_READ);
        if (file == nullptr) {
            return "(missing)";
        }
        std::string text;
        char buffer[16];
        int32_t got;
        while ((got = file->table->Read(file, buffer, sizeof buffer)) > 0) {
            text.append(buffer, static_cast<size_t>(got));
        }
        file->table->Release(file);
        return text;
    }

    FileManager& Manager(const fs::path& root)
    {
        FileManager* manager = census.Make<FileManager>(root.string());
        EXPECT_TRUE(manager->Usable());
        return *manager;
    }

    test_support::TempFolder base;
    fs::path top;
    fs::path folder;
    ObjectCensus census;
};

// A C name ends at its first NUL: what follows can neither lead out nor change the file.
TEST_F(FileManagerConfinementTest, ANameEndsAtItsFirstNul)
{
    FileManager& manager = Manager(folder);
    static const char kDataThenOut[] = "data.bin\0/../../secret.txt";
    static const char kUpThenData[] = "..\0data.bin";
    static const char kEmptyThenData[] = "\0data.bin";
    static const char kSubThenName[] = "sub\0/inner.bin";
    EXPECT_EQ(ReadAll(manager, kDataThenOut), "module data");
    EXPECT_EQ(ReadAll(manager, kUpThenData), "(missing)");
    EXPECT_EQ(ReadAll(manager, kEmptyThenData), "(missing)");
    EXPECT_EQ(ReadAll(manager, kSubThenName), "(missing)");
}

TEST_F(FileManagerConfinementTest, LinksOutInSeveralHopsOrToFoldersAreRefused)
{
    Link((top / "secret.txt").string(), "out");
    Link("out", "hop");                 // inside, then out
    Link("hop", "two-hops");            // inside, inside, then out
    Link("sub", "folder-link");         // a folder inside
    Link(".", "self");                  // the folder itself
    Link("..", "parent");               // the folder above
    Link("self/data.bin", "via-self");  // through a link that is a folder: a path, not a name
    Link("loop-b", "loop-a");
    Link("loop-a", "loop-b");
    FileManager& manager = Manager(folder);
    for (const char* name : {"out", "hop", "two-hops", "folder-link", "self", "parent", "loop-a", "loop-b"}) {
        EXPECT_EQ(ReadAll(manager, name), "(missing)") << name;
    }
    // Its target lies inside, so this one opens: what counts is where a link leads.
    EXPECT_EQ(ReadAll(manager, "via-self"), "module data");
}

TEST_F(FileManagerConfinementTest, ALinkThatLeavesAndComesBackInsideOpens)
{
    Link("../module/data.bin", "detour");
    Link((folder / "sub" / "inner.bin").string(), "absolute-inside");
    FileManager& manager = Manager(folder);
    EXPECT_EQ(ReadAll(manager, "detour"), "module data");
    EXPECT_EQ(ReadAll(manager, "absolute-inside"), "inner");
}

// The module's folder named through a link: the confinement is to where it leads.
TEST_F(FileManagerConfinementTest, AFolderReachedThroughALinkConfinesAsItself)
{
    const fs::path alias = top / "alias";
    ASSERT_EQ(symlink(folder.c_str(), alias.c_str()), 0);
    Link((alias / "data.bin").string(), "through-alias");
    Link((alias / ".." / "secret.txt").string(), "alias-out");
    FileManager& manager = Manager(alias);
    EXPECT_EQ(ReadAll(manager, "data.bin"), "module data");
    EXPECT_EQ(ReadAll(manager, "through-alias"), "module data");
    EXPECT_EQ(ReadAll(manager, "alias-out"), "(missing)");
    EXPECT_EQ(ReadAll(manager, "../secret.txt"), "(missing)");
}

// Only plain names open, even where a path would lead to a file inside.
TEST_F(FileManagerConfinementTest, APathToAFileInsideIsNoName)
{
    FileManager& manager = Manager(folder);
    const std::string absolute = (folder / "data.bin").string();
    const std::string upAndIn = "../module/data.bin";
    for (const std::string& name : {absolute, upAndIn, std::string("data.bin/"), std::string("sub/../data.bin")}) {
        EXPECT_EQ(ReadAll(manager, name.c_str()), "(missing)") << "\"" << name << "\"";
    }
    // A backslash is part of a name here, not a separator.
    std::ofstream(folder / "back\\slash") << "a plain name";
    EXPECT_EQ(ReadAll(manager, "back\\slash"), "a plain name");
    EXPECT_EQ(ReadAll(manager, "..\\secret.txt"), "(missing)");
}

}  // namespace
