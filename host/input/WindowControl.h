// The rules between a person at the window and the applet: keypad keys become key press
// and release steps; losing focus suspends the applet and regaining it resumes, the pause
// key suspends or resumes by hand, and the applet runs only while it is neither paused
// by hand nor out of focus. A suspended applet gets no keys: a press while suspended is
// dropped, and so is its release.
#ifndef DEMO3D_HOST_WINDOW_CONTROL_H
#define DEMO3D_HOST_WINDOW_CONTROL_H

#include <cstdint>
#include <map>
#include <vector>

#include "KeyScript.h"
#include "UserInput.h"

class WindowControl {
public:
    // The steps to deliver for what the person did, at this frame (none, or one).
    std::vector<KeyScript::Step> Handle(const UserEvent& event, uint64_t frame);
    // A scripted suspend or resume was delivered: it counts as pausing by hand.
    void Scripted(const KeyScript::Step& step);

    bool Suspended() const { return pausedByHand || unfocused; }
    bool StopAsked() const { return stopAsked; }

private:
    // The step that takes the applet from wasSuspended to the state now, if any.
    std::vector<KeyScript::Step> Transition(bool wasSuspended, uint64_t frame) const;

    bool pausedByHand = false;
    bool unfocused = false;
    bool stopAsked = false;
    std::map<uint16_t, int> delivered;  // presses delivered and not yet released, by code
};

#endif
