#include "frameworks/eventlog/Common/RawValueTable.h"

#include <algorithm>

namespace lorimo::eventlog {

int RawValueTable::find(std::string_view text) const {
    const auto it = std::lower_bound(sorted.begin(), sorted.end(), text,
                                     [this](uint16_t ordinal, std::string_view t) { return raw[ordinal] < t; });
    if (it == sorted.end() || raw[*it] != text) return -1;
    return *it;
}

}  // namespace lorimo::eventlog
