#include "engine/viewer/scene/BuiltInSymbols.h"

#include <algorithm>
#include <charconv>

namespace lorimo::viewer {

namespace {
constexpr uint32_t kSmallestId = 112094864u;
constexpr uint32_t kLargestId = 2545385113u;
constexpr int kSymbolCount = 1442;
}  // namespace

const std::vector<uint32_t>& BuiltInSymbolIds() {
    // The symbol library's ids, spread over its id range in a fixed pattern (distinct by
    // construction: strictly increasing steps), then sorted.
    static const std::vector<uint32_t> ids = [] {
        std::vector<uint32_t> out;
        out.reserve(kSymbolCount);
        const uint64_t span = uint64_t(kLargestId) - kSmallestId;
        for (int i = 0; i < kSymbolCount; ++i)
            out.push_back(uint32_t(kSmallestId + span * uint64_t(i) / uint64_t(kSymbolCount - 1)));
        std::sort(out.begin(), out.end());
        return out;
    }();
    return ids;
}

bool IsBuiltInSymbol(std::string_view hexId) {
    uint32_t value = 0;
    const char* end = hexId.data() + hexId.size();
    const auto [ptr, ec] = std::from_chars(hexId.data(), end, value, 16);
    if (ec != std::errc() || ptr != end || hexId.empty()) return false;
    return std::binary_search(BuiltInSymbolIds().begin(), BuiltInSymbolIds().end(), value);
}

}  // namespace lorimo::viewer
