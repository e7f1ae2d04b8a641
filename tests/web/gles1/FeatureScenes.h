// Small scenes, one per feature of the ES 1.0 pipeline, drawn through a TileGl into a
// kTileSize square framebuffer from a fresh context.
#ifndef DEMO3D_TESTS_FEATURE_SCENES_H
#define DEMO3D_TESTS_FEATURE_SCENES_H

#include "TileGl.h"

#include <cstddef>

struct FeatureScene {
    const char* name;
    void (*draw)(const TileGl& gl);
    // Where Mesa departs from ES 1.0, the pixels the ES rule gives (RGBA, bottom row first),
    // computed without GL; null where Mesa's pixels are the reference.
    void (*reference)(unsigned char* rgba);
};

extern const FeatureScene kFeatureScenes[];
extern const size_t kFeatureSceneCount;

#endif
