// OpenGL ES 1.x and EGL types, constants and prototypes, as the Khronos headers give them.
#ifndef DEMO3D_GRAPHICS_API_H
#define DEMO3D_GRAPHICS_API_H

#include <EGL/egl.h>
#include <GLES/gl.h>

#endif
