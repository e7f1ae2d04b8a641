/*
 * Keeps the pause and focus flags and turns a user event into at most one step for the applet.
 * Handle notes the state before the event, changes a flag, and lets Transition compare the two.
 */
#include "WindowControl.h"

std::vector<KeyScript::Step> WindowControl::Transition(bool wasSuspended, uint64_t frame) const
{
    // Losing focus while paused by hand changes nothing here, so no second suspend is sent.
    if (wasSuspended == Suspended()) {
        return {};
    }
    return {KeyScript::Step{frame, Suspended() ? KeyScript::Action::Suspend : KeyScript::Action::Resume, 0}};
}

std::vector<KeyScript::Step> WindowControl::Handle(const UserEvent& event, uint64_t frame)
{
    bool wasSuspended = Suspended();
    switch (event.kind) {
    case UserEvent::Kind::KeyPress:
        if (Suspended()) {
            return {};
        }
        // Counted, since two physical keys, such as both 5s, can hold the same code down.
        ++delivered[event.code];
        return {KeyScript::Step{frame, KeyScript::Action::Press, event.code}};
    case UserEvent::Kind::KeyRelease: {
        // Suspended is not tested, so a key pressed before the suspend still gets its release.
        auto found = delivered.find(event.code);
        if (found == delivered.end()) {
            return {};
        }
        if (--found->second == 0) {
            delivered.erase(found);
        }
        return {KeyScript::Step{frame, KeyScript::Action::Release, event.code}};
    }
    case UserEvent::Kind::FocusLost:
        unfocused = true;
        break;
    case UserEvent::Kind::FocusGained:
        unfocused = false;
        break;
    case UserEvent::Kind::TogglePause:
        pausedByHand = !pausedByHand;
        break;
    case UserEvent::Kind::Stop:
        stopAsked = true;
        break;
    }
    return Transition(wasSuspended, frame);
}

void WindowControl::Scripted(const KeyScript::Step& step)
{
    if (step.action == KeyScript::Action::Suspend) {
        pausedByHand = true;
    } else if (step.action == KeyScript::Action::Resume) {
        pausedByHand = false;
    }
}
