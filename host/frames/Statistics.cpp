/*
 * Gathers tallies per scene while frames are presented and formats them as key=value text. In
 * detail, FrameDrawn names the scene first, then Present charges the frame to it along with the GL
 * calls and samples taken since the frame before. Wall time is added only between LoopStarted and
 * LoopEnded, while frames and GL calls count outside them too. Line sums the scenes and SceneLines
 * goes through them one by one; without detail, Line stops after the basic counts and SceneLines
 * gives nothing.
 */
#include "Statistics.h"

#include <cstdio>

const char* const Statistics::kSceneNames[PlaylistClock::kScenes] = {"flag", "cubes", "model", "spheres", "springs"};

namespace {

double PerFrame(uint64_t count, uint64_t frames)
{
    return frames > 0 ? static_cast<double>(count) / static_cast<double>(frames) : 0.0;
}

}  // namespace

Statistics::Statistics(bool detailed_) : detailed(detailed_) {}

void Statistics::Tally::Add(const Tally& other)
{
    frames += other.frames;
    timedFrames += other.timedFrames;
    wall += other.wall;
    glCalls += other.glCalls;
    samples += other.samples;
    samplesInsideGl += other.samplesInsideGl;
    samplesInHandset += other.samplesInHandset;
}

void Statistics::Present(const Bitmap&, uint64_t frame)
{
    // Frame numbers start at 1, so the latest number is also the count.
    frames = frame;
    if (!detailed) {
        return;
    }
    auto now = std::chrono::steady_clock::now();
    // A negative startupMs means not yet measured, so only the first frame presented after
    // ModuleLoading sets it.
    if (startupMs < 0 && loadStarted) {
        startupMs = std::chrono::duration<double, std::milli>(now - loadStart).count();
    }
    // What was counted and sampled since the previous frame belongs to this one.
    GlAccounting::Tally taken = GlAccounting::Take();
    Tally& tally = scenes[frameScene];
    ++tally.frames;
    tally.glCalls += taken.glCalls;
    lastFrameGlCalls = taken.glCalls;
    tally.samples += taken.samples;
    tally.samplesInsideGl += taken.samplesInsideGl;
    tally.samplesInHandset += taken.samplesInHandset;
    if (timing) {
        ++tally.timedFrames;
        // Measured from one Present to the next, so whatever happens between two frames is charged
        // to the later one's scene.
        tally.wall += now - lastPresent;
        lastPresent = now;
    }
}

void Statistics::ControlReturned()
{
    // A return without a new frame makes no batch: with frames at 3, 3 and 5 on successive
    // returns, two batches are counted.
    if (frames > framesAtLastReturn) {
        ++batches;
        framesAtLastReturn = frames;
    }
}

void Statistics::ModuleLoading()
{
    loadStart = std::chrono::steady_clock::now();
    loadStarted = true;
}

void Statistics::FrameDrawn(int scene)
{
    // A number outside the playlist is ignored, which keeps frameScene a valid index into scenes;
    // the next frame then counts for the scene last named, or for scene 0 at the start.
    if (scene >= 0 && scene < PlaylistClock::kScenes) {
        frameScene = scene;
    }
}

void Statistics::LoopStarted()
{
    if (!detailed) {
        return;
    }
    timing = true;
    // The clock starts here, so the first timed frame does not include the start-up.
    lastPresent = std::chrono::steady_clock::now();
    accounting.StartSampling(kSampleInterval);
}

void Statistics::LoopEnded()
{
    accounting.StopSampling();
    timing = false;
}

std::string Statistics::Share(uint64_t part, uint64_t samples)
{
    // Without samples there is no share to give, and the division below would be by zero.
    if (samples == 0) {
        return "n/a";
    }
    char text[16];
    std::snprintf(text, sizeof text, "%.1f%%", 100.0 * static_cast<double>(part) / static_cast<double>(samples));
    return text;
}

std::string Statistics::Line(const Totals& totals) const
{
    double fps = totals.wallMs > 0 ? static_cast<double>(frames) * 1000.0 / static_cast<double>(totals.wallMs) : 0.0;
    char line[512];
    int length = std::snprintf(
        line, sizeof line,
        "frames=%llu batches=%llu virtual_ms=%llu wall_ms=%llu fps=%.1f live_blocks=%zu live_objects=%zu",
        static_cast<unsigned long long>(frames), static_cast<unsigned long long>(batches),
        static_cast<unsigned long long>(totals.virtualMs), static_cast<unsigned long long>(totals.wallMs), fps,
        totals.liveBlocks, totals.liveObjects);
    std::string text(line, static_cast<size_t>(length > 0 ? length : 0));
    if (!detailed) {
        return text;
    }
    // The shares come from summed samples, not from an average of the scenes' shares, so a scene
    // with more samples weighs more. With 200 samples, 50 of them inside GL, applet_host_share is
    // 75.0%.
    Tally all;
    for (const Tally& scene : scenes) {
        all.Add(scene);
    }
    // Adding 0.5 before the cut rounds to whole milliseconds: 12.6 becomes 13.
    std::string startup = startupMs < 0 ? "n/a" : std::to_string(static_cast<long long>(startupMs + 0.5));
    std::snprintf(line, sizeof line,
                  " gl_calls_per_frame=%.1f applet_host_share=%s handset_share=%s share_samples=%llu startup_ms=%s "
                  "gl_table=counting",
                  PerFrame(all.glCalls, all.frames), Share(all.samples - all.samplesInsideGl, all.samples).c_str(),
                  Share(all.samplesInHandset, all.samples).c_str(), static_cast<unsigned long long>(all.samples),
                  startup.c_str());
    return text + line;
}

std::vector<std::string> Statistics::SceneLines() const
{
    std::vector<std::string> lines;
    if (!detailed) {
        return lines;
    }
    for (int scene = 0; scene < PlaylistClock::kScenes; ++scene) {
        const Tally& tally = scenes[scene];
        if (tally.frames == 0) {
            continue;
        }
        double seconds = std::chrono::duration<double>(tally.wall).count();
        // The start's batch is drawn before the loop times anything: a scene shown only
        // then has no rate to say.
        char fps[32] = "n/a";
        if (tally.timedFrames > 0 && seconds > 0) {
            std::snprintf(fps, sizeof fps, "%.1f", static_cast<double>(tally.timedFrames) / seconds);
        }
        char line[256];
        std::snprintf(line, sizeof line,
                      "scene=%s frames=%llu fps=%s gl_calls_per_frame=%.1f applet_host_share=%s handset_share=%s "
                      "share_samples=%llu",
                      kSceneNames[scene], static_cast<unsigned long long>(tally.frames), fps,
                      PerFrame(tally.glCalls, tally.frames),
                      Share(tally.samples - tally.samplesInsideGl, tally.samples).c_str(),
                      Share(tally.samplesInHandset, tally.samples).c_str(), static_cast<unsigned long long>(tally.samples));
        lines.emplace_back(line);
    }
    return lines;
}
