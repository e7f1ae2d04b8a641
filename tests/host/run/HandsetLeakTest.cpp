// The handset's report of what an applet left behind, with a module that misbehaves on
// purpose (tests/host/run/modules).
#include <gtest/gtest.h>

#include "HandsetRun.h"

namespace {

using namespace handset_test;

bool Contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

TEST(HandsetLeakReport, NamesEveryLeftoverAndMisuse)
{
    // Without --strict the leftovers are only reported, so the exit code stays 0 however much the
    // module leaves behind.
    HandsetResult run = RunHandset({DEMO3D_MISBEHAVING_MODULE, "--stats"});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_TRUE(Contains(run.err, "handset: live platform block: 100 bytes, tag .\\tests\\MisbehavingModule line 42"))
        << run.err;
    EXPECT_TRUE(Contains(run.err, "handset: live interface object: file-manager (1 reference)")) << run.err;
    EXPECT_TRUE(Contains(run.err, "called release on a display it had already released")) << run.err;
    EXPECT_TRUE(Contains(run.err, "freed a block the handset did not hand out")) << run.err;
    // The counts cover what is still live at the end: one block and one object. The repeated
    // release and the foreign free appear as messages and do not change them.
    EXPECT_EQ(run.Stat("live_blocks"), 1u) << run.LastLine();
    EXPECT_EQ(run.Stat("live_objects"), 1u) << run.LastLine();
}

TEST(HandsetModuleLoad, SuccessWithoutAModuleObjectIsSaidSo)
{
    HandsetResult run = RunHandset({DEMO3D_NO_MODULE_OBJECT, "--stats"});
    EXPECT_EQ(run.exitCode, 1) << run.err;
    // Comparing the whole list also proves that this is the only line printed.
    EXPECT_EQ(run.ErrLines(), (std::vector<std::string>{"handset: the module did not load: AEEMod_Load returned "
                                                        "success without a module object"}));
}

TEST(HandsetLeakReport, StrictTurnsLeftoversIntoFailure)
{
    // The same module that exits with 0 under --stats must exit with 1 here, and the output must
    // mention the option responsible.
    HandsetResult run = RunHandset({DEMO3D_MISBEHAVING_MODULE, "--strict"});
    EXPECT_EQ(run.exitCode, 1) << run.err;
    EXPECT_TRUE(Contains(run.err, "--strict")) << run.err;
}

}  // namespace
