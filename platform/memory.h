// Large blocks of memory: pictures, textures and the frame. On a fresh mapping every 4 KiB page
// costs a fault when it is first written, which adds up to many milliseconds for a full-screen
// picture; blocks from here are backed by 2 MiB pages wherever the system offers them, so a
// screen-sized picture costs a handful of faults instead of thousands. Each block has a mapping of
// its own, given back to the system when it is freed.
#pragma once

#include <cstddef>

namespace platform {

// Blocks at least this large come from mappings of their own; smaller ones from the C heap.
constexpr size_t largeBlockBytes = size_t{2} << 20;

// A block of `bytes`, aligned for any type, its contents unset (zero for large blocks); nullptr
// when there is no memory. Freed with freeBlock.
void* allocateBlock(size_t bytes);
void* allocateZeroedBlock(size_t count, size_t size);
// Keeps the first min(old, new) bytes; nullptr (and the old block untouched) when there is no memory.
void* reallocateBlock(void* block, size_t bytes);
void freeBlock(void* block);

// Makes SDL take its memory from here too (its software textures and window surfaces are large
// blocks). Only possible before SDL has allocated anything; false when it was too late.
bool routeSdlMemory();

}  // namespace platform
