#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "FileManager.h"

namespace {

namespace fs = std::filesystem;

// A module folder with one data file, beside a secret the applet must never reach.
class FileManagerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string pattern = (fs::temp_directory_path() / "handset-files-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        top = pattern;
        folder = top / "module";
        fs::create_directory(folder);
        fs::create_directory(folder / "sub");
        Write(folder / "data.bin", "module data");
        Write(folder / "sub" / "inner.bin", "inner");
        Write(top / "secret.txt", "secret");
        manager = census.Make<FileManager>(folder.string());
        ASSERT_TRUE(manager->Usable());
    }

    void TearDown() override { fs::remove_all(top); }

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
        char buffer[4];
        int32_t got;
        while ((got = file->table->Read(file, buffer, sizeof buffer)) > 0) {
            text.append(buffer, static_cast<size_t>(got));
        }
        EXPECT_EQ(file->table->Release(file), 0u);
        return text;
    }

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
    std::string secret = (top / "secret.txt").string();
    ASSERT_EQ(symlink(secret.c_str(), (folder / "out-link").c_str()), 0);
    ASSERT_EQ(symlink("../secret.txt", (folder / "relative-out").c_str()), 0);
    ASSERT_EQ(symlink("/etc/hostname", (folder / "system-link").c_str()), 0);
    ASSERT_EQ(symlink((folder / "missing").c_str(), (folder / "dangling").c_str()), 0);
    ASSERT_EQ(mkfifo((folder / "fifo").c_str(), 0600), 0);

    const char* refused[] = {"",          "/etc/hostname", secret.c_str(), "..",       ".",        "../secret.txt",
                             "sub/inner.bin", "./data.bin", "sub",          "out-link", "relative-out", "system-link",
                             "dangling",  "fifo",          "missing.bin"};
    for (const char* name : refused) {
        EXPECT_EQ(ReadAll(name), "(missing)") << "name: \"" << name << "\"";
    }
    EXPECT_EQ(manager->Face()->table->OpenFile(manager->Face(), nullptr, PLATFORM_FILE_READ), nullptr);
}

TEST_F(FileManagerTest, FollowsALinkThatStaysInside)
{
    ASSERT_EQ(symlink("data.bin", (folder / "alias.bin").c_str()), 0);
    EXPECT_EQ(ReadAll("alias.bin"), "module data");
}

TEST_F(FileManagerTest, OpensForReadingOnly)
{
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
    EXPECT_EQ(file->table->Read(file, buffer, sizeof buffer), 0);
    EXPECT_EQ(file->table->Release(file), 0u);
    EXPECT_EQ(census.StaleUses(), 2u);
}

TEST(FileManagerRoot, AMissingFolderServesNothing)
{
    ObjectCensus census;
    FileManager* manager = census.Make<FileManager>("/nonexistent/module/folder");
    EXPECT_FALSE(manager->Usable());
    EXPECT_EQ(manager->OpenInside("anything"), -1);
}

}  // namespace
