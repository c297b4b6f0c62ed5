#pragma once
// The Line_Break classes of the pair-table line breaker, generated into LineBreakTable.cpp by
// foundation/tools/gen_unicode_tables.py: contiguous code point ranges from U+0000 to U+10FFFD,
// range k ending at RangeLasts()[k] (inclusive) and starting after range k-1.

#include <cstdint>
#include <span>

namespace lorimo::line_break_table {

std::span<const uint32_t> RangeLasts();
// LineBreakClass values (engine/text/layout/LineBreaks.h), parallel to RangeLasts().
std::span<const int32_t> RangeClasses();

}  // namespace lorimo::line_break_table
