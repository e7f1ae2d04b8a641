// The platform's uptime is an unsigned 32-bit count of milliseconds that wraps after
// about 49.7 days. Moments are compared by their wrapping difference, so that a
// deadline set just before the wrap still falls due just after it.
#ifndef DEMO3D_UPTIME_H
#define DEMO3D_UPTIME_H

#include <cstdint>

// True when now lies after moment, by less than half the counter's range.
inline bool UptimeIsPast(uint32_t now, uint32_t moment)
{
    const uint32_t ahead = now - moment;
    return ahead != 0 && ahead < 0x80000000u;
}

#endif
