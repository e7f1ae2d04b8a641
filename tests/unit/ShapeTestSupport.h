// Small nodes and shapes that report what happens to them, for the scene-graph tests.
#ifndef DEMO3D_TESTS_SHAPE_TEST_SUPPORT_H
#define DEMO3D_TESTS_SHAPE_TEST_SUPPORT_H

#include <string>
#include <vector>

#include "Node.h"
#include "RecordingGraphics.h"
#include "Shape.h"

// Counts its deletions and notes its Draw calls in a shared journal.
class CountingNode : public Node {
public:
    CountingNode(int* deletions_, std::vector<std::string>* journal_ = nullptr, std::string label_ = "")
        : deletions(deletions_), journal(journal_), label(std::move(label_))
    {
    }
    ~CountingNode() override { ++*deletions; }
    void Draw() override
    {
        if (journal != nullptr) {
            journal->push_back(label);
        }
        Node::Draw();
    }

    int* deletions;
    std::vector<std::string>* journal;
    std::string label;
};

// Records every position and velocity that reaches the setters.
class WatchedShape : public Shape {
public:
    WatchedShape() : Shape(0, 0, 0, 0, 0, 0) {}
    void SetPosition(Fixed x, Fixed y, Fixed z) override
    {
        positions.emplace_back(x, y, z);
        Shape::SetPosition(x, y, z);
    }
    void SetVelocity(Fixed x, Fixed y, Fixed z) override
    {
        velocities.emplace_back(x, y, z);
        Shape::SetVelocity(x, y, z);
    }
    std::vector<Vector3> positions;
    std::vector<Vector3> velocities;
};

// The GL calls of one kind, in order.
// Names of the calls, with the mode of each glDrawElements and the capability of each
// glEnable/glDisable folded in, for comparing short call sequences.
inline std::vector<std::string> Transcript(const CallLog& log)
{
    std::vector<std::string> out;
    for (const auto& call : log.calls) {
        std::string entry = call.name;
        if (call.name == "glDrawElements" || call.name == "glEnable" || call.name == "glDisable" ||
            call.name == "glEnableClientState" || call.name == "glDisableClientState" || call.name == "glDepthMask") {
            entry += "(" + std::to_string(call.args[0]) + ")";
        }
        out.push_back(entry);
    }
    return out;
}

#endif
