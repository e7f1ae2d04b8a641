// Mesa's OpenGL ES 1.x on a surfaceless EGL display: a kTileSize pbuffer and a fresh
// context for every scene or case, the way the handset's EGL adapter sets Mesa up.
#ifndef DEMO3D_TESTS_MESA_TILES_H
#define DEMO3D_TESTS_MESA_TILES_H

#include "TileGl.h"

#include <EGL/egl.h>

#include <string>
#include <vector>

class MesaTiles {
public:
    MesaTiles() = default;
    MesaTiles(const MesaTiles&) = delete;
    MesaTiles& operator=(const MesaTiles&) = delete;
    ~MesaTiles();

    // Empty when Mesa is ready, else what failed.
    std::string Open();
    const TileGl& Gl() const { return gl; }
    // Makes a new context current, runs the work and returns the tile's RGBA pixels
    // (bottom row first); false when no context could be made.
    template <typename Work>
    bool WithFreshContext(Work&& work, std::vector<unsigned char>* pixels = nullptr)
    {
        if (!BeginContext()) return false;
        work(gl);
        if (pixels != nullptr) ReadTile(*pixels);
        EndContext();
        return true;
    }

private:
    bool BeginContext();
    void ReadTile(std::vector<unsigned char>& pixels);
    void EndContext();

    TileGl gl{};
    EGLDisplay display = EGL_NO_DISPLAY;
    EGLConfig config = nullptr;
    EGLSurface surface = EGL_NO_SURFACE;
    EGLContext context = EGL_NO_CONTEXT;
};

#endif
