#pragma once
// Web addresses written as plain text: http and https IRIs whose host is a dotted domain name or
// an IPv4 address, found by one forward scan over code points.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace lorimo::viewer {

// The (start, length) runs of web links in `text`, in code points and in order; runs never
// overlap. The scan stops at the first U+0000.
std::vector<std::pair<uint64_t, uint64_t>> FindTextLinks(const std::u32string& text);

}  // namespace lorimo::viewer
