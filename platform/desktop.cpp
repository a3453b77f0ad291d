// Desktop size from SDL, and processor, memory and kernel figures for the log.
#include "platform/desktop.h"

#include <cpuid.h>
#include <sys/utsname.h>
#include <unistd.h>
#include <cstring>

#include <SDL.h>

#include "platform/screen.h"

namespace platform {

namespace {

// Bounds of the display holding the point (0, 0); false when there is none.
bool desktopBounds(SDL_Rect& bounds) {
    if (!initVideo()) return false;
    const int count = SDL_GetNumVideoDisplays();
    for (int i = 0; i < count; ++i) {
        SDL_Rect r;
        if (SDL_GetDisplayBounds(i, &r) == 0 && r.x <= 0 && r.y <= 0 && r.x + r.w > 0 && r.y + r.h > 0) {
            bounds = r;
            return true;
        }
    }
    if (count > 0 && SDL_GetDisplayBounds(0, &bounds) == 0) return true;
    return false;
}

int64_t atLeastOne(long value) { return value >= 1 ? value : 1; }

}  // namespace

int64_t desktopCount() {
    if (!initVideo()) return 0;
    const int count = SDL_GetNumVideoDisplays();
    return count > 0 ? count : 0;
}

int64_t desktopWidth() {
    SDL_Rect bounds{};
    return desktopBounds(bounds) ? bounds.w : 0;
}

int64_t desktopHeight() {
    SDL_Rect bounds{};
    return desktopBounds(bounds) ? bounds.h : 0;
}

std::string cpuBrand() {
    unsigned int regs[4] = {0, 0, 0, 0};
    if (__get_cpuid(0x80000000u, &regs[0], &regs[1], &regs[2], &regs[3]) == 0 || regs[0] < 0x80000004u) return "";
    char brand[49];
    memset(brand, 0, sizeof brand);
    for (unsigned int leaf = 0; leaf < 3; ++leaf) {
        __get_cpuid(0x80000002u + leaf, &regs[0], &regs[1], &regs[2], &regs[3]);
        memcpy(brand + leaf * 16, regs, 16);
    }
    std::string text(brand);
    const size_t start = text.find_first_not_of(" \t");
    if (start == std::string::npos) return "";
    text.erase(0, start);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.pop_back();
    return text;
}

int64_t cpuCoresConfigured() { return atLeastOne(sysconf(_SC_NPROCESSORS_CONF)); }
int64_t cpuCoresOnline() { return atLeastOne(sysconf(_SC_NPROCESSORS_ONLN)); }

int64_t physicalMemoryBytes() {
    const long pages = sysconf(_SC_PHYS_PAGES), size = sysconf(_SC_PAGESIZE);
    return pages > 0 && size > 0 ? static_cast<int64_t>(pages) * size : 0;
}

int64_t freeMemoryBytes() {
    const long pages = sysconf(_SC_AVPHYS_PAGES), size = sysconf(_SC_PAGESIZE);
    return pages > 0 && size > 0 ? static_cast<int64_t>(pages) * size : 0;
}

bool kernelRelease(std::string& release) {
    struct utsname names {};
    if (uname(&names) != 0) return false;
    release = names.release;
    return true;
}

}  // namespace platform
