// Files written whole: the target changes only at the commit, from the old file to the
// complete new one, and nothing of an unfinished file stays behind.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "AbruptEnd.h"
#include "ReadWholeFile.h"
#include "TempFolder.h"
#include "WholeFile.h"

namespace {

using test_support::ReadWholeFile;
using test_support::TempFolder;

// The names in a folder in sorted order, because directory_iterator gives them in no particular
// order and the tests compare whole vectors.
std::vector<std::string> Names(const std::string& folder)
{
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

// True only if every byte was taken. The stream may still hold them in its buffer, so this doesn't
// yet mean that they are in the file.
bool Put(std::FILE* stream, const std::string& text)
{
    return std::fwrite(text.data(), 1, text.size(), stream) == text.size();
}

TEST(WholeFile, TheTargetChangesOnlyAtTheCommit)
{
    TempFolder folder;
    std::string target = folder.File("out.txt");
    // The unnamed stream is closed at the end of this statement, so the old text is in the file
    // before the WholeFile starts.
    std::ofstream(target) << "old";
    WholeFile file(target);
    std::string error;
    ASSERT_TRUE(file.Open(&error)) << error;
    ASSERT_TRUE(Put(file.Stream(), "new and longer"));
    // Without the flush the new text might sit in the stream's buffer, and the unchanged target
    // would prove nothing.
    std::fflush(file.Stream());
    EXPECT_EQ(ReadWholeFile(target), "old");
    std::string temporary = std::filesystem::path(file.TemporaryPath()).filename().string();
    EXPECT_TRUE(WholeFile::IsTemporaryName(temporary)) << temporary;
    // The temporary lies in the target's own folder, and its name has to sort before out.txt for
    // this order to hold.
    EXPECT_EQ(Names(folder.Path()), (std::vector<std::string>{temporary, "out.txt"}));

    ASSERT_TRUE(file.Commit(&error)) << error;
    EXPECT_EQ(ReadWholeFile(target), "new and longer");
    EXPECT_EQ(Names(folder.Path()), std::vector<std::string>{"out.txt"});
}

TEST(WholeFile, AnUnfinishedFileLeavesTheTargetAsItWasAndNothingBeside)
{
    TempFolder folder;
    std::string kept = folder.File("kept.txt");
    std::ofstream(kept) << "old";
    std::string error;
    {
        // Two ways to end without a commit: an explicit Abandon here, and in the next block a
        // destructor that runs while the file is still open. The blocks matter, as both objects
        // must be gone before the folder is listed.
        WholeFile abandoned(kept);
        ASSERT_TRUE(abandoned.Open(&error)) << error;
        ASSERT_TRUE(Put(abandoned.Stream(), "half"));
        abandoned.Abandon();
    }
    {
        WholeFile dropped(folder.File("new.txt"));
        ASSERT_TRUE(dropped.Open(&error)) << error;
        ASSERT_TRUE(Put(dropped.Stream(), "never committed"));
    }
    // The callback writes one byte and then returns false, so Write fails with a temporary already
    // begun. The reason it puts in why must reach the caller's error.
    EXPECT_FALSE(WholeFile::Write(
        kept, [](std::FILE* stream, std::string* why) { *why = "the encoder gave up"; return Put(stream, "x") && false; },
        &error));
    EXPECT_EQ(error, "the encoder gave up");
    EXPECT_EQ(ReadWholeFile(kept), "old");
    EXPECT_EQ(Names(folder.Path()), std::vector<std::string>{"kept.txt"});
    // The count is shared by the whole process, so an output left registered by any of the three
    // endings would show here.
    EXPECT_EQ(AbruptEnd::FilesKept(), 0u);
}

TEST(WholeFile, AFolderThatIsNotThereIsSaid)
{
    TempFolder folder;
    WholeFile file(folder.File("missing/out.txt"));
    std::string error;
    EXPECT_FALSE(file.Open(&error));
    EXPECT_EQ(error, "No such file or directory");
    EXPECT_FALSE(WholeFile::FolderTakesFiles(folder.File("missing"), &error));
    EXPECT_TRUE(WholeFile::FolderTakesFiles(folder.Path(), &error)) << error;
    // Asking whether the folder takes files must leave no trial file in it.
    EXPECT_TRUE(Names(folder.Path()).empty());
}

TEST(WholeFile, TwoWritersOfOneNameEachLeaveAWholeFile)
{
    TempFolder folder;
    std::string target = folder.File("shared.txt");
    WholeFile first(target);
    WholeFile second(target);
    std::string error;
    // Both are open before either commits, so a temporary name derived from the target alone would
    // make them collide.
    ASSERT_TRUE(first.Open(&error) && second.Open(&error)) << error;
    EXPECT_NE(first.TemporaryPath(), second.TemporaryPath());
    // The second text is the shorter one on purpose: if its commit wrote over the target in place,
    // 50000 of the first writer's letters would remain at the end.
    ASSERT_TRUE(Put(first.Stream(), std::string(100000, 'a')) && Put(second.Stream(), std::string(50000, 'b')));
    ASSERT_TRUE(first.Commit(&error)) << error;
    EXPECT_EQ(ReadWholeFile(target), std::string(100000, 'a'));
    ASSERT_TRUE(second.Commit(&error)) << error;
    EXPECT_EQ(ReadWholeFile(target), std::string(50000, 'b'));
}

TEST(AbruptEnd, RemovesTheTemporaryFilesOfOpenOutputsOnly)
{
    TempFolder folder;
    std::string error;
    WholeFile committed(folder.File("done.txt"));
    ASSERT_TRUE(committed.Open(&error) && Put(committed.Stream(), "done") && committed.Commit(&error)) << error;
    WholeFile open(folder.File("open.txt"));
    ASSERT_TRUE(open.Open(&error)) << error;
    // One and not two, because the commit took done.txt off the list.
    EXPECT_EQ(AbruptEnd::FilesKept(), 1u);
    ASSERT_TRUE(std::filesystem::exists(open.TemporaryPath()));

    // The clean-up deletes the temporary while the WholeFile still has it open. The Abandon that
    // follows must therefore cope with a file that is already gone, and still take its entry off
    // the list.
    AbruptEnd::CleanUp();
    EXPECT_FALSE(std::filesystem::exists(open.TemporaryPath()));
    EXPECT_EQ(Names(folder.Path()), std::vector<std::string>{"done.txt"});
    open.Abandon();
    EXPECT_EQ(AbruptEnd::FilesKept(), 0u);
}

}  // namespace
