// The module's access to the platform's helper functions, installed once when the
// module is loaded.
#ifndef DEMO3D_PLATFORM_H
#define DEMO3D_PLATFORM_H

#include <cstddef>
#include <cstdint>

#include "PlatformContract.h"

namespace Platform {

void InstallHelpers(const PlatformHelpers* helpers);
const PlatformHelpers* Helpers();

void FillMemory(void* destination, int byteValue, size_t count);
void CopyMemory(void* destination, const void* source, size_t count);
// Allocates and tags at once, so that no platform block is ever untagged.
void* Allocate(uint32_t byteCount, const char* unitName, int line);
void Free(void* block);
// Four random bytes read as one signed word.
int32_t RandomWord();
uint32_t Uptime();

}  // namespace Platform

#endif
