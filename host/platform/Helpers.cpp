/*
 * Gives the module plain functions that forward to the heap, the random source and the clock. They
 * are passed no object, so they reach it through the static active pointer, which the constructor
 * sets; a Helpers must therefore exist whenever one of those entries is called, and the three
 * objects it refers to must outlive that use.
 */
#include "Helpers.h"

#include <cstring>

#include "Clock.h"
#include "ThreadMark.h"
#include "Heap.h"
#include "RandomSource.h"

Helpers* Helpers::active = nullptr;

Helpers::Helpers(Heap& heap_, RandomSource& random_, Clock& clock_)
    : heap(heap_),
      random(random_),
      clock(clock_),
      table{&Helpers::FillMemory, &Helpers::CopyMemory, &Helpers::Allocate, &Helpers::TagAllocation,
            &Helpers::Free,       &Helpers::RandomBytes, &Helpers::Uptime}
{
    active = this;
}

Helpers::~Helpers()
{
    // A later instance may have taken over; destroying an older one must not unset it.
    if (active == this) {
        active = nullptr;
    }
}

void Helpers::FillMemory(void* destination, int byteValue, size_t count)
{
    ThreadMark::InsideHost handset;
    if (destination != nullptr && count > 0) {
        std::memset(destination, byteValue, count);
    }
}

void Helpers::CopyMemory(void* destination, const void* source, size_t count)
{
    ThreadMark::InsideHost handset;
    if (destination != nullptr && source != nullptr && count > 0) {
        // memmove allows the two ranges to overlap.
        std::memmove(destination, source, count);
    }
}

void* Helpers::Allocate(uint32_t byteCount)
{
    ThreadMark::InsideHost handset;
    return active->heap.Allocate(byteCount);
}

void* Helpers::TagAllocation(void* block, const char* unitName, int line)
{
    ThreadMark::InsideHost handset;
    return active->heap.Tag(block, unitName, line);
}

void Helpers::Free(void* block)
{
    ThreadMark::InsideHost handset;
    active->heap.Free(block);
}

void Helpers::RandomBytes(void* buffer, int count)
{
    ThreadMark::InsideHost handset;
    // A negative count stops here; cast to size_t it would become huge.
    if (buffer != nullptr && count > 0) {
        active->random.Fill(buffer, static_cast<size_t>(count));
    }
}

uint32_t Helpers::Uptime()
{
    ThreadMark::InsideHost handset;
    return active->clock.Uptime();
}
