// Hands the presenters behind it the handset's picture around each frame instead of the
// bare frame: a frame is composed only when one of them looks at its pixels.
#ifndef DEMO3D_HOST_SKINNED_FRAMES_H
#define DEMO3D_HOST_SKINNED_FRAMES_H

#include <vector>

#include "Presenter.h"
#include "SkinComposer.h"

class SkinnedFrames : public Presenter {
public:
    SkinnedFrames(Skin skin, uint32_t screenWidth, uint32_t screenHeight);

    // Behind this one from now on, in the order added.
    void Add(Presenter* presenter) { behind.push_back(presenter); }
    bool Empty() const { return behind.empty(); }
    uint32_t Width() const { return composer.Width(); }
    uint32_t Height() const { return composer.Height(); }

    bool WantsPixels(uint64_t frame) const override;
    void Present(const Bitmap& bitmap, uint64_t frame) override;
    void Finish() override;
    bool Failed() const override;

private:
    SkinComposer composer;
    std::vector<Presenter*> behind;
};

#endif
