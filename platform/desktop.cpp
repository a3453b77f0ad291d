// Desktop size from SDL, and processor, memory and kernel figures for the log.
#include "platform/desktop.h"

#if defined(__i386__) || defined(__x86_64__)
#include <cpuid.h>
#endif
#include <sys/utsname.h>
#include <unistd.h>
#include <cstring>
#include <fstream>
#include <sstream>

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

namespace {

std::string trimmed(const std::string& text) {
    const size_t start = text.find_first_not_of(" \t");
    if (start == std::string::npos) return "";
    const size_t end = text.find_last_not_of(" \t");
    return text.substr(start, end - start + 1);
}

#if defined(__i386__) || defined(__x86_64__)
// The brand string the processor reports itself (48 bytes in three cpuid leaves); empty when it has none.
std::string cpuidBrand() {
    unsigned int regs[4] = {0, 0, 0, 0};
    if (__get_cpuid(0x80000000u, &regs[0], &regs[1], &regs[2], &regs[3]) == 0 || regs[0] < 0x80000004u) return "";
    char brand[49];
    memset(brand, 0, sizeof brand);
    for (unsigned int leaf = 0; leaf < 3; ++leaf) {
        __get_cpuid(0x80000002u + leaf, &regs[0], &regs[1], &regs[2], &regs[3]);
        memcpy(brand + leaf * 16, regs, 16);
    }
    return trimmed(brand);
}
#endif

}  // namespace

std::string processorNameFromCpuinfo(const std::string& cpuinfo) {
    // Each kind of processor names itself under another key; the first key of this list that has a
    // value wins (the lower-case "processor" key is only an index and is never taken).
    static const char* const keys[] = {"model name", "Processor", "cpu model", "cpu", "uarch", "Model", "Hardware"};
    for (const char* key : keys) {
        std::istringstream lines(cpuinfo);
        for (std::string line; std::getline(lines, line);) {
            const size_t colon = line.find(':');
            if (colon == std::string::npos || trimmed(line.substr(0, colon)) != key) continue;
            const std::string value = trimmed(line.substr(colon + 1));
            if (!value.empty()) return value;
        }
    }
    return "";
}

std::string cpuBrand() {
#if defined(__i386__) || defined(__x86_64__)
    const std::string brand = cpuidBrand();
    if (!brand.empty()) return brand;
#endif
    std::ifstream file("/proc/cpuinfo");
    std::stringstream text;
    text << file.rdbuf();
    return processorNameFromCpuinfo(text.str());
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
