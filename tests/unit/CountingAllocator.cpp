/*
 * Routes the global new and delete forms through AllocateBlock and FreeBlock, which keep the
 * counts of the innermost armed object. Arming is a stack: the constructor saves the armed object
 * and the destructor restores it, so nested ones must end in reverse order.
 */
#include "CountingAllocator.h"

#include <cstdlib>
#include <new>

namespace {

ArmedAllocator* armed = nullptr;

void* AllocateBlock(std::size_t size, bool mayFail)
{
    if (armed != nullptr && mayFail) {
        // The index advances on refusal too, so just one request fails; -1 never matches a count
        // from 0.
        if (armed->nothrowRequests++ == armed->failAt) {
            ++armed->failures;
            return nullptr;
        }
    }
    // malloc(0) may return null, which would look like a failure.
    void* block = std::malloc(size == 0 ? 1 : size);
    if (block != nullptr && armed != nullptr) {
        ++armed->allocations;
    }
    return block;
}

void FreeBlock(void* block)
{
    // Blocks made before arming count here too, so Live() can go negative.
    if (block != nullptr && armed != nullptr) {
        ++armed->frees;
    }
    std::free(block);
}

}  // namespace

ArmedAllocator::ArmedAllocator(long failAt_) : failAt(failAt_), previous(armed) { armed = this; }

ArmedAllocator::~ArmedAllocator() { armed = previous; }

ArmedAllocator* ArmedAllocator::Current() { return armed; }

void* operator new(std::size_t size)
{
    void* block = AllocateBlock(size, false);
    if (block == nullptr) {
        throw std::bad_alloc();
    }
    return block;
}

void* operator new[](std::size_t size)
{
    void* block = AllocateBlock(size, false);
    if (block == nullptr) {
        throw std::bad_alloc();
    }
    return block;
}

void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return AllocateBlock(size, true); }
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept { return AllocateBlock(size, true); }

void operator delete(void* block) noexcept { FreeBlock(block); }
void operator delete[](void* block) noexcept { FreeBlock(block); }
void operator delete(void* block, std::size_t) noexcept { FreeBlock(block); }
void operator delete[](void* block, std::size_t) noexcept { FreeBlock(block); }
void operator delete(void* block, const std::nothrow_t&) noexcept { FreeBlock(block); }
void operator delete[](void* block, const std::nothrow_t&) noexcept { FreeBlock(block); }
