#pragma once
// Clocks. Durations, deadlines, scheduling, frame pacing and job aging use the monotonic clocks
// (GetMonotonicTimeMs, GetMachTime); the wall clock (GetTimeMs) is for times that are stored,
// sent or shown, since it can step.

#include <cstdint>

namespace lorimo {

// Wall clock: milliseconds since 1970-01-01 with microsecond resolution.
double GetTimeMs();

// Monotonic clock in milliseconds (arbitrary origin, never steps back).
double GetMonotonicTimeMs();

// Monotonic ticks (nanoseconds of CLOCK_MONOTONIC on this platform).
uint64_t GetMachTime();

// Ticks of GetMachTime per second.
int64_t GetMachTimebase();

}  // namespace lorimo
