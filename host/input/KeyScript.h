// The headless stand-in for a keyboard: "FRAME:KEY,FRAME:KEY,...". Once FRAME frames
// have been presented, KEY is pressed and released. KEY is a code (hex 0x... or
// decimal), a key name (0-9, star, pound, up, down, left, right, select) or one of the
// pseudo-keys suspend and resume, which send those application events instead. A key
// written +KEY is only pressed and -KEY only released, so that a key held over several
// frames (as a person plays) can be written down and played back. Entries are separated
// by a comma or by line breaks, with any white space around, so a script file may hold
// one entry a line (with or without commas, and with a UTF-8 byte-order mark first).
// Errors quote at most a short, escaped part of the entry at fault.
#ifndef DEMO3D_HOST_KEY_SCRIPT_H
#define DEMO3D_HOST_KEY_SCRIPT_H

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

class KeyScript {
public:
    enum class Action { Key, Suspend, Resume, Press, Release };

    struct Step {
        uint64_t frame;
        Action action;
        uint16_t code;  // for Action::Key, Press and Release

        bool operator==(const Step& other) const
        {
            return frame == other.frame && action == other.action && code == other.code;
        }
    };

    // Replaces the script; false with one line saying what is wrong (and the script
    // unchanged) when the text is not a valid script. An empty text is an empty script.
    bool Parse(const std::string& text, std::string* error);
    // Parse with the text of a file; a file that cannot be read (or is larger than
    // kLargestFile) fails the same way, naming the file.
    bool Load(const std::string& path, std::string* error);
    static constexpr size_t kLargestFile = 16u << 20;

    // In the order they fall due; steps for the same frame keep their written order.
    const std::vector<Step>& Steps() const { return steps; }
    bool Done() const { return next >= steps.size(); }
    // Steps not yet taken.
    size_t Left() const { return steps.size() - next; }
    // The next step when its frame has been reached, or when force is set and any remain.
    const Step* Take(uint64_t framesPresented, bool force = false);

    static std::string Describe(const Step& step);
    // The step as a script entry, "FRAME:KEY" with the key's name where it has one;
    // Parse reads it back as the same step.
    static std::string Format(const Step& step);

    // The platform events a step stands for, in the order they are sent: a key is its
    // press and then its release. Fills `out` from the start and says how many.
    struct Event {
        uint16_t event;
        uint16_t wordParam;
    };
    static size_t EventsOf(const Step& step, Event (&out)[2]);

private:
    std::vector<Step> steps;
    size_t next = 0;
};

#endif
