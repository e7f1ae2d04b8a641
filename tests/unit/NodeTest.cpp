/*
 * Checks the scene graph's nodes: a node owns its children, draws them in the order of adding and
 * deletes them with itself, and a spin node wraps that drawing in a rotation that advances on each
 * draw. Counting nodes report their drawing to a journal and their deletion to a counter, while
 * the fake platform logs the GL calls. Several tests set children or angles directly to reach
 * states that would otherwise need a failed allocation or many draws.
 */
#include <gtest/gtest.h>

#include <vector>

#include "FakePlatform.h"
#include "Node.h"
#include "ShapeTestSupport.h"
#include "SpinNode.h"

namespace {

class NodeTest : public ::testing::Test {
protected:
    // The counter and journal are handed to nodes by pointer; nodes local to a test are gone
    // before the fixture destroys them.
    FakePlatform platform;
    int deletions = 0;
    std::vector<std::string> journal;
};

TEST_F(NodeTest, EmptyNodeDrawsNothing)
{
    Node node;
    // A new node has an empty list, not a null one; null stands for a failed allocation.
    ASSERT_NE(node.children, nullptr);
    EXPECT_EQ(node.FirstChild(), nullptr);
    node.Draw();
    EXPECT_TRUE(platform.gl.calls.empty());
}

TEST_F(NodeTest, DrawsChildrenInOrderOfAdding)
{
    Node node;
    auto* a = new CountingNode(&deletions, &journal, "a");
    auto* b = new CountingNode(&deletions, &journal, "b");
    auto* c = new CountingNode(&deletions, &journal, "c");
    // AddChild returns the cell that holds the child and appends at the tail, which is what makes
    // drawing follow the order of adding.
    PtrListNode* cellA = node.AddChild(a);
    ASSERT_NE(cellA, nullptr);
    EXPECT_EQ(cellA->object, a);
    ASSERT_NE(node.AddChild(b), nullptr);
    PtrListNode* cellC = node.AddChild(c);
    ASSERT_NE(cellC, nullptr);
    EXPECT_EQ(cellC->next, nullptr);
    EXPECT_EQ(node.FirstChild(), cellA);
    EXPECT_EQ(cellA->next->object, b);

    node.Draw();
    // A second pass gives the same sequence, so drawing leaves the list as it was.
    node.Draw();
    EXPECT_EQ(journal, (std::vector<std::string>{"a", "b", "c", "a", "b", "c"}));
}

TEST_F(NodeTest, DeletingANodeDeletesItsWholeTree)
{
    auto* root = new CountingNode(&deletions);
    auto* middle = new CountingNode(&deletions);
    root->AddChild(middle);
    root->AddChild(new CountingNode(&deletions));
    middle->AddChild(new CountingNode(&deletions));
    auto* deep = new CountingNode(&deletions);
    middle->AddChild(deep);
    deep->AddChild(new CountingNode(&deletions));
    // Deleting through the base pointer depends on a virtual destructor. The count is root, its
    // two children, middle's two children and the one under deep: 6.
    delete static_cast<Node*>(root);
    EXPECT_EQ(deletions, 6);
}

TEST_F(NodeTest, RefusesNullAndAChildItAlreadyOwns)
{
    Node node;
    EXPECT_EQ(node.AddChild(nullptr), nullptr);
    EXPECT_EQ(node.FirstChild(), nullptr);
    auto* child = new CountingNode(&deletions, &journal, "x");
    ASSERT_NE(node.AddChild(child), nullptr);
    // Null here means "already owned", so the caller must not delete the child. Null from a node
    // without a list leaves the child with the caller.
    EXPECT_EQ(node.AddChild(child), nullptr);
    EXPECT_EQ(node.FirstChild()->next, nullptr);
    node.Draw();
    EXPECT_EQ(journal.size(), 1u);
}

// Two cells for one child would make the destructor delete it twice.
TEST_F(NodeTest, RefusedDuplicateIsDeletedOnce)
{
    {
        Node node;
        auto* child = new CountingNode(&deletions);
        node.AddChild(child);
        node.AddChild(child);
    }
    EXPECT_EQ(deletions, 1);  // ASan would catch a second deletion
}

// The state a node is left in when its list could not be allocated.
TEST_F(NodeTest, NodeWithoutAListIsInertButSafe)
{
    auto* node = new Node;
    // The list is still empty, so no child is lost. Draw, FirstChild, AddChild and the destructor
    // must then all accept the null pointer.
    delete node->children;
    node->children = nullptr;
    node->Draw();
    EXPECT_EQ(node->FirstChild(), nullptr);
    auto* orphan = new CountingNode(&deletions);
    EXPECT_EQ(node->AddChild(orphan), nullptr);
    delete node;
    EXPECT_EQ(deletions, 0);  // not taken, so not deleted: still the caller's
    delete orphan;

    SpinNode spin(1, 0, 0);
    delete spin.children;
    spin.children = nullptr;
    spin.Draw();
    // A plain node pushes no matrix, so the single pair comes from the spin node, which keeps it
    // balanced even without a list.
    EXPECT_EQ(platform.gl.Count("glPushMatrix"), 1u);
    EXPECT_EQ(platform.gl.Count("glPopMatrix"), 1u);
}

TEST_F(NodeTest, SpinNodeWithoutChildrenPushesRotatesAndPops)
{
    SpinNode spin(1, 2, 3);
    spin.Draw();
    EXPECT_EQ(Transcript(platform.gl),
              (std::vector<std::string>{"glPushMatrix", "glRotatex", "glRotatex", "glRotatex", "glPopMatrix"}));
    auto rotations = platform.gl.Named("glRotatex");
    // Each axis adds its own step to an angle of 0 before rotating: steps 1, 2, 3 give 1, 2 and 3
    // degrees in 16.16.
    EXPECT_EQ(rotations[0].args, (std::vector<intptr_t>{0x10000, 0x10000, 0, 0}));
    EXPECT_EQ(rotations[1].args, (std::vector<intptr_t>{0x20000, 0, 0x10000, 0}));
    EXPECT_EQ(rotations[2].args, (std::vector<intptr_t>{0x30000, 0, 0, 0x10000}));
}

TEST_F(NodeTest, SpinNodeDrawsItsChildrenInsideTheTurn)
{
    SpinNode spin(1, 1, 1);
    spin.AddChild(new CountingNode(&deletions, &journal, "child"));
    spin.Draw();
    EXPECT_EQ(journal.size(), 1u);
    EXPECT_EQ(platform.gl.Names().back(), "glPopMatrix");
}

// An axis whose angle stays 0 is skipped, but the push and pop remain paired on each draw.
TEST_F(NodeTest, SpinNodeAtRestIssuesNoRotation)
{
    SpinNode spin(0, 0, 0);
    spin.Draw();
    spin.Draw();
    EXPECT_EQ(platform.gl.Count("glRotatex"), 0u);
    EXPECT_EQ(platform.gl.Count("glPushMatrix"), 2u);
    EXPECT_EQ(platform.gl.Count("glPopMatrix"), 2u);
}

TEST_F(NodeTest, SpinAngleReaches360ThenWrapsToOne)
{
    SpinNode spin(1, 0, 0);
    std::vector<int32_t> angles;
    for (int i = 0; i < 361; ++i) {
        spin.Draw();
        // Read after the draw, so angles[i] belongs to draw i + 1: angles[359] is 360 and
        // angles[360] is 361 - 360 = 1.
        angles.push_back(spin.spinAngle[0]);
    }
    EXPECT_EQ(angles[0], 1);
    EXPECT_EQ(angles[358], 359);
    EXPECT_EQ(angles[359], 360);
    EXPECT_EQ(angles[360], 1);
    auto rotations = platform.gl.Named("glRotatex");
    // One rotation per draw, since the two axes with step 0 add none.
    ASSERT_EQ(rotations.size(), 361u);
    EXPECT_EQ(rotations[359].args[0], 360 << 16);
    EXPECT_EQ(rotations[360].args[0], 1 << 16);
    EXPECT_EQ(spin.spinAngle[1], 0);
    EXPECT_EQ(spin.spinAngle[2], 0);
}

TEST_F(NodeTest, NegativeStepTurnsOnlyOnceTheAngleIsNonZero)
{
    // From 0 a negative step is not applied at all: the angle stays 0 instead of becoming 355.
    SpinNode idle(-5, 0, 0);
    idle.Draw();
    EXPECT_EQ(platform.gl.Count("glRotatex"), 0u);
    EXPECT_EQ(idle.spinAngle[0], 0);

    SpinNode turning(-5, 0, 0);
    turning.spinAngle[0] = 3;
    turning.Draw();
    EXPECT_EQ(turning.spinAngle[0], 358);  // 3 - 5 + 360
    turning.Draw();
    EXPECT_EQ(turning.spinAngle[0], 353);
}

TEST_F(NodeTest, HugeStepsWrapWithoutOverflow)
{
    // 360 + INT32_MAX does not fit a signed 32-bit integer. The test expects a rotation but fixes
    // no angle for it.
    SpinNode spin(INT32_MAX, 0, 0);
    spin.spinAngle[0] = 360;
    spin.Draw();  // UBSan is the check: the sum wraps through unsigned
    EXPECT_EQ(platform.gl.Count("glRotatex"), 1u);
}

}  // namespace
