/*
 * Turns chosen frames into PNG files by handing pixel copies from the presenting thread to one
 * writer thread through a bounded queue. Present queues a copy and starts the writer at the first
 * one; WriteQueued takes the copies out in order, and WriteShot encodes them with the lock
 * released. The mutex guards the queue, the spare buffers and the finishing flag, while the
 * failure flag and the count are atomics. Finish lets the queue drain and joins the thread, and
 * Present takes nothing more after it.
 */
#include "PngSnapshots.h"

#include <png.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "Display.h"
#include "WholeFile.h"

namespace {

// libpng says only "Write Error" when a write fails (a full disk, a file grown past its
// limit); the reason is in errno, taken as the write failed.
std::string PngProblem(const png_image& image, int reason)
{
    if (reason != 0 && std::strcmp(image.message, "Write Error") == 0) {
        return std::strerror(reason);
    }
    return image.message;
}

}  // namespace

// An interval of 0 becomes 1, so the modulo in WantsPixels never divides by zero.
PngSnapshots::PngSnapshots(std::string folder_, uint64_t every_, Compression compression_)
    : folder(std::move(folder_)), every(every_ == 0 ? 1 : every_), compression(compression_)
{
}

// Destroying a std::thread that is still joinable calls std::terminate, so the writer is joined
// here; after an earlier Finish there is nothing left to join.
PngSnapshots::~PngSnapshots() { Finish(); }

bool PngSnapshots::Prepare()
{
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    if (error || !std::filesystem::is_directory(folder, error)) {
        std::fprintf(stderr, "handset: cannot make the snapshot folder %s: %s\n", folder.c_str(),
                     error ? error.message().c_str() : "not a folder");
        failed = true;
        return false;
    }
    return true;
}

std::string PngSnapshots::FileName(uint64_t frame)
{
    char name[40];
    std::snprintf(name, sizeof name, "frame-%06llu.png", static_cast<unsigned long long>(frame));
    return name;
}

bool PngSnapshots::WriteRgb565(const uint16_t* pixels, uint32_t width, uint32_t height, const std::string& path,
                               std::string* error, Compression compression)
{
    std::vector<uint8_t> rgb(static_cast<size_t>(width) * height * 3);
    Bitmap::Rgb565ToRgb8(pixels, rgb.data(), static_cast<size_t>(width) * height);
    return WriteRgb8(rgb.data(), width, height, path, error, compression);
}

bool PngSnapshots::WriteRgb8(const uint8_t* rgb, uint32_t width, uint32_t height, const std::string& path,
                             std::string* error, Compression compression)
{
    return WholeFile::Write(
        path,
        [&](std::FILE* stream, std::string* why) {
            png_image image{};
            image.version = PNG_IMAGE_VERSION;
            image.width = width;
            image.height = height;
            image.format = PNG_FORMAT_RGB;
            image.flags = compression == Compression::Fast ? PNG_IMAGE_FLAG_FAST : 0;
            // Cleared so that a nonzero value afterwards does not come from some earlier call.
            errno = 0;
            if (!png_image_write_to_stdio(&image, stream, 0, rgb, 0, nullptr)) {
                *why = PngProblem(image, errno);
                png_image_free(&image);
                return false;
            }
            return true;
        },
        error);
}

bool PngSnapshots::Write(const Bitmap& bitmap, const std::string& path, std::string* error, Compression compression)
{
    if (bitmap.PixelFormat() == Bitmap::Format::Rgb8) {
        return WriteRgb8(bitmap.Rgb8().data(), bitmap.Width(), bitmap.Height(), path, error, compression);
    }
    return WriteRgb565(bitmap.Pixels().data(), bitmap.Width(), bitmap.Height(), path, error, compression);
}

// With every at 30, frames 30, 60 and 90 are taken, but not frame 1.
bool PngSnapshots::WantsPixels(uint64_t frame) const { return !Failed() && frame % every == 0; }

void PngSnapshots::Present(const Bitmap& bitmap, uint64_t frame)
{
    if (!WantsPixels(frame)) {
        return;
    }
    std::unique_lock<std::mutex> held(lock);
    if (finishing) {
        return;
    }
    // The shot being written has already left the queue, so up to five are held at once: four
    // waiting and one at the writer.
    changed.wait(held, [this] { return queue.size() < kMaxPending; });
    std::vector<uint16_t> pixels;
    // A returned buffer keeps its capacity, so the assign below needs no new allocation while the
    // frame size stays the same.
    if (!spare.empty()) {
        pixels = std::move(spare.back());
        spare.pop_back();
    }
    pixels.assign(bitmap.Pixels().begin(), bitmap.Pixels().end());
    queue.push_back(Shot{frame, bitmap.Width(), bitmap.Height(), std::move(pixels), bitmap.Rgb8()});
    if (!writer.joinable()) {
        writer = std::thread([this] { WriteQueued(); });
    }
    changed.notify_all();
}

void PngSnapshots::WriteQueued()
{
    std::unique_lock<std::mutex> held(lock);
    for (;;) {
        // Finishing alone does not end the loop: the queue is emptied first, so shots queued
        // before Finish still reach WriteShot.
        changed.wait(held, [this] { return finishing || !queue.empty(); });
        if (queue.empty()) {
            return;  // finishing, and nothing left to write
        }
        Shot shot = std::move(queue.front());
        queue.pop_front();
        // Encoding runs unlocked so that Present can queue further frames meanwhile; the shot was
        // moved into a local, which no other thread touches.
        held.unlock();
        WriteShot(shot);
        held.lock();
        spare.push_back(std::move(shot.pixels));
        changed.notify_all();
    }
}

void PngSnapshots::WriteShot(const Shot& shot)
{
    // After a failure the remaining shots are dropped here but still leave the queue, so a waiting
    // Present is woken.
    if (failed) {
        return;
    }
    std::string path = (std::filesystem::path(folder) / FileName(shot.frame)).string();
    std::string error;
    bool wrote = shot.rgb8.empty() ? WriteRgb565(shot.pixels.data(), shot.width, shot.height, path, &error, compression)
                                      : WriteRgb8(shot.rgb8.data(), shot.width, shot.height, path, &error, compression);
    if (!wrote) {
        // One message is enough; the run goes on and ends in failure.
        std::fprintf(stderr, "handset: cannot write snapshot %s: %s\n", path.c_str(), error.c_str());
        failed = true;
        return;
    }
    ++written;
}

void PngSnapshots::Finish()
{
    {
        std::lock_guard<std::mutex> held(lock);
        finishing = true;
    }
    changed.notify_all();
    if (writer.joinable()) {
        writer.join();
    }
}
