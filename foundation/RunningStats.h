#pragma once
// Running mean, standard deviation, minimum and maximum of a stream of samples (Welford's method).

#include <cstdint>
#include <iosfwd>
#include <limits>

namespace lorimo {

struct StatsSummary {
    float mean = 0.0f;
    float standardDeviation = 0.0f;
    float minimum = 0.0f;
    float maximum = 0.0f;
    int32_t count = 0;
};

struct RunningStats {
    double mean = 0.0;
    double m2 = 0.0;  // sum of squared deviations from the mean
    double minimum = std::numeric_limits<double>::max();
    double maximum = std::numeric_limits<double>::lowest();
    int32_t count = 0;

    void Reset();
    void Add(double x);
    StatsSummary GetSummary() const;
};

// "mean: 12ms, std: 2ms, count: 3", numbers in the C locale.
std::ostream& operator<<(std::ostream& os, const StatsSummary& s);

}  // namespace lorimo
