#include "app/shell/TextHelpers.h"

#include <cmath>

namespace lorimo::shell {

std::pair<int64_t, int64_t> TimeFormatter::minutesAndSeconds(int64_t seconds) const {
    const double quotient = double(seconds) / 60.0;
    const double whole = std::trunc(quotient);
    // Rounding the fraction's seconds removes the division's error.
    return {int64_t(whole), int64_t(std::round((quotient - whole) * 60.0))};
}

std::vector<TextRange> StringRangeSearch::ranges(const QString& of, const QString& in, Qt::CaseSensitivity options,
                                                 bool firstMatchOnly) const {
    std::vector<TextRange> result;
    if (of.isEmpty()) return result;
    qsizetype start = 0;
    while (start < in.size()) {
        const qsizetype found = in.indexOf(of, start, options);
        if (found < 0) break;
        const qsizetype end = found + of.size();
        result.push_back({found, end});
        if (firstMatchOnly) break;
        start = end;
    }
    return result;
}

}  // namespace lorimo::shell
