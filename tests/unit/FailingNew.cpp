/*
 * Replaces the global operator new and delete with malloc and free so that a test can refuse one
 * chosen nothrow allocation. Nothrow requests go through CountedAllocate, which numbers them and
 * records their blocks while a FailingNew scope is alive; throwing requests skip that path. The
 * delete forms end in Deallocate, which strikes a recorded block off the list before freeing it.
 * The scope object holds no data: it resets and reads one file-wide State.
 */
#include "FailingNew.h"

#include <cstdlib>
#include <new>

namespace {

// Fixed storage: the bookkeeping must not allocate, or it would call itself.
constexpr long kTracked = 4096;

struct State {
    bool active = false;
    long failAt = FailingNew::kNever;
    long allocations = 0;
    bool failed = false;
    bool overflowed = false;
    long liveCount = 0;
    void* live[kTracked];
};

State state;

// malloc(0) may return null, which would pass for a failed allocation, so a zero size asks for one
// byte.
void* RawAllocate(std::size_t size) { return std::malloc(size == 0 ? 1 : size); }

void* CountedAllocate(std::size_t size) noexcept
{
    if (!state.active) {
        return RawAllocate(size);
    }
    // Numbers start at 0: with failAt 2, two requests succeed, the third is refused and the count
    // stands at 3. kNever is -1 and matches no number.
    long number = state.allocations++;
    if (number == state.failAt) {
        state.failed = true;
        return nullptr;
    }
    void* block = RawAllocate(size);
    if (block != nullptr) {
        if (state.liveCount < kTracked) {
            state.live[state.liveCount++] = block;
        } else {
            state.overflowed = true;
        }
    }
    return block;
}

void* ThrowingAllocate(std::size_t size)
{
    void* block = RawAllocate(size);
    if (block == nullptr) {
        throw std::bad_alloc();
    }
    return block;
}

void Deallocate(void* block) noexcept
{
    if (block == nullptr) {
        return;
    }
    // Throwing-form blocks and blocks from before the scope match nothing here and are simply
    // freed.
    if (state.active) {
        for (long i = state.liveCount - 1; i >= 0; --i) {
            if (state.live[i] == block) {
                // Order does not matter, so the last entry fills the gap: freeing A from {A, B, C}
                // leaves {C, B}.
                state.live[i] = state.live[--state.liveCount];
                break;
            }
        }
    }
    std::free(block);
}

}  // namespace

FailingNew::FailingNew(long failAt)
{
    state.active = true;
    state.failAt = failAt;
    state.allocations = 0;
    state.failed = false;
    state.overflowed = false;
    state.liveCount = 0;
}

FailingNew::~FailingNew()
{
    state.active = false;
    state.failAt = kNever;
    state.liveCount = 0;
}

long FailingNew::Allocations() const { return state.allocations; }
bool FailingNew::Failed() const { return state.failed; }
long FailingNew::Live() const { return state.liveCount; }
bool FailingNew::Overflowed() const { return state.overflowed; }

void* operator new(std::size_t size) { return ThrowingAllocate(size); }
void* operator new[](std::size_t size) { return ThrowingAllocate(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return CountedAllocate(size); }
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept { return CountedAllocate(size); }
void operator delete(void* block) noexcept { Deallocate(block); }
void operator delete[](void* block) noexcept { Deallocate(block); }
void operator delete(void* block, std::size_t) noexcept { Deallocate(block); }
void operator delete[](void* block, std::size_t) noexcept { Deallocate(block); }
void operator delete(void* block, const std::nothrow_t&) noexcept { Deallocate(block); }
void operator delete[](void* block, const std::nothrow_t&) noexcept { Deallocate(block); }
