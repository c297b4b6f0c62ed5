#include "foundation/RunningStats.h"

#include <charconv>
#include <cmath>
#include <ostream>

namespace lorimo {

void RunningStats::Reset() {
    count = 0;
    mean = 0.0;
    m2 = 0.0;
    minimum = std::numeric_limits<double>::max();
    // The lowest double, so that a series of negative samples still reports its own maximum.
    maximum = std::numeric_limits<double>::lowest();
}

void RunningStats::Add(double x) {
    count += 1;
    minimum = x < minimum ? x : minimum;
    maximum = x > maximum ? x : maximum;
    const double delta = x - mean;
    mean += delta / count;
    m2 += (x - mean) * delta;
}

StatsSummary RunningStats::GetSummary() const {
    StatsSummary s;
    s.mean = static_cast<float>(mean);
    s.standardDeviation = count >= 2 ? static_cast<float>(std::sqrt(m2 / (count - 1))) : 0.0f;
    s.minimum = static_cast<float>(minimum);
    s.maximum = static_cast<float>(maximum);
    s.count = count;
    return s;
}

std::ostream& operator<<(std::ostream& os, const StatsSummary& s) {
    auto write = [&](float v) {
        char buf[64];
        const auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::general, 6);
        os.write(buf, r.ptr - buf);
    };
    os << "mean: ";
    write(s.mean);
    os << "ms, std: ";
    write(s.standardDeviation);
    return os << "ms, count: " << s.count;
}

}  // namespace lorimo
