/*
 * Hands out zero-filled blocks and keeps a record of each until it is freed, along with running
 * byte totals overall and per unit. A block starts under the empty unit; Tag moves its bytes to
 * the named one, and Free takes them off before releasing the memory. Changes to the totals go
 * through Join and Leave, which must be paired with the same unit and size. Blocks still live are
 * freed with the heap.
 */
#include "Heap.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "FailureInjection.h"

Heap::Heap(FailureInjection& failures_) : failures(failures_) {}

Heap::~Heap()
{
    for (auto& entry : blocks) {
        std::free(entry.first);
    }
}

void* Heap::Allocate(uint32_t byteCount)
{
    lastAllocationFailed = false;
    if (failures.AllocationFails(byteCount)) {
        failed.came = true;
        failed.size = byteCount;
        // Only an injected failure sets this. It can be named until the next Allocate, Tag or
        // Free, each of which clears the flag.
        lastAllocationFailed = true;
        return nullptr;
    }
    // A zero-byte request still gets a block of its own, so it can be tagged and freed.
    void* block = std::calloc(byteCount == 0 ? 1 : byteCount, 1);
    if (block == nullptr) {
        return nullptr;
    }
    try {
        blocks.emplace(block, Block{byteCount, std::string(), 0, ++allocations, false});
        Join(std::string(), byteCount);
    } catch (...) {
        // If Join threw, nothing was added to the byte totals yet, so dropping the record is
        // enough; if emplace threw, the erase finds nothing.
        blocks.erase(block);
        std::free(block);
        return nullptr;
    }
    return block;
}

void* Heap::Tag(void* block, const char* unitName, int line)
{
    const bool namesTheFailure = lastAllocationFailed;
    lastAllocationFailed = false;
    if (block == nullptr) {
        // A module may tag what it got even when it got nothing: that names the failure.
        if (namesTheFailure) {
            try {
                failed.unit = unitName != nullptr ? unitName : "(no unit)";
                failed.line = line;
                failed.tagged = true;
            } catch (...) {
            }
        }
        return nullptr;
    }
    auto found = blocks.find(block);
    if (found == blocks.end()) {
        ++misuses;
        std::fprintf(stderr, "handset: the applet tagged a block the handset did not hand out (%p)\n", block);
        return block;
    }
    Block& tagged = found->second;
    // Leave must run while the record still holds the old unit name. Moving 100 bytes from "a" to
    // "b" lowers a by 100 and raises b by 100; the overall peak does not move, as Join adds back
    // just what Leave took.
    Leave(tagged.unit, tagged.size);
    try {
        tagged.unit = unitName != nullptr ? unitName : "(no unit)";
        Join(tagged.unit, tagged.size);
    } catch (...) {
        // Back among the untagged, whose entry is there since the block was handed out.
        tagged.unit.clear();
        Join(tagged.unit, tagged.size);
    }
    found->second.line = line;
    found->second.tagged = true;
    return block;
}

void Heap::Free(void* block)
{
    lastAllocationFailed = false;
    if (block == nullptr) {
        return;
    }
    auto found = blocks.find(block);
    if (found == blocks.end()) {
        // Freeing it would corrupt the heap; a double free lands here too.
        ++misuses;
        std::fprintf(stderr, "handset: the applet freed a block the handset did not hand out (%p)\n", block);
        return;
    }
    // Leave reads the record that the erase destroys.
    Leave(found->second.unit, found->second.size);
    blocks.erase(found);
    std::free(block);
}

void Heap::Join(const std::string& unit, uint32_t size)
{
    // Only the lookup may throw, before anything is counted.
    TagFigures& figures = units[unit];
    inUse += size;
    peak = std::max(peak, inUse);
    figures.inUse += size;
    // Each unit peaks at its own moment, so the unit peaks may add up to more than the overall
    // peak.
    figures.peak = std::max(figures.peak, figures.inUse);
    ++figures.blocks;
}

void Heap::Leave(const std::string& unit, uint32_t size)
{
    inUse -= size;
    auto found = units.find(unit);
    if (found != units.end()) {
        // The entry stays even at zero blocks, which keeps the unit's peak for ByTag.
        found->second.inUse -= size;
        --found->second.blocks;
    }
}

std::vector<Heap::TagFigures> Heap::ByTag() const
{
    std::vector<TagFigures> figures;
    for (const auto& entry : units) {
        figures.push_back(entry.second);
        figures.back().unit = entry.first;
    }
    return figures;
}

std::vector<std::string> Heap::LiveReport() const
{
    std::vector<const Block*> live;
    for (const auto& entry : blocks) {
        live.push_back(&entry.second);
    }
    // The block map has no useful order; serials grow with each allocation, so sorting by them
    // gives oldest first.
    std::sort(live.begin(), live.end(), [](const Block* a, const Block* b) { return a->serial < b->serial; });
    std::vector<std::string> lines;
    for (const Block* block : live) {
        std::string line = std::to_string(block->size) + " bytes, ";
        line += block->tagged ? "tag " + block->unit + " line " + std::to_string(block->line) : "never tagged";
        lines.push_back(line);
    }
    return lines;
}

std::string Heap::FailedAllocation() const
{
    if (!failed.came) {
        return std::string();
    }
    std::string text = "number " + std::to_string(failures.FailingAllocation()) + ", " + std::to_string(failed.size) +
                       (failed.size == 1 ? " byte, " : " bytes, ");
    text += failed.tagged ? "tag " + failed.unit + " line " + std::to_string(failed.line)
                          : "untagged (the applet tags only the blocks it gets)";
    return text;
}
