/*
 * Opens files by name through the platform's function table and checks which names yield a file,
 * which yield null, and what the log says about the latter. A fresh folder with a secret beside it
 * is built for every fixture test, and the tests add the links and FIFOs they need. Most of them
 * go through ReadAll, which opens, reads to the end and releases, so "(missing)" stands for any
 * open that returned null. The later tests call the table directly to check single reads and the
 * use of a file after its release.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "FileManager.h"
#include "TempFolder.h"

namespace {

namespace fs = std::filesystem;

// A module folder with one data file, beside a secret the applet must never reach.
class FileManagerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // With an empty base the paths below would be relative, and the files would be written
        // into the working directory.
        ASSERT_FALSE(base.Path().empty());
        top = base.Path();
        folder = top / "module";
        fs::create_directory(folder);
        fs::create_directory(folder / "sub");
        Write(folder / "data.bin", "module data");
        Write(folder / "sub" / "inner.bin", "inner");
        Write(top / "secret.txt", "secret");
        // The folder has to exist by now: a manager made for a missing one isn't usable, as the
        // last test shows.
        manager = census.Make<FileManager>(folder.string());
        ASSERT_TRUE(manager->Usable());
    }

    static void Write(const fs::path& path, const std::string& text) { std::ofstream(path) << text; }

    // The whole content through the platform interface, or "(missing)" for a null file.
    std::string ReadAll(const char* name, int mode = PLATFORM_FILE_READ)
    {
        PlatformFileManager* face = manager->Face();
        PlatformFile* file = face->table->OpenFile(face, name, mode);
        if (file == nullptr) {
            return "(missing)";
        }
        std::string text;
        // Smaller than the files on purpose, so that the loop has to join several reads: the 11
        // bytes of "module data" come as 4, 4, 3 and then 0.
        char buffer[4];
        int32_t got;
        while ((got = file->table->Read(file, buffer, sizeof buffer)) > 0) {
            text.append(buffer, static_cast<size_t>(got));
        }
        // Zero references left means that the open handed out exactly one.
        EXPECT_EQ(file->table->Release(file), 0u);
        return text;
    }

    // Declared first and so destroyed last: the folder outlives the census and the manager made
    // through it.
    test_support::TempFolder base;
    fs::path top;
    fs::path folder;
    ObjectCensus census;
    FileManager* manager = nullptr;
};

TEST_F(FileManagerTest, OpensAPlainNameInsideTheFolder)
{
    EXPECT_EQ(ReadAll("data.bin"), "module data");
    EXPECT_EQ(census.LiveObjects(), 1u);  // only the manager; the file was released
}

TEST_F(FileManagerTest, RefusesEverythingButPlainNamesOfRegularFilesInside)
{
    // Kept in a variable because the list of refused names below stores its c_str() pointer.
    std::string secret = (top / "secret.txt").string();
    ASSERT_EQ(symlink(secret.c_str(), (folder / "out-link").c_str()), 0);
    ASSERT_EQ(symlink("../secret.txt", (folder / "relative-out").c_str()), 0);
    ASSERT_EQ(symlink("/etc/hostname", (folder / "system-link").c_str()), 0);
    // The target would lie inside the folder, so this link fails because nothing is there and not
    // because it leads out.
    ASSERT_EQ(symlink((folder / "missing").c_str(), (folder / "dangling").c_str()), 0);
    // Opening a FIFO to read normally waits for a writer, and none ever comes here, so an open
    // that waited would hang the test.
    ASSERT_EQ(mkfifo((folder / "fifo").c_str(), 0600), 0);

    // "sub/inner.bin" and "./data.bin" name real files inside the folder. They are refused all the
    // same, since a name with a slash is a path.
    const char* refused[] = {"",          "/etc/hostname", secret.c_str(), "..",       ".",        "../secret.txt",
                             "sub/inner.bin", "./data.bin", "sub",          "out-link", "relative-out", "system-link",
                             "dangling",  "fifo",          "missing.bin"};
    for (const char* name : refused) {
        EXPECT_EQ(ReadAll(name), "(missing)") << "name: \"" << name << "\"";
    }
    EXPECT_EQ(manager->Face()->table->OpenFile(manager->Face(), nullptr, PLATFORM_FILE_READ), nullptr);
}

// Each open that is not served is said once, with its reason; the refusals (what the
// confinement turned away) are counted apart from files that are missing or fail.
TEST_F(FileManagerTest, SaysOnceWhyEachOpenWasNotServed)
{
    ASSERT_EQ(symlink((top / "secret.txt").c_str(), (folder / "out-link").c_str()), 0);
    ASSERT_EQ(symlink((folder / "missing").c_str(), (folder / "dangling").c_str()), 0);
    ASSERT_EQ(mkfifo((folder / "fifo").c_str(), 0600), 0);
    // The manager is given a pointer to this local, while the census that made the manager belongs
    // to the fixture and lives longer. That is why the test releases the manager itself at its
    // end.
    FileOpenLog log(nullptr, folder.string(), " (a note)");
    FileManager* logged = census.Make<FileManager>(folder.string(), &log);
    PlatformFileManager* face = logged->Face();
    // The missing name, the dangling link and the name with the escape byte are failures and not
    // refusals, so they stay out of the count checked below. The escape byte must appear in the
    // line as the four printable characters \x1B, so that a name can't send control sequences to a
    // terminal.
    struct Case {
        const char* name;
        int mode;
        const char* line;
    } cases[] = {
        {"missing.bin", PLATFORM_FILE_READ,
         "is missing from "},
        {"out-link", PLATFORM_FILE_READ, "\"out-link\" was refused: a link leading out of the module's folder"},
        {"dangling", PLATFORM_FILE_READ, "\"dangling\" could not be opened: a link that leads nowhere"},
        {"fifo", PLATFORM_FILE_READ, "\"fifo\" was refused: not a regular file (a FIFO)"},
        {"sub", PLATFORM_FILE_READ, "\"sub\" was refused: not a regular file (a folder)"},
        {"sub/inner.bin", PLATFORM_FILE_READ, "\"sub/inner.bin\" was refused: a path, not a plain name"},
        {"..", PLATFORM_FILE_READ, "\"..\" was refused: a name of a folder, not of a file"},
        {"", PLATFORM_FILE_READ, "\"\" was refused: an empty name"},
        {nullptr, PLATFORM_FILE_READ, "(no name) was refused: an empty name"},
        {"data\x1B[2J", PLATFORM_FILE_READ, "\"data\\x1B[2J\" is missing from "},
        {"data.bin", 2, "\"data.bin\" was refused: opened other than for reading"},
    };
    for (const Case& c : cases) {
        // The number of lines is taken before two equal opens and must have grown by exactly one
        // after them. The refusal count, in contrast, rises with both.
        size_t before = log.Lines().size();
        EXPECT_EQ(face->table->OpenFile(face, c.name, c.mode), nullptr) << c.line;
        // Once: the same name again says nothing more.
        EXPECT_EQ(face->table->OpenFile(face, c.name, c.mode), nullptr) << c.line;
        ASSERT_EQ(log.Lines().size(), before + 1) << c.line;
        const std::string& line = log.Lines().back();
        // rfind with position 0 can match only at the start, so this checks the prefix.
        EXPECT_EQ(line.rfind("handset: the applet's file ", 0), 0u) << line;
        EXPECT_NE(line.find(c.line), std::string::npos) << line;
    }
    // The loop looks for a part of each line; here one is compared whole, with the folder and the
    // note given to the log.
    EXPECT_EQ(log.Lines()[0], "handset: the applet's file \"missing.bin\" is missing from " + folder.string() + " (a note)");
    // Twice each: the link out, the FIFO, the folder, the path, "..", the empty name twice over, the mode.
    EXPECT_EQ(log.Refusals(), 16u);
    // What is served says nothing.
    PlatformFile* file = face->table->OpenFile(face, "data.bin", PLATFORM_FILE_READ);
    ASSERT_NE(file, nullptr);
    file->table->Release(file);
    // One line for each case also means that the null name and the empty name count as different,
    // though both give the same reason.
    EXPECT_EQ(log.Lines().size(), std::size(cases));
    logged->Release();
}

TEST_F(FileManagerTest, FollowsALinkThatStaysInside)
{
    // A relative target is resolved from the folder that holds the link, so this one leads to the
    // data file beside it.
    ASSERT_EQ(symlink("data.bin", (folder / "alias.bin").c_str()), 0);
    EXPECT_EQ(ReadAll("alias.bin"), "module data");
}

TEST_F(FileManagerTest, OpensForReadingOnly)
{
    // The same name opens in the default mode, so the mode alone is the reason for null here.
    EXPECT_EQ(ReadAll("data.bin", 2), "(missing)");
    EXPECT_EQ(ReadAll("data.bin", 0), "(missing)");
}

TEST_F(FileManagerTest, ReadReturnsTheBytesReadAndZeroAtTheEnd)
{
    PlatformFileManager* face = manager->Face();
    PlatformFile* file = face->table->OpenFile(face, "data.bin", PLATFORM_FILE_READ);
    ASSERT_NE(file, nullptr);
    char buffer[64];
    EXPECT_EQ(file->table->Read(file, buffer, 6), 6);
    EXPECT_EQ(std::string(buffer, 6), "module");
    // Asked for 64 bytes, the read gives the 5 that are left of 11. A short count is no error; the
    // end shows as 0 on the next read.
    EXPECT_EQ(file->table->Read(file, buffer, sizeof buffer), 5);
    EXPECT_EQ(file->table->Read(file, buffer, sizeof buffer), 0);
    EXPECT_EQ(file->table->Read(file, nullptr, 4), 0);
    file->table->Release(file);
}

TEST_F(FileManagerTest, AReleasedFileIsNotReadAgain)
{
    PlatformFileManager* face = manager->Face();
    PlatformFile* file = face->table->OpenFile(face, "data.bin", PLATFORM_FILE_READ);
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(file->table->Release(file), 0u);
    char buffer[4];
    // The pointer is used after its last release, so the object must still be there to answer. The
    // read gives nothing, and the second release reports 0 again instead of counting below it.
    EXPECT_EQ(file->table->Read(file, buffer, sizeof buffer), 0);
    EXPECT_EQ(file->table->Release(file), 0u);
    // The late read and the late release, one each.
    EXPECT_EQ(census.StaleUses(), 2u);
}

TEST(FileManagerRoot, AMissingFolderServesNothing)
{
    ObjectCensus census;
    FileManager* manager = census.Make<FileManager>("/nonexistent/module/folder");
    EXPECT_FALSE(manager->Usable());
    // OpenInside returns a number and not a file object, so failure is -1 here where the table's
    // OpenFile gives null.
    EXPECT_EQ(manager->OpenInside("anything"), -1);
}

}  // namespace
