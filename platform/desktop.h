// Desktop metrics and the machine details written to the log.
#pragma once

#include <cstdint>
#include <string>

namespace platform {

int64_t desktopCount();
// Size of desktop 0, the monitor holding the point (0, 0); 0 when unknown.
int64_t desktopWidth();
int64_t desktopHeight();

std::string cpuBrand();        // the processor's brand string, leading blanks removed
int64_t cpuCoresConfigured();  // at least 1
int64_t cpuCoresOnline();      // at least 1
int64_t physicalMemoryBytes();
int64_t freeMemoryBytes();
// Kernel release such as "6.1.0-18-amd64"; false when it cannot be read.
bool kernelRelease(std::string& release);

}  // namespace platform
