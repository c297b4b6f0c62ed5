#include "foundation/Clock.h"

#include <sys/time.h>
#include <time.h>

namespace lorimo {

double GetTimeMs() {
    timeval tv{};
    gettimeofday(&tv, nullptr);
    return static_cast<double>(tv.tv_sec) * 1000.0 + static_cast<double>(tv.tv_usec) / 1000.0;
}

double GetMonotonicTimeMs() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<double>(ts.tv_sec) * 1000.0 + static_cast<double>(ts.tv_nsec) / 1000000.0;
}

uint64_t GetMachTime() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<uint64_t>(ts.tv_sec) * 1000000000ull + static_cast<uint64_t>(ts.tv_nsec);
}

int64_t GetMachTimebase() {
    // The tick is one nanosecond: a timebase of numerator 1 over denominator 1.
    static const int64_t timebase = static_cast<int64_t>(1.0 * 1000000000.0 / 1.0);
    return timebase;
}

}  // namespace lorimo
