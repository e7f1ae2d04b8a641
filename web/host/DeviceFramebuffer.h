// What the applet draws into on the page: a WebGL framebuffer in the device's format
// (RGB565 colour, 16-bit depth, as the handset's EGL configuration), shown by copying it
// to the canvas at each swap. WebGL's own canvas buffer is 8-bit colour with 24-bit
// depth, which would decide near-coincident faces and colour steps otherwise than the
// device does. Needs the page's WebGL 2 context current.
#ifndef DEMO3D_WEB_DEVICE_FRAMEBUFFER_H
#define DEMO3D_WEB_DEVICE_FRAMEBUFFER_H

#include <cstdint>
#include <vector>

class DeviceFramebuffer {
public:
    // False when WebGL cannot make one of this size.
    bool Create(uint32_t width, uint32_t height);
    void Destroy();

    // Makes it what GL draws into (after the GL library has made its context current,
    // which binds the canvas's).
    void Bind() const;
    // Copies the frame to the canvas, for the browser to show when it next composites.
    void Show() const;
    // The frame as 8-bit RGBA, rows bottom-up.
    void Read(std::vector<uint8_t>* rgba) const;

private:
    uint32_t width = 0;
    uint32_t height = 0;
    unsigned framebuffer = 0;
    unsigned colour = 0;
    unsigned depth = 0;
};

#endif
