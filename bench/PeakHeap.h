#pragma once
// Peak heap of one measured call, for benchmarks that report memory beside time. Linking
// bench_peak_heap replaces the program's operator new and delete; they count only between
// StartPeakHeap and StopPeakHeap, so the timed loops run at the allocator's own speed.

#include <cstddef>

namespace lorimo::bench {

// Forgets what was counted before and starts counting.
void StartPeakHeap();
// Stops counting; the most heap held at once since StartPeakHeap, in bytes.
size_t StopPeakHeap();

}  // namespace lorimo::bench
