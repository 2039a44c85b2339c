// What the replaced operator new needs of the system it runs on, one file per system.
#pragma once

#include <cstddef>

// size bytes (at least one) at alignment, a power of two, or nullptr when there
// is no memory. Only FreeAlignedMemory may give them back: a system may keep
// aligned blocks apart from those of std::malloc.
void* AllocateAlignedMemory(std::size_t size, std::size_t alignment) noexcept;
void FreeAlignedMemory(void* memory) noexcept;
