#include <gtest/gtest.h>

#include "app/shell/TextHelpers.h"

namespace lorimo::shell {
namespace {

TEST(TextHelpersTest, MinutesAndSecondsKeepTheSignAndTheRemainder) {
    TimeFormatter formatter;
    const std::pair<int64_t, std::pair<int64_t, int64_t>> cases[] = {
        {0, {0, 0}}, {59, {0, 59}}, {60, {1, 0}}, {125, {2, 5}}, {-61, {-1, -1}}, {-59, {0, -59}}, {3599, {59, 59}},
        {7, {0, 7}}, {86399, {1439, 59}},
    };
    for (const auto& [input, expected] : cases) EXPECT_EQ(formatter.minutesAndSeconds(input), expected) << input;
    // For any whole number of seconds the division's error is rounded away.
    for (int64_t s = -5000; s <= 5000; ++s) {
        const auto [minutes, seconds] = formatter.minutesAndSeconds(s);
        ASSERT_EQ(minutes, s / 60) << s;
        ASSERT_EQ(seconds, s % 60) << s;
    }
}

TEST(TextHelpersTest, RangesAreFoundLeftToRightWithoutOverlap) {
    StringRangeSearch search;
    using R = std::vector<TextRange>;
    EXPECT_EQ(search.ranges("aa", "aaaa", Qt::CaseSensitive, false), (R{{0, 2}, {2, 4}}));
    EXPECT_EQ(search.ranges("aa", "aaaaa", Qt::CaseSensitive, false), (R{{0, 2}, {2, 4}}));
    EXPECT_EQ(search.ranges("ab", "xxabyyab", Qt::CaseSensitive, true), (R{{2, 4}}));
    EXPECT_EQ(search.ranges("", "text", Qt::CaseSensitive, false), R{});
    EXPECT_EQ(search.ranges("zz", "text", Qt::CaseSensitive, false), R{});
    EXPECT_EQ(search.ranges("ab", "", Qt::CaseSensitive, false), R{});
    EXPECT_EQ(search.ranges("ab", "ab AB aB", Qt::CaseSensitive, false), (R{{0, 2}}));
    EXPECT_EQ(search.ranges("ab", "ab AB aB", Qt::CaseInsensitive, false), (R{{0, 2}, {3, 5}, {6, 8}}));
    EXPECT_EQ(search.ranges("longer than text", "short", Qt::CaseInsensitive, false), R{});
}

}  // namespace
}  // namespace lorimo::shell
