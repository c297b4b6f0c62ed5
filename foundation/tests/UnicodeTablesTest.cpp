#include "foundation/UnicodeTables.h"

#include <gtest/gtest.h>

#include "foundation/UnicodeUtil.h"

using namespace lorimo;
using namespace lorimo::unicode_tables;

// The sizes and ends of the generated Unicode 13.0 tables; a regenerated table that drifts
// (another Unicode version, a filtering change) shows here.
TEST(UnicodeTables, CountsAndEnds) {
    auto simple = SimpleUpperCaseMappings();
    ASSERT_EQ(simple.size(), 1410u);
    EXPECT_EQ(simple.front().codePoint, 0x61u);
    EXPECT_EQ(simple.front().upper, 0x41u);
    EXPECT_EQ(simple.back().codePoint, 0x1E943u);
    EXPECT_EQ(simple.back().upper, 0x1E921u);

    auto special = SpecialUpperCaseMappings();
    ASSERT_EQ(special.size(), 102u);
    EXPECT_EQ(special.front().codePoint, 0xDFu);
    EXPECT_EQ(special.back().codePoint, 0xFB17u);

    auto blocks = Blocks();
    ASSERT_EQ(blocks.size(), 308u);
    EXPECT_EQ(blocks.front().first, 0x0u);
    EXPECT_EQ(blocks.front().last, 0x7Fu);
    EXPECT_EQ(blocks.back().first, 0x100000u);
    EXPECT_EQ(blocks.back().last, 0x10FFFFu);

    EXPECT_EQ(BlockScripts().size(), 304u);

    auto pictographic = ExtendedPictographicRanges();
    ASSERT_EQ(pictographic.size(), 78u);
    EXPECT_EQ(pictographic.front().first, 0xA9u);
    EXPECT_EQ(pictographic.front().last, 0xA9u);
    EXPECT_EQ(pictographic.back().first, 0x1FC00u);
    EXPECT_EQ(pictographic.back().last, 0x1FFFDu);
}

// Binary searches rely on sorted, non-overlapping rows.
TEST(UnicodeTables, SortedAndWellFormed) {
    auto blocks = Blocks();
    for (size_t i = 0; i < blocks.size(); ++i) {
        EXPECT_EQ(blocks[i].number, i + 1);
        EXPECT_LE(blocks[i].first, blocks[i].last);
        if (i > 0) {
            EXPECT_LT(blocks[i - 1].last, blocks[i].first);
        }
    }
    auto ranges = ExtendedPictographicRanges();
    for (size_t i = 0; i < ranges.size(); ++i) {
        EXPECT_LE(ranges[i].first, ranges[i].last);
        if (i > 0) {
            EXPECT_LT(ranges[i - 1].last + 1, ranges[i].first);
        }
    }
    auto simple = SimpleUpperCaseMappings();
    for (size_t i = 1; i < simple.size(); ++i) {
        EXPECT_LT(simple[i - 1].codePoint, simple[i].codePoint);
    }
    for (const auto& m : SpecialUpperCaseMappings()) {
        EXPECT_LE(m.codePoint, 0xFFFFu);
        EXPECT_NE(m.upper[0], 0u);
        EXPECT_FALSE(m.upper[0] == m.codePoint && m.upper[1] == 0u);
    }
    for (uint32_t tag : BlockScripts()) {
        EXPECT_EQ(ParseScriptTag(TagToString(tag)), tag) << TagToString(tag);
    }
}
