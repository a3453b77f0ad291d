// Millisecond clock, sleeping, and local dates.
#pragma once

#include <cstdint>
#include <string>

namespace platform {

// Non-decreasing milliseconds since an arbitrary origin.
int64_t elapsedMs();
void delayMs(int64_t ms);
// Sleeps until elapsedMs() reads `ms`, waking at the start of that millisecond rather than up to
// one later, as sleeping a whole number of milliseconds from a moment inside one does.
void sleepUntilMs(int64_t ms);

// Tests and benchmarks can run the clock faster than real time: it then advances only when the
// game waits (delay, frame pacing), and waiting costs no real time.
void useFastClock(bool on);
bool fastClock();
void advanceFastClock(int64_t ms);

struct DateTime {
    int year, month, day, hour, minute, second;
};
DateTime localDateTime();
// Mask fields: %yyyy %mm %dd %hh %ii %ss, two-digit fields with a leading zero.
std::string formatDate(const std::string& mask, const DateTime& when);

}  // namespace platform
