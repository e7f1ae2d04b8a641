// Compiled into every program of the AddressSanitizer build (CMakeLists.txt).
//
// The leak checker of this toolchain's runtime (clang 14) records where each thread's
// dynamic TLS blocks lie as __tls_get_addr hands them out (libLLVM, which Mesa's llvmpipe
// loads, asks for its TLS that way). For a block that starts 16 bytes past a page boundary
// it assumes the old glibc layout and reads the block's bounds from the 16 bytes before
// it; with today's glibc those are the allocator's chunk header, so the leak check at exit
// scans a nonsense range and crashes in ScanRangeForPointers. Whether a block lands there
// depends on the heap's layout, which moves with the lengths of the paths a program
// holds: so the suite passed or failed by where the checkout lived. Without the
// interception the blocks are still heap chunks reachable from glibc's own thread vector,
// so the leak check sees them as before. Settings given in ASAN_OPTIONS still come after.
extern "C" __attribute__((visibility("default"), used)) const char* __asan_default_options()
{
    return "intercept_tls_get_addr=0";
}
