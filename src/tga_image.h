// A TGA image read through the platform's file service into tightly packed RGB or RGBA
// rows, described by the GL format and type that glTexImage2D takes.
//
// Only true-colour images of 24 or 32 bits per pixel are taken, uncompressed (type 2) or
// run-length encoded (type 10). Everything else is refused, and so is any file that is
// not whole: a short header, ID field, pixel data or packet stream, or a run-length
// packet that would run past the last pixel. A refused file leaves no buffer behind.
#ifndef DEMO3D_TGA_IMAGE_H
#define DEMO3D_TGA_IMAGE_H

#include <cstdint>

#include "GraphicsApi.h"
#include "PlatformContract.h"

class TgaImage {
public:
    // The largest pixel buffer a header may ask for: 4096 x 4096 pixels of 4 bytes. A
    // 16-bit width and height could otherwise ask for up to 16 GiB, past what the
    // allocator's 32-bit size can hold.
    static constexpr uint32_t kMaxImageBytes = 4096u * 4096u * 4u;

    TgaImage();
    virtual ~TgaImage();
    TgaImage(const TgaImage&) = delete;
    TgaImage& operator=(const TgaImage&) = delete;

    // True when the image was read and pixels holds it. Rows stay in file order.
    bool Load(const char* fileName);
    void FreePixels();
    // Turns the file's blue-green-red pixels into red-green-blue; alpha stays put.
    void SwapRedBlue();

    PlatformShell* shell;  // set by the owner before Load; not owned
    uint8_t* pixels;       // owned; null when no image is held
    int32_t width;
    int32_t height;
    int32_t bitsPerPixel;  // 24 or 32 once loaded
    GLenum format;         // GL_RGB or GL_RGBA
    GLenum type;           // GL_UNSIGNED_BYTE
    uint32_t imageSize;    // width x height x bytes per pixel

private:
    bool ReadPixels(PlatformFile* file, uint32_t imageType, uint32_t bytesPerPixel);
    bool DecodeRunLength(PlatformFile* file, uint32_t bytesPerPixel);
};

#endif
