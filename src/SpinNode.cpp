/*
 * Turns inside a pushed matrix before drawing the children, so whatever is drawn afterwards is not
 * turned.
 */
#include "SpinNode.h"

#include "GraphicsApi.h"
#include "SpinAxes.h"

SpinNode::SpinNode(int32_t stepX, int32_t stepY, int32_t stepZ) : spinStep{stepX, stepY, stepZ}, spinAngle{0, 0, 0} {}

SpinNode::~SpinNode() {}

void SpinNode::Draw()
{
    glPushMatrix();
    SpinAxes(spinStep, spinAngle);
    Node::Draw();
    glPopMatrix();
}
