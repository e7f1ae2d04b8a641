// Test-only control over the unit test binary's global operator new, for the paths where
// the module runs out of ordinary heap. The module allocates its objects with the nothrow
// forms; those are the ones counted and failed. The throwing forms (the tests' own
// containers, the recorders) are replaced too, so that every form shares one allocator,
// but they are never failed or counted.
//
// Inert unless a FailingNew scope is alive; one scope at a time.
#ifndef DEMO3D_TESTS_FAILING_NEW_H
#define DEMO3D_TESTS_FAILING_NEW_H

#include <cstddef>

class FailingNew {
public:
    static constexpr long kNever = -1;

    // From here on, counts the nothrow allocations and makes the one numbered failAt
    // (from 0) return null; kNever only counts.
    explicit FailingNew(long failAt = kNever);
    ~FailingNew();
    FailingNew(const FailingNew&) = delete;
    FailingNew& operator=(const FailingNew&) = delete;

    // Nothrow allocations asked for in this scope, the failed one included.
    long Allocations() const;
    // Whether the allocation numbered failAt has been reached and refused.
    bool Failed() const;
    // Blocks handed out in this scope and not yet deleted. Valid only while
    // !Overflowed().
    long Live() const;
    // More blocks were live at once than the bookkeeping holds.
    bool Overflowed() const;
};

#endif
