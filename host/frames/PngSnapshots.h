// Writes every N-th presented frame as DIR/frame-NNNNNN.png (8-bit RGB), each file whole
// or not at all, so that a run cut short or another run in the folder leaves no part of
// one under its name. The frame path only copies the bitmap's pixels; a writer thread
// converts and encodes them, a few frames at most behind (a full queue makes the frame
// path wait, so memory stays bounded).
#ifndef DEMO3D_HOST_PNG_SNAPSHOTS_H
#define DEMO3D_HOST_PNG_SNAPSHOTS_H

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "Presenter.h"

class PngSnapshots : public Presenter {
public:
    // Snapshots copied but not yet written, at most.
    static constexpr size_t kMaxPending = 4;
    // The same pixels either way. Fast: libpng's fast settings (no row filters, zlib
    // level 3), about a third of the time of Small at a fifth more bytes; Small: libpng's
    // defaults.
    enum class Compression { Fast, Small };

    PngSnapshots(std::string folder, uint64_t every, Compression compression = Compression::Fast);
    ~PngSnapshots() override;
    PngSnapshots(const PngSnapshots&) = delete;
    PngSnapshots& operator=(const PngSnapshots&) = delete;

    // Makes the folder when it is missing; false (and said why) when that fails.
    bool Prepare();
    bool WantsPixels(uint64_t frame) const override;
    void Present(const Bitmap& bitmap, uint64_t frame) override;
    // Writes what is still queued and stops the writer.
    void Finish() override;
    bool Failed() const override { return failed.load(); }
    uint64_t Written() const { return written.load(); }

    static std::string FileName(uint64_t frame);
    // Writes the bitmap as an 8-bit RGB PNG file, whole or not at all (WholeFile); false
    // with the reason in error.
    static bool Write(const Bitmap& bitmap, const std::string& path, std::string* error,
                      Compression compression = Compression::Small);
    // The same for 8-bit RGB pixels (3 bytes each) and for RGB565 pixels, rows top-down.
    static bool WriteRgb8(const uint8_t* rgb, uint32_t width, uint32_t height, const std::string& path,
                          std::string* error, Compression compression = Compression::Small);
    static bool WriteRgb565(const uint16_t* pixels, uint32_t width, uint32_t height, const std::string& path,
                            std::string* error, Compression compression = Compression::Small);

private:
    struct Shot {
        uint64_t frame;
        uint32_t width;
        uint32_t height;
        std::vector<uint16_t> pixels;
        std::vector<uint8_t> rgb8;  // an Rgb8 bitmap's pixels instead
    };

    void WriteQueued();
    void WriteShot(const Shot& shot);

    std::string folder;
    uint64_t every;
    Compression compression;
    std::atomic<uint64_t> written{0};
    std::atomic<bool> failed{false};

    std::mutex lock;
    std::condition_variable changed;
    std::deque<Shot> queue;
    std::vector<std::vector<uint16_t>> spare;  // pixel buffers of written shots, for reuse
    bool finishing = false;
    std::thread writer;
};

#endif
