/*
 * Forwards memory, random and uptime requests to the helper table last given to InstallHelpers.
 * The forwarding functions use that pointer without a test, so it must be installed first, as
 * AEEMod_Load does before it hands out the module.
 */
#include "Platform.h"

#include <cstring>

namespace {
const PlatformHelpers* installedHelpers = nullptr;
}

namespace Platform {

void InstallHelpers(const PlatformHelpers* helpers) { installedHelpers = helpers; }

const PlatformHelpers* Helpers() { return installedHelpers; }

void FillMemory(void* destination, int byteValue, size_t count) { installedHelpers->FillMemory(destination, byteValue, count); }

void CopyMemory(void* destination, const void* source, size_t count) { installedHelpers->CopyMemory(destination, source, count); }

void* Allocate(uint32_t byteCount, const char* unitName, int line)
{
    void* block = installedHelpers->Allocate(byteCount);
    if (block == nullptr) {
        return nullptr;
    }
    // Callers get the pointer the tagging returns, not block itself.
    return installedHelpers->TagAllocation(block, unitName, line);
}

void Free(void* block) { installedHelpers->Free(block); }

int32_t RandomWord()
{
    unsigned char bytes[4] = {0, 0, 0, 0};
    installedHelpers->RandomBytes(bytes, sizeof bytes);
    int32_t word;
    // Copying the bytes avoids reading the array through an int32_t pointer; the result can be
    // negative.
    std::memcpy(&word, bytes, sizeof word);
    return word;
}

uint32_t Uptime() { return installedHelpers->Uptime(); }

}  // namespace Platform
