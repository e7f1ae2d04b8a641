// The leak check at exit must survive a thread whose dynamic TLS block begins 16 bytes
// past a page boundary (cmake/SanitizerDefaults.cpp says why it once did not). Threads
// take the block of a loaded library in turn, each after allocations of the block's size
// that bring the allocator's next chunk to that place, until one block lands there; that
// thread stays alive, so the check at exit scans it. Exit 0 with "placed" when a block
// landed there, 77 (skipped) when none did.
#include <dlfcn.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <future>
#include <mutex>
#include <thread>
#include <vector>

namespace {

using BlockOf = char* (*)();
using SizeOf = size_t (*)();

constexpr uintptr_t kPage = 4096;
constexpr uintptr_t kWhereTheGuessReads = 16;

std::mutex lock;
// Kept reachable to the end (never destroyed): no leak to report.
std::vector<void*>* padding = new std::vector<void*>;

// Allocates blocks of this size until the next one would begin at the place; true when it
// seems to. Then the thread's first touch of the library's TLS allocates its block.
bool PlaceNextChunk(size_t size)
{
    uintptr_t last = 0;
    for (int i = 0; i < 4096; ++i) {
        void* chunk = std::malloc(size);
        {
            std::lock_guard<std::mutex> hold(lock);
            padding->push_back(chunk);
        }
        const uintptr_t at = reinterpret_cast<uintptr_t>(chunk);
        if (last != 0 && at > last) {
            const uintptr_t next = at + (at - last);
            if (next % kPage == kWhereTheGuessReads) {
                return true;
            }
        }
        last = at;
    }
    return false;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s LIBRARY\n", argv[0]);
        return 2;
    }
    void* library = dlopen(argv[1], RTLD_NOW);
    if (library == nullptr) {
        std::fprintf(stderr, "%s\n", dlerror());
        return 2;
    }
    auto blockOf = reinterpret_cast<BlockOf>(dlsym(library, "TlsBlockOfThisThread"));
    auto sizeOf = reinterpret_cast<SizeOf>(dlsym(library, "TlsBlockSize"));
    if (blockOf == nullptr || sizeOf == nullptr) {
        std::fprintf(stderr, "the library lacks its functions\n");
        return 2;
    }
    std::vector<std::thread> kept;
    bool placed = false;
    for (int attempt = 0; attempt < 64 && !placed; ++attempt) {
        std::promise<bool> landed;
        std::future<bool> answer = landed.get_future();
        std::thread thread([&] {
            const bool ready = PlaceNextChunk(sizeOf());
            const uintptr_t block = reinterpret_cast<uintptr_t>(blockOf());
            const bool there = ready && block % kPage == kWhereTheGuessReads;
            landed.set_value(there);
            while (there) {
                pause();  // until the process ends
            }
        });
        placed = answer.get();
        if (placed) {
            kept.push_back(std::move(thread));
        } else {
            thread.join();
        }
    }
    std::printf(placed ? "placed\n" : "no block landed 16 bytes past a page\n");
    std::fflush(stdout);
    // The leak check runs at exit, with the kept thread still waiting.
    for (std::thread& thread : kept) {
        thread.detach();
    }
    std::exit(placed ? 0 : 77);
}
