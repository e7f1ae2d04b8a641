// The key log says why it could not be written, as the system said it.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "FileSizeLimit.h"
#include "KeyLog.h"
#include "PlatformContract.h"
#include "TempFolder.h"

namespace {

TEST(KeyLog, AWriteRefusedHalfWaySaysWhy)
{
    test_support::TempFolder folder;
    const std::string path = folder.File("keys.txt");
    KeyLog log(path);
    ASSERT_TRUE(log.Open());
    // 30 entries of at least 8 bytes, then a limit below the log's length but above
    // that of the message (the captured stderr is a file too).
    uint64_t frame = 0;
    for (; frame < 30; ++frame) {
        log.Note(KeyScript::Step{frame, KeyScript::Action::Key, PLATFORM_KEY_STAR});
    }
    testing::internal::CaptureStderr();
    {
        FileSizeLimit limit(200);
        log.Note(KeyScript::Step{frame, KeyScript::Action::Key, PLATFORM_KEY_STAR});
        log.Note(KeyScript::Step{frame + 1, KeyScript::Action::Key, PLATFORM_KEY_STAR});
    }
    log.Close(frame + 1);
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_TRUE(log.Failed());
    EXPECT_EQ(said, "handset: cannot write the key log " + path + ": " + std::strerror(EFBIG) + "\n");
}

}  // namespace
