// Millisecond clock with an optional fast mode for tests, sleeping, and local dates.
#include "platform/clock.h"

#include <atomic>
#include <cerrno>
#include <ctime>

#include <SDL.h>

namespace platform {

namespace {

// Whole milliseconds of the monotonic clock, which changes to the date and time don't move; 12 s
// and 345678901 ns give 12345, the rest being dropped.
int64_t realMs() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<int64_t>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

// The origin is the first reading, so the figures stay small.
const int64_t clockOrigin = realMs();

struct ClockState {
    std::atomic<bool> fast{false};
    // Read only while fast is set, and counted from the same origin as elapsedMs().
    std::atomic<int64_t> fastNow{0};
};
ClockState clockState;

}  // namespace

int64_t elapsedMs() {
    if (clockState.fast.load()) return clockState.fastNow.load();
    return realMs() - clockOrigin;
}

void delayMs(int64_t ms) {
    // Must come before the cast below: -1 as a Uint32 would be a sleep of about 49 days.
    if (ms <= 0) return;
    if (clockState.fast.load()) {
        advanceFastClock(ms);
        return;
    }
    SDL_Delay(static_cast<Uint32>(ms));
}

void sleepUntilMs(int64_t ms) {
    if (clockState.fast.load()) {
        // A moment already past gives a negative step, which advanceFastClock ignores.
        advanceFastClock(ms - clockState.fastNow.load());
        return;
    }
    // The clock reads `ms` from the first nanosecond of that millisecond on.
    const int64_t due = clockOrigin + ms;
    // A due time of 12345 becomes 12 s and 345000000 ns.
    const timespec until{static_cast<time_t>(due / 1000), static_cast<long>(due % 1000) * 1000000};
    // The deadline is absolute, so sleeping again after a signal doesn't lengthen the wait; any
    // result but EINTR ends the loop.
    while (realMs() - clockOrigin < ms && clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &until, nullptr) == EINTR) {}
}

void useFastClock(bool on) {
    // Switching on twice would otherwise overwrite the time already advanced.
    if (on == clockState.fast.load()) return;
    // The clock never runs backwards when it changes mode.
    if (on) {
        // Stored before the flag, so whoever sees fast mode on also finds its starting time.
        clockState.fastNow.store(realMs() - clockOrigin);
        clockState.fast.store(true);
    } else {
        clockState.fast.store(false);
    }
}

bool fastClock() { return clockState.fast.load(); }

void advanceFastClock(int64_t ms) {
    if (ms > 0) clockState.fastNow.fetch_add(ms);
}

DateTime localDateTime() {
    time_t now = time(nullptr);
    tm local{};
    localtime_r(&now, &local);
    // tm counts years from 1900 and months from 0: 124 and 0 mean January 2024.
    return DateTime{local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec};
}

std::string formatDate(const std::string& mask, const DateTime& when) {
    struct Field {
        const char* token;
        int value;
        int width;
    };
    const Field fields[] = {{"%yyyy", when.year, 4}, {"%mm", when.month, 2},  {"%dd", when.day, 2},
                            {"%hh", when.hour, 2},   {"%ii", when.minute, 2}, {"%ss", when.second, 2}};
    std::string out;
    size_t i = 0;
    while (i < mask.size()) {
        bool replaced = false;
        if (mask[i] == '%') {
            for (const Field& field : fields) {
                const std::string token = field.token;
                if (mask.compare(i, token.size(), token) == 0) {
                    char digits[16];
                    // The width is a minimum: 7 becomes "07", while a longer number keeps all its
                    // digits.
                    snprintf(digits, sizeof digits, "%0*d", field.width, field.value);
                    out += digits;
                    i += token.size();
                    replaced = true;
                    break;
                }
            }
        }
        // A '%' that starts no known field is copied like any other character.
        if (!replaced) out += mask[i++];
    }
    return out;
}

}  // namespace platform
