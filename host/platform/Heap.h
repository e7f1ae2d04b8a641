// The platform allocator: every block is tracked with the tag and line the module gives
// it, so that what is still live at the end can be named. Blocks come zero-filled, which
// keeps seeded runs repeatable.
#ifndef DEMO3D_HOST_HEAP_H
#define DEMO3D_HOST_HEAP_H

#include <cstddef>
#include <cstdint>
#include <string>
#include <map>
#include <unordered_map>
#include <vector>

class FailureInjection;

class Heap {
public:
    // The blocks of one unit (the tag's name; "" for the blocks never tagged).
    struct TagFigures {
        std::string unit;
        uint64_t inUse = 0;  // bytes now live
        uint64_t peak = 0;   // the most that were live at once
        size_t blocks = 0;
    };

    explicit Heap(FailureInjection& failures);
    ~Heap();
    Heap(const Heap&) = delete;
    Heap& operator=(const Heap&) = delete;

    void* Allocate(uint32_t byteCount);
    // Records the tag of a block this heap handed out; returns the block unchanged.
    void* Tag(void* block, const char* unitName, int line);
    // Null is harmless; a block this heap did not hand out is reported and left alone.
    void Free(void* block);

    size_t LiveBlocks() const { return blocks.size(); }
    uint64_t Allocations() const { return allocations; }
    // Frees of unknown blocks and tags on unknown blocks.
    uint64_t Misuses() const { return misuses; }
    uint64_t BytesInUse() const { return inUse; }
    uint64_t PeakBytes() const { return peak; }
    // Every unit that ever held a block, by name.
    std::vector<TagFigures> ByTag() const;
    // One line per live block, oldest first: its size, tag and line.
    std::vector<std::string> LiveReport() const;
    // The allocation failed on purpose (--fail-alloc), once it came: its number and size,
    // and the tag and line of a tag call that named it at once; empty before it came.
    std::string FailedAllocation() const;

private:
    struct Block {
        uint32_t size;
        std::string unit;  // copied: the module's strings go away with the module
        int line;
        uint64_t serial;
        bool tagged;
    };

    struct Failed {
        bool came = false;
        uint32_t size = 0;
        std::string unit;
        int line = 0;
        bool tagged = false;
    };

    // A block of size comes to or leaves its unit's figures.
    void Join(const std::string& unit, uint32_t size);
    void Leave(const std::string& unit, uint32_t size);

    FailureInjection& failures;
    std::unordered_map<void*, Block> blocks;
    std::map<std::string, TagFigures> units;
    uint64_t inUse = 0;
    uint64_t peak = 0;
    Failed failed;
    bool lastAllocationFailed = false;  // the latest call was the failed allocation
    uint64_t allocations = 0;
    uint64_t misuses = 0;
};

#endif
