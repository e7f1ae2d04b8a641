// A node that turns its children a fixed number of whole degrees per drawn frame.
#ifndef DEMO3D_SPIN_NODE_H
#define DEMO3D_SPIN_NODE_H

#include <cstdint>

#include "Node.h"

class SpinNode : public Node {
public:
    SpinNode(int32_t stepX, int32_t stepY, int32_t stepZ);
    ~SpinNode() override;

    void Draw() override;

    int32_t spinStep[3];   // degrees per Draw about x, y, z
    int32_t spinAngle[3];  // accumulated, kept within 0..360
};

#endif
