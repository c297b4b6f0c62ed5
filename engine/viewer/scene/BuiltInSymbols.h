#pragma once
// The ids of the symbols that ship with the application (shared by every presentation).

#include <cstdint>
#include <string_view>
#include <vector>

namespace lorimo::viewer {

// Sorted ascending, each id once; made on first use.
const std::vector<uint32_t>& BuiltInSymbolIds();
// The text read as an unsigned hexadecimal number is one of the ids (false when it is not such a
// number or does not fit 32 bits).
bool IsBuiltInSymbol(std::string_view hexId);

}  // namespace lorimo::viewer
