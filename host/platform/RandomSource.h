// Random bytes for the applet: from a seeded generator when the run must be repeatable,
// otherwise from the operating system.
#ifndef DEMO3D_HOST_RANDOM_SOURCE_H
#define DEMO3D_HOST_RANDOM_SOURCE_H

#include <cstddef>
#include <cstdint>

class RandomSource {
public:
    // Bytes from the operating system.
    RandomSource();
    // The same bytes for the same seed, on every machine.
    explicit RandomSource(uint64_t seed);

    void Fill(void* buffer, size_t count);

private:
    uint64_t NextWord();

    bool seeded;
    uint64_t state;
};

#endif
