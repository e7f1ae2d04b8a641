// Writes every N-th presented frame as DIR/frame-NNNNNN.png (8-bit RGB).
#ifndef DEMO3D_HOST_PNG_SNAPSHOTS_H
#define DEMO3D_HOST_PNG_SNAPSHOTS_H

#include <cstdint>
#include <string>

#include "Presenter.h"

class PngSnapshots : public Presenter {
public:
    PngSnapshots(std::string folder, uint64_t every);

    // Makes the folder when it is missing; false (and said why) when that fails.
    bool Prepare();
    void Present(const Bitmap& bitmap, uint64_t frame) override;
    bool Failed() const override { return failed; }
    uint64_t Written() const { return written; }

    static std::string FileName(uint64_t frame);
    // Writes the bitmap as an 8-bit RGB PNG file; false with the reason in error.
    static bool Write(const Bitmap& bitmap, const std::string& path, std::string* error);
    // The same for RGB565 pixels, rows top-down.
    static bool WriteRgb565(const uint16_t* pixels, uint32_t width, uint32_t height, const std::string& path,
                            std::string* error);

private:
    std::string folder;
    uint64_t every;
    uint64_t written = 0;
    bool failed = false;
};

#endif
