/*
 * Exercises a heap that hands out zero-filled blocks, remembers the size, tag and line of those
 * still live, and counts misuse instead of acting on it. A FailureInjection is built first and
 * handed to the Heap, so allocation numbers and counts start over with each pair. Tagging is a
 * separate call that follows the allocation and returns the pointer it was given. A failed
 * allocation therefore gets its name from a null tag call, and only if that call comes next.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "FailureInjection.h"
#include "Heap.h"

namespace {

TEST(HeapTest, TracksEveryBlockWithItsTagAndLineUntilFreed)
{
    FailureInjection failures;
    Heap heap(failures);
    void* first = heap.Allocate(16);
    // A request for 0 bytes still gets a block of its own, counted as live and in need of a Free.
    void* second = heap.Allocate(0);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_NE(first, second);
    EXPECT_EQ(heap.Tag(first, ".\\src\\tga_image", 471), first);
    EXPECT_EQ(heap.LiveBlocks(), 2u);
    std::vector<std::string> report = heap.LiveReport();
    ASSERT_EQ(report.size(), 2u);
    EXPECT_EQ(report[0], "16 bytes, tag .\\src\\tga_image line 471");
    EXPECT_EQ(report[1], "0 bytes, never tagged");
    heap.Free(first);
    heap.Free(second);
    EXPECT_EQ(heap.LiveBlocks(), 0u);
    EXPECT_EQ(heap.Misuses(), 0u);
}

TEST(HeapTest, BlocksComeZeroFilled)
{
    FailureInjection failures;
    Heap heap(failures);
    auto* block = static_cast<unsigned char*>(heap.Allocate(64));
    ASSERT_NE(block, nullptr);
    unsigned char zeros[64] = {};
    EXPECT_EQ(std::memcmp(block, zeros, sizeof zeros), 0);
    heap.Free(block);
}

TEST(HeapTest, NullIsHarmlessAndUnknownBlocksAreLeftAloneAndCounted)
{
    FailureInjection failures;
    Heap heap(failures);
    heap.Free(nullptr);
    EXPECT_EQ(heap.Misuses(), 0u);
    void* block = heap.Allocate(8);
    heap.Free(block);
    heap.Free(block);  // a double free must not reach the system allocator
    int local = 0;
    EXPECT_EQ(heap.Tag(&local, "unit", 1), &local);
    // The repeated Free and the tag on a stack address make two; freeing null added none.
    EXPECT_EQ(heap.Misuses(), 2u);
    EXPECT_EQ(heap.Tag(nullptr, "unit", 1), nullptr);
}

TEST(HeapTest, TheChosenAllocationFailsAndIsNamed)
{
    FailureInjection failures;
    // Allocations are numbered from 1, so of the three below only the middle one fails.
    failures.FailAllocation(2);
    Heap heap(failures);
    void* first = heap.Allocate(4);
    EXPECT_NE(first, nullptr);
    EXPECT_EQ(heap.Allocate(4), nullptr);
    void* third = heap.Allocate(4);
    EXPECT_NE(third, nullptr);
    EXPECT_EQ(failures.FirstFailure(), "the handset failed platform allocation number 2 (4 bytes)");
    EXPECT_EQ(heap.FailedAllocation(), "number 2, 4 bytes, untagged (the applet tags only the blocks it gets)");
    heap.Free(first);
    heap.Free(third);
}

TEST(HeapTest, ATagRightAfterTheFailedAllocationNamesIt)
{
    struct Case {
        const char* name;
        bool tagAtOnce;  // the tag call comes right after the failed allocation
        const char* failed;
    } cases[] = {
        {"tagged at once", true, "number 2, 48 bytes, tag .\\src\\Box line 17"},
        {"tagged after another allocation", false, "number 2, 48 bytes, untagged (the applet tags only the blocks it gets)"},
    };
    for (const Case& c : cases) {
        FailureInjection failures;
        failures.FailAllocation(2);
        Heap heap(failures);
        EXPECT_EQ(heap.FailedAllocation(), "") << c.name;
        void* first = heap.Allocate(8);
        EXPECT_EQ(heap.Allocate(48), nullptr);
        // When tagAtOnce is false, this successful allocation separates the failure from the null
        // tag, so the failed one stays untagged. Otherwise third is null, and freeing it below
        // counts as no misuse.
        void* third = c.tagAtOnce ? nullptr : heap.Allocate(8);
        EXPECT_EQ(heap.Tag(nullptr, ".\\src\\Box", 17), nullptr);
        EXPECT_EQ(heap.FailedAllocation(), c.failed) << c.name;
        EXPECT_EQ(heap.Misuses(), 0u) << c.name;
        heap.Free(first);
        heap.Free(third);
    }
}

}  // namespace
