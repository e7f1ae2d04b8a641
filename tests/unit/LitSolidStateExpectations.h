// What the lit solid scenes' Init leaves in the call log: their GL state, then the
// error check.
#ifndef DEMO3D_TESTS_LIT_SOLID_STATE_EXPECTATIONS_H
#define DEMO3D_TESTS_LIT_SOLID_STATE_EXPECTATIONS_H

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "RecordingGraphics.h"

inline void ExpectOnlyTheLitSolidState(const RecordingGl& gl)
{
    const std::vector<std::string> expected = {"glShadeModel", "glEnable",  "glEnable",
                                               "glEnable",     "glDisable", "glGetError"};
    ASSERT_EQ(gl.Names(), expected);
    EXPECT_EQ(gl.calls[0].args, std::vector<intptr_t>{GL_SMOOTH});
    EXPECT_EQ(gl.calls[1].args, std::vector<intptr_t>{GL_DEPTH_TEST});
    EXPECT_EQ(gl.calls[2].args, std::vector<intptr_t>{GL_LIGHTING});
    EXPECT_EQ(gl.calls[3].args, std::vector<intptr_t>{GL_COLOR_MATERIAL});
    EXPECT_EQ(gl.calls[4].args, std::vector<intptr_t>{GL_BLEND});
}

#endif
