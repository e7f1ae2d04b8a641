#include "RandomSource.h"

#include <sys/random.h>

#include <cerrno>
#include <random>

RandomSource::RandomSource() : seeded(false), state(0) {}

RandomSource::RandomSource(uint64_t seed) : seeded(true), state(seed) {}

// splitmix64: small, fast, and its output is fixed by the seed alone.
uint64_t RandomSource::NextWord()
{
    state += 0x9E3779B97F4A7C15ull;
    uint64_t z = state;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

void RandomSource::Fill(void* buffer, size_t count)
{
    auto* bytes = static_cast<unsigned char*>(buffer);
    if (!seeded) {
        size_t done = 0;
        while (done < count) {
            ssize_t got = getrandom(bytes + done, count - done, 0);
            if (got > 0) {
                done += static_cast<size_t>(got);
            } else if (got < 0 && errno != EINTR) {
                break;
            }
        }
        if (done == count) {
            return;
        }
        // No kernel source: fall back to the library's, still unrepeatable.
        std::random_device device;
        for (; done < count; ++done) {
            bytes[done] = static_cast<unsigned char>(device());
        }
        return;
    }
    while (count > 0) {
        // Little-endian byte order whatever the machine's, so a seed means the same bytes.
        uint64_t word = NextWord();
        for (int shift = 0; shift < 64 && count > 0; shift += 8, --count) {
            *bytes++ = static_cast<unsigned char>(word >> shift);
        }
    }
}
