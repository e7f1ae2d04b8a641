// A replacement of the global allocation functions for the unit test binary. Unarmed it
// only forwards to malloc and free, so tests that do not arm it are unaffected. Armed,
// it counts allocations and frees and can make one nothrow allocation fail, which is
// how the module's out-of-memory paths are reached (the module allocates objects with
// new (std::nothrow) only; the throwing forms are counted but never fail).
#ifndef DEMO3D_TESTS_COUNTING_ALLOCATOR_H
#define DEMO3D_TESTS_COUNTING_ALLOCATOR_H

#include <cstddef>

class ArmedAllocator {
public:
    // failAt: index (from 0, among the nothrow allocations made while armed) of the
    // one that returns null; -1 for none.
    explicit ArmedAllocator(long failAt = -1);
    ~ArmedAllocator();
    ArmedAllocator(const ArmedAllocator&) = delete;
    ArmedAllocator& operator=(const ArmedAllocator&) = delete;

    long allocations = 0;  // blocks handed out while armed
    long frees = 0;        // non-null blocks freed while armed
    long failures = 0;     // allocations refused
    long nothrowRequests = 0;  // nothrow allocations asked for while armed, refused ones included
    long failAt;

    long Live() const { return allocations - frees; }

    static ArmedAllocator* Current();

private:
    ArmedAllocator* previous;
};

#endif
