// Desktop metrics and the machine details written to the log.
#pragma once

#include <cstdint>
#include <string>

namespace platform {

int64_t desktopCount();
// Size of desktop 0, the monitor holding the point (0, 0); 0 when unknown.
int64_t desktopWidth();
int64_t desktopHeight();
// Whether the desktop is a screen someone sees: the offscreen and dummy drivers' desktop limits no
// window's size.
bool desktopIsShown();
// True once the screen's size has changed at run time (asked of the X server while a screen is
// open; the desktop sizes above still give the old size).
bool desktopResized();
// After desktopResized, with the screen and window closed: the desktops are measured again, so
// that the sizes above are the new ones.
void remeasureDesktops();

// The processor's name: its own brand string where the processor has one (cpuid on x86), otherwise
// the name /proc/cpuinfo gives; blanks around it removed, empty when unknown.
std::string cpuBrand();
// The processor's name in the text of /proc/cpuinfo, whatever the architecture's way to write it.
std::string processorNameFromCpuinfo(const std::string& cpuinfo);
int64_t cpuCoresConfigured();  // at least 1
int64_t cpuCoresOnline();      // at least 1
int64_t physicalMemoryBytes();
int64_t freeMemoryBytes();
// Kernel release such as "6.1.0-18-amd64"; false when it cannot be read.
bool kernelRelease(std::string& release);

}  // namespace platform
