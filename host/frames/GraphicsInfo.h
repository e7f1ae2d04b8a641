// What the applet got to draw with, for --info: the GL implementation behind its current
// context, the EGL configuration of its window surface (colour and depth bits), and the
// device bitmap's size and format. Read from Mesa directly, once the applet has started.
#ifndef DEMO3D_HOST_GRAPHICS_INFO_H
#define DEMO3D_HOST_GRAPHICS_INFO_H

#include <string>
#include <vector>

class Bitmap;

class GraphicsInfo {
public:
    // One "Name: value" line each.
    static std::vector<std::string> Lines(const Bitmap& deviceBitmap);
};

#endif
