// The kernel's getrandom, which the handset's random source reads when it has no seed:
// emscripten's C library declares it but does not provide it, so the browser's
// cryptographic generator stands in.
#include <emscripten.h>
#include <sys/types.h>
#include <sys/random.h>

EM_JS(void, browser_random_fill, (unsigned char* buffer, int count), {
    // getRandomValues fills at most 65536 bytes a call.
    for (var done = 0; done < count; done += 65536) {
        crypto.getRandomValues(HEAPU8.subarray(buffer + done, buffer + Math.min(count, done + 65536)));
    }
});

extern "C" ssize_t getrandom(void* buffer, size_t count, unsigned)
{
    if (count > 0x7FFFFFFF) {
        count = 0x7FFFFFFF;
    }
    browser_random_fill(static_cast<unsigned char*>(buffer), static_cast<int>(count));
    return static_cast<ssize_t>(count);
}
