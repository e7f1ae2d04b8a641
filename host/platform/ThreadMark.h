// The mark of whose code the applet's thread runs: the host's (the default), the
// applet's (while the host has called into the module: events, timer callbacks, loading
// and releasing), the graphics library's, or none while it waits. The platform's services
// that the applet calls every frame mark themselves as the host's again. Setting the mark
// is two relaxed stores, cheap enough for every GL call; a host that samples it (the
// handset's --stats, host/mesa/GlAccounting) reads it from another thread, and a host that
// does not pays nothing more.
#ifndef DEMO3D_HOST_THREAD_MARK_H
#define DEMO3D_HOST_THREAD_MARK_H

#include <atomic>
#include <cstdint>

class ThreadMark {
public:
    enum class Where : uint8_t { Host, Applet, Gl, Waiting };

    // While one lives, the applet's thread counts as running there.
    template <Where kWhere>
    class Inside {
    public:
        Inside() : outer(where.load(std::memory_order_relaxed)) { where.store(kWhere, std::memory_order_relaxed); }
        ~Inside() { where.store(outer, std::memory_order_relaxed); }
        Inside(const Inside&) = delete;
        Inside& operator=(const Inside&) = delete;

    private:
        Where outer;
    };
    using InsideGl = Inside<Where::Gl>;
    using InsideApplet = Inside<Where::Applet>;
    using InsideHost = Inside<Where::Host>;
    using Waiting = Inside<Where::Waiting>;

    static Where Now() { return where.load(std::memory_order_relaxed); }

private:
    static inline std::atomic<Where> where{Where::Host};
};

#endif
