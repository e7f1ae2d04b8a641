// Where presented frames go: each presenter sees every frame of the device bitmap, with
// its 1-based number.
#ifndef DEMO3D_HOST_PRESENTER_H
#define DEMO3D_HOST_PRESENTER_H

#include <cstdint>

class Bitmap;

class Presenter {
public:
    virtual ~Presenter() = default;
    // Asked before a frame is presented: whether this presenter will look at its pixels.
    // A frame that no presenter looks at is still rendered, but not read back into the
    // bitmap, so a presenter that says no must not look at the bitmap for that frame.
    virtual bool WantsPixels(uint64_t frame) const
    {
        (void)frame;
        return true;
    }
    virtual void Present(const Bitmap& bitmap, uint64_t frame) = 0;
    // The run is over: finish whatever is still pending. Failed() is final after this.
    virtual void Finish() {}
    // True once the presenter could not do its work; it has said why on stderr.
    virtual bool Failed() const { return false; }
};

#endif
