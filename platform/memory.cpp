#include "platform/memory.h"

#include <malloc.h>
#include <sys/mman.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "platform/internal.h"

namespace platform {

namespace {

constexpr size_t hugePage = size_t{2} << 20;

// Every block starts with this header: the length of its own mapping, or 0 for a heap block. It
// keeps the block's contents aligned as malloc's are.
struct alignas(std::max_align_t) Header {
    size_t mapped;
    size_t bytes;
};

Header* headerOf(void* block) { return static_cast<Header*>(block) - 1; }

void* mapLarge(size_t bytes) {
    const size_t total = sizeof(Header) + bytes;
    if (total < bytes) return nullptr;
    // A mapping aligned to a huge page, so that every whole 2 MiB of it can use one. A last,
    // partly used one is only asked for when at most a quarter of it would lie unused (a 1280x720
    // picture's last 1.7 MiB): faulting in that much in small pages costs more than it saves.
    size_t length = (total + 4095) & ~size_t{4095};
    size_t advised = length & ~(hugePage - 1);
    if (length - advised >= hugePage - hugePage / 4) advised = length = advised + hugePage;
    const size_t reserve = length + hugePage;
    void* raw = mmap(nullptr, reserve, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (raw == MAP_FAILED) return nullptr;
    const uintptr_t start = reinterpret_cast<uintptr_t>(raw);
    const uintptr_t aligned = (start + hugePage - 1) & ~uintptr_t{hugePage - 1};
    if (aligned > start) munmap(raw, aligned - start);
    const uintptr_t end = aligned + length;
    if (start + reserve > end) munmap(reinterpret_cast<void*>(end), start + reserve - end);
#ifdef MADV_HUGEPAGE
    if (advised > 0) madvise(reinterpret_cast<void*>(aligned), advised, MADV_HUGEPAGE);
#endif
    auto* header = reinterpret_cast<Header*>(aligned);
    header->mapped = length;
    header->bytes = bytes;
    return header + 1;
}

void* heapBlock(void* raw, size_t bytes) {
    if (raw == nullptr) return nullptr;
    auto* header = static_cast<Header*>(raw);
    header->mapped = 0;
    header->bytes = bytes;
    return header + 1;
}

}  // namespace

// The sanitizer build keeps every block on the heap, where overruns are caught.
#ifdef __SANITIZE_ADDRESS__
constexpr bool mapLargeBlocks = false;
#else
constexpr bool mapLargeBlocks = true;
#endif

void* allocateBlock(size_t bytes) {
    if (mapLargeBlocks && bytes >= largeBlockBytes) return mapLarge(bytes);
    if (bytes > SIZE_MAX - sizeof(Header)) return nullptr;
    return heapBlock(std::malloc(sizeof(Header) + bytes), bytes);
}

void* allocateZeroedBlock(size_t count, size_t size) {
    if (size != 0 && count > SIZE_MAX / size) return nullptr;
    const size_t bytes = count * size;
    if (mapLargeBlocks && bytes >= largeBlockBytes) return mapLarge(bytes);  // fresh mappings read as zero
    return heapBlock(std::calloc(1, sizeof(Header) + bytes), bytes);
}

void* reallocateBlock(void* block, size_t bytes) {
    if (block == nullptr) return allocateBlock(bytes);
    Header* header = headerOf(block);
    if (header->mapped == 0 && (!mapLargeBlocks || bytes < largeBlockBytes)) {
        if (bytes > SIZE_MAX - sizeof(Header)) return nullptr;
        return heapBlock(std::realloc(header, sizeof(Header) + bytes), bytes);
    }
    void* moved = allocateBlock(bytes);
    if (moved == nullptr) return nullptr;
    std::memcpy(moved, block, header->bytes < bytes ? header->bytes : bytes);
    freeBlock(block);
    return moved;
}

void freeBlock(void* block) {
    if (block == nullptr) return;
    Header* header = headerOf(block);
    if (header->mapped != 0)
        munmap(header, header->mapped);
    else
        std::free(header);
}

void mapPictureSizedBlocks() {
    // Pictures are large blocks allocated and freed over the run: each gets a mapping of its own,
    // given back to the system when it is freed, so freed pictures do not stay resident.
    mallopt(M_MMAP_THRESHOLD, 512 * 1024);
}

}  // namespace platform
