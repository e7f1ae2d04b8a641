// The GL functions the feature scenes and the rule cases call, as a table of pointers:
// filled with Mesa's ES 1.x natively and with the WebGL library's in the browser.
#ifndef DEMO3D_TESTS_TILE_GL_H
#define DEMO3D_TESTS_TILE_GL_H

#include "GlFunctions.h"

struct TileGl {
#define DEMO3D_TILE_GL_ENTRY(ret, name, params, args) ret(*name) params;
    DEMO3D_GL_FUNCTIONS(DEMO3D_TILE_GL_ENTRY)
#undef DEMO3D_TILE_GL_ENTRY
};

// Every scene draws into a square framebuffer of this many pixels a side.
constexpr int kTileSize = 32;

constexpr GLfixed Fx(double value)
{
    return static_cast<GLfixed>(value * 65536.0 + (value < 0 ? -0.5 : 0.5));
}

#endif
