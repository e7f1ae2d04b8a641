// The real applet on the fake platform, played as the handset plays it: the start event,
// then one timer callback after another with the uptime advancing 16 ms per presented
// frame, until enough frames have been presented; then the stop event and the release
// of the applet record. The call logs are off, so that a whole playlist cycle takes a
// moment and an armed allocator counts only what the module holds.
#ifndef DEMO3D_TESTS_PLAYLIST_CYCLE_H
#define DEMO3D_TESTS_PLAYLIST_CYCLE_H

#include <array>
#include <climits>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "AppletEntry.h"
#include "DemoApp.h"
#include "FakePlatform.h"

class PlaylistCycle {
public:
    static constexpr uint32_t kFrameMs = 16;
    static constexpr int kScenes = 5;

    struct Outcome {
        bool created = false;  // the applet record was made
        bool started = false;  // the start event reported success
        uint64_t frames = 0;   // frames presented
        // The frames presented before each scene switch after the first scene's start,
        // in a fixed array: an outcome is made while an armed allocator counts.
        static constexpr size_t kKept = 16;
        std::array<uint64_t, kKept> switchFrames{};
        size_t switches = 0;

        std::vector<uint64_t> Switches() const
        {
            return std::vector<uint64_t>(switchFrames.begin(), switchFrames.begin() + static_cast<long>(switches));
        }
    };

    // The shipped flag image, as the module's folder holds it.
    static std::vector<uint8_t> FlagFile()
    {
        std::ifstream in(std::string(DEMO3D_ASSET_DIR) + "/american_flag.tga", std::ios::binary);
        return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

    explicit PlaylistCycle(FakePlatform& platform_) : platform(platform_)
    {
        platform.files["american_flag.tga"] = FlagFile();
        platform.gl.recording = false;
        platform.egl.recording = false;
        platform.recordOpenedNames = false;
        platform.egl.onSwap = [this] { Presented(); };
        // The fake's list of armed timers keeps its storage; made now, it is not counted.
        platform.armed.reserve(4);
    }
    ~PlaylistCycle() { platform.egl.onSwap = nullptr; }
    PlaylistCycle(const PlaylistCycle&) = delete;
    PlaylistCycle& operator=(const PlaylistCycle&) = delete;

    // Plays until at least `frames` frames have been presented, or `switches` scene
    // switches have happened, whichever comes first; like the handset, it stops only
    // between timer callbacks. After every callback `between(app, outcome)` looks on.
    template <typename Between>
    Outcome Run(uint64_t frames, int switches, Between between)
    {
        if (Start()) {
            while (outcome.frames < frames && static_cast<int>(outcome.switches) < switches &&
                   platform.FireTimer()) {
                between(*applet->app, outcome);
            }
        }
        return Finish();
    }
    Outcome Run(uint64_t frames, int switches = INT_MAX)
    {
        return Run(frames, switches, [](DemoApp&, const Outcome&) {});
    }

    // Once round the playlist by the star key: a batch of every scene, then the star
    // (pressed and released, as the handset delivers keys), until the first scene has
    // been switched in again and drawn once more. Every scene is initialised, drawn and
    // released in the order and with the allocations of a timed cycle, in 63 frames.
    Outcome RunByStarKey()
    {
        if (Start()) {
            for (int scene = 0; scene < kScenes && applet->app != nullptr; ++scene) {
                platform.FireTimer();
                platform.SendEvent(applet, PLATFORM_EVENT_KEY_PRESS, PLATFORM_KEY_STAR);
                platform.SendEvent(applet, PLATFORM_EVENT_KEY_RELEASE, PLATFORM_KEY_STAR);
            }
            platform.FireTimer();
        }
        return Finish();
    }

private:
    bool Start()
    {
        outcome = Outcome();
        applet = platform.CreateApplet();
        if (applet == nullptr) {
            return false;
        }
        outcome.created = true;
        outcome.started = platform.SendEvent(applet, PLATFORM_EVENT_APP_START);
        if (!outcome.started || applet->app == nullptr) {
            return false;
        }
        lastSwitchTime = applet->app->switchTime;
        return true;
    }

    Outcome Finish()
    {
        if (applet != nullptr) {
            platform.SendEvent(applet, PLATFORM_EVENT_APP_STOP);
            platform.ReleaseApplet(applet);
            applet = nullptr;
        }
        return outcome;
    }

    void Presented()
    {
        ++outcome.frames;
        platform.uptime += kFrameMs;
        // The start event's first batch runs before the record holds the application.
        DemoApp* app = applet != nullptr ? applet->app : nullptr;
        if (app != nullptr && app->switchTime != lastSwitchTime) {
            lastSwitchTime = app->switchTime;
            if (outcome.switches < Outcome::kKept) {
                outcome.switchFrames[outcome.switches] = outcome.frames - 1;
            }
            ++outcome.switches;
        }
    }

    FakePlatform& platform;
    AppletRecord* applet = nullptr;
    uint32_t lastSwitchTime = 0;
    Outcome outcome;
};

#endif
