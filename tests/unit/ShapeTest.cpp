/*
 * Pins down the plain Shape: its initial state, its six extents, its motion and its ownership of
 * children. Motion is a velocity added to the position by each Draw, in raw 16.16 units that wrap
 * like 32-bit integers. WatchedShape and CountingNode from the support header report what reaches
 * the setters and when children die.
 */
#include <gtest/gtest.h>

#include "FakePlatform.h"
#include "Shape.h"
#include "ShapeTestSupport.h"

namespace {

constexpr Fixed F(int whole) { return FixedFromInt(whole); }

class ShapeTest : public ::testing::Test {
protected:
    // Its GL log is what shows that a plain shape issues no drawing calls.
    FakePlatform platform;
};

TEST_F(ShapeTest, NewShapeIsOpaqueRedAtRest)
{
    Shape shape(F(1), F(2), F(3), F(4), F(5), F(6));
    EXPECT_EQ(shape.position, Vector3(F(1), F(2), F(3)));
    EXPECT_EQ(shape.size, Vector3(F(4), F(5), F(6)));
    EXPECT_EQ(shape.velocity, Vector3());
    // Colour components are 16.16 too: 0x10000 is 1.0, so red and alpha are full.
    EXPECT_EQ(shape.color[0], 0x10000);
    EXPECT_EQ(shape.color[1], 0);
    EXPECT_EQ(shape.color[2], 0);
    EXPECT_EQ(shape.color[3], 0x10000);
    EXPECT_FALSE(shape.translucent);
    EXPECT_NE(shape.children, nullptr);
}

struct ExtentCase {
    Vector3 position;
    Vector3 size;
    Fixed left, right, top, bottom, back, front;
};

TEST_F(ShapeTest, ExtentsAreCentreMinusAndPlusHalfTheSize)
{
    // First row: half of 10 is 5, so x runs from 1 - 5 = -4 to 6, y from -3 to 7 with top at the
    // larger value, and z from -2 to 8 with front at the larger value. In the third row -3 halves
    // to -1, which puts left at 1 and right at -1.
    const ExtentCase cases[] = {
        {{F(1), F(2), F(3)}, {F(10), F(10), F(10)}, F(-4), F(6), F(7), F(-3), F(-2), F(8)},
        // Odd raw sizes: the half rounds toward zero.
        {{0, 0, 0}, {0x10001, 0x10001, 0x10001}, -0x8000, 0x8000, 0x8000, -0x8000, -0x8000, 0x8000},
        {{0, 0, 0}, {-3, -3, -3}, 1, -1, -1, 1, 1, -1},
        // Sums wrap like 32-bit integers.
        {{INT32_MAX, INT32_MIN, 0}, {4, 4, 0}, INT32_MAX - 2, INT32_MIN + 1, INT32_MIN + 2, INT32_MAX - 1, 0, 0},
    };
    for (const auto& c : cases) {
        Shape shape(c.position.x, c.position.y, c.position.z, c.size.x, c.size.y, c.size.z);
        EXPECT_EQ(shape.Left(), c.left);
        EXPECT_EQ(shape.Right(), c.right);
        EXPECT_EQ(shape.Top(), c.top);
        EXPECT_EQ(shape.Bottom(), c.bottom);
        EXPECT_EQ(shape.Back(), c.back);
        EXPECT_EQ(shape.Front(), c.front);
    }
}

TEST_F(ShapeTest, DrawOnlyMovesByTheVelocity)
{
    Shape still(F(1), F(2), F(3), F(1), F(1), F(1));
    for (int i = 0; i < 50; ++i) {
        still.Draw();
    }
    EXPECT_EQ(still.position, Vector3(F(1), F(2), F(3)));

    Shape moving(F(1), F(2), F(3), F(1), F(1), F(1));
    moving.SetVelocity(5, -7, 0x10000);
    moving.Draw();
    EXPECT_EQ(moving.position, Vector3(F(1) + 5, F(2) - 7, F(4)));
    moving.AddVelocity(1, 2, -0x10000);
    EXPECT_EQ(moving.velocity, Vector3(6, -5, 0));
    moving.Draw();
    // The two draws add 5 + 6 to x and -7 - 5 to y; z moved only in the first.
    EXPECT_EQ(moving.position, Vector3(F(1) + 11, F(2) - 12, F(4)));
    EXPECT_TRUE(platform.gl.calls.empty());
}

TEST_F(ShapeTest, MotionGoesThroughTheVirtualSetters)
{
    WatchedShape shape;
    shape.SetVelocity(1, 2, 3);
    shape.AddVelocity(10, 20, 30);
    shape.Draw();
    shape.MoveBy(100, 0, 0);
    // AddVelocity passes the finished sum to SetVelocity, not the increment, and Draw and MoveBy
    // both report the new absolute position.
    EXPECT_EQ(shape.velocities, (std::vector<Vector3>{{1, 2, 3}, {11, 22, 33}}));
    EXPECT_EQ(shape.positions, (std::vector<Vector3>{{11, 22, 33}, {111, 22, 33}}));
}

TEST_F(ShapeTest, MotionWrapsAtTheRangeLimit)
{
    Shape shape(INT32_MAX, INT32_MIN, 0, 0, 0, 0);
    shape.SetVelocity(1, -1, 0);
    shape.Draw();
    EXPECT_EQ(shape.position, Vector3(INT32_MIN, INT32_MAX, 0));
}

TEST_F(ShapeTest, ChildrenAreOwnedAndDeletedWithTheShape)
{
    int deletions = 0;
    auto* shape = new Shape(0, 0, 0, 0, 0, 0);
    shape->AddChild(new CountingNode(&deletions));
    shape->AddChild(new CountingNode(&deletions));
    // Deleting through the base pointer also needs Node's destructor to be virtual.
    delete static_cast<Node*>(shape);
    EXPECT_EQ(deletions, 2);
}

}  // namespace
