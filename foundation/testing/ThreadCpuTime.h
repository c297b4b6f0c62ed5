#pragma once
// CPU time of the calling thread, for tests that bound the work an input causes. Unlike real time
// it hardly grows when the machine is busy with other work, so a generous bound on it holds on a
// loaded machine and still catches a loop that runs away.

#include <time.h>

namespace lorimo::test {

inline double ThreadCpuSeconds() {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) / 1e9;
}

}  // namespace lorimo::test
