// SDL's own memory, taken from where the game's large blocks come from.
#include <SDL.h>

#include "platform/memory.h"

namespace platform {

namespace {

void* sdlMalloc(size_t bytes) { return allocateBlock(bytes); }
void* sdlCalloc(size_t count, size_t size) { return allocateZeroedBlock(count, size); }
void* sdlRealloc(void* block, size_t bytes) { return reallocateBlock(block, bytes); }
void sdlFree(void* block) { freeBlock(block); }

}  // namespace

bool routeSdlMemory() {
    if (SDL_GetNumAllocations() != 0) return false;
    return SDL_SetMemoryFunctions(sdlMalloc, sdlCalloc, sdlRealloc, sdlFree) == 0;
}

}  // namespace platform
