#include "SkinnedFrames.h"

SkinnedFrames::SkinnedFrames(Skin skin, uint32_t screenWidth, uint32_t screenHeight)
    : composer(std::move(skin), screenWidth, screenHeight)
{
}

bool SkinnedFrames::WantsPixels(uint64_t frame) const
{
    for (const Presenter* presenter : behind) {
        if (presenter->WantsPixels(frame)) {
            return true;
        }
    }
    return false;
}

void SkinnedFrames::Present(const Bitmap& bitmap, uint64_t frame)
{
    // A presenter that does not want this frame may still count it (the recorder writes
    // every frame, the contact sheet follows the playlist), so each sees every frame;
    // the picture is only made when someone looks at it, and then it is the whole one.
    if (WantsPixels(frame)) {
        composer.Compose(bitmap, {});
    }
    for (Presenter* presenter : behind) {
        presenter->Present(composer.Composed(), frame);
    }
}

void SkinnedFrames::Finish()
{
    for (Presenter* presenter : behind) {
        presenter->Finish();
    }
}

bool SkinnedFrames::Failed() const
{
    for (const Presenter* presenter : behind) {
        if (presenter->Failed()) {
            return true;
        }
    }
    return false;
}
