#include "engine/text/layout/LineFitter.h"

#include <gtest/gtest.h>

#include <cfloat>

namespace lorimo {
namespace {

using Segment = LineFitter::Segment;
using Counts = std::vector<int32_t>;

// Units: 30 + (20, visible 10) | 50 (visible 40) | 30, one paragraph.
// starts 0 30 50 100 130, ends 0 30 40 90 130; units 40, 40, 30 wide; the paragraph 130.
std::vector<Segment> MixedSegments() {
    return {{30, 30, 0, 0}, {20, 10, 1, 0}, {50, 40, 1, 0}, {30, 30, 2, 0}};
}

// Four words of 10 with a space of 2 after each but the last: 46 wide on one line.
// Layouts: 46 x 1 line (width >= 46), 34 + 10 (34..45), 22 + 22 (22..33), 4 lines of 10.
std::vector<Segment> FourWords() {
    return {{12, 10, 1, 0}, {12, 10, 1, 0}, {12, 10, 1, 0}, {10, 10, 2, 0}};
}

TEST(LineFitterTest, GreedyLinesKeepUnitsWhole) {
    LineFitter fitter;
    ASSERT_TRUE(fitter.Prepare(MixedSegments(), 100, 20));
    EXPECT_EQ(fitter.GetMinWidth(), 40);
    EXPECT_EQ(fitter.GetMaxWidth(), 130);

    struct Case {
        int32_t width;
        std::vector<std::pair<int, int>> lines;
    };
    const Case cases[] = {
        {100, {{0, 3}, {3, 4}}},
        {89, {{0, 2}, {2, 4}}},
        {10, {{0, 2}, {2, 3}, {3, 4}}},  // narrower than every unit: one unit per line
        {130, {{0, 4}}},
    };
    for (const Case& c : cases) {
        std::vector<std::pair<int, int>> lines;
        fitter.ForEachLine(c.width, [&](const int& first, const int& end) { lines.emplace_back(first, end); });
        EXPECT_EQ(lines, c.lines) << c.width;
    }

    // Trailing whitespace of a line's last segment does not count; whitespace inside does.
    EXPECT_EQ(fitter.GetLineWidth(0, 2), 40);
    EXPECT_EQ(fitter.GetLineWidth(0, 3), 90);
    EXPECT_EQ(fitter.CalculateBounds(100), (LineFitter::Bounds{90, 100 + 20 + 100}));
    EXPECT_EQ(fitter.CalculateBounds(89), (LineFitter::Bounds{80, 220}));

    // Segment counts clamp the width to [minWidth, maxWidth].
    EXPECT_EQ(fitter.GetSegmentCounts(5), (Counts{2, 1, 1}));
    EXPECT_EQ(fitter.GetSegmentCounts(100000), (Counts{4}));
}

TEST(LineFitterTest, RequiredBreakEndsTheLineAndHeightCountsGapsBetweenLines) {
    LineFitter fitter;
    ASSERT_TRUE(fitter.Prepare({{10, 10, 2, 0}, {10, 10, 1, 0}, {10, 10, 2, 0}}, 100, -30));
    EXPECT_EQ(fitter.GetSegmentCounts(1000), (Counts{1, 2}));
    EXPECT_EQ(fitter.GetHeight(1), 100);
    EXPECT_EQ(fitter.GetHeight(2), 170);
    EXPECT_EQ(fitter.CalculateBounds(1000), (LineFitter::Bounds{20, 170}));
}

TEST(LineFitterTest, PrepareRejectsBadInputAndLeavesTheFitterEmpty) {
    const int32_t big = 1200000000;
    struct Case {
        const char* what;
        std::vector<Segment> segments;
        int32_t lineHeight;
        int32_t lineGap;
    };
    const Case cases[] = {
        {"no segment", {}, 10, 0},
        {"last break not required", {{10, 10, 1, 0}}, 10, 0},
        {"zero line height", {{10, 10, 2, 0}}, 0, 0},
        {"gap below minus the line height", {{10, 10, 2, 0}}, 10, -11},
        {"visible wider than the segment", {{10, 11, 2, 0}}, 10, 0},
        {"negative width", {{-1, 0, 2, 0}}, 10, 0},
        {"allowed breaks inside and outside a list item", {{10, 10, 1, 1}, {10, 10, 1, 0}, {10, 10, 2, 0}}, 10, 0},
        {"wider in total than 32 bits", {{big, big, 1, 0}, {big, big, 2, 0}}, 10, 0},
    };
    for (const Case& c : cases) {
        LineFitter fitter;
        EXPECT_FALSE(fitter.Prepare(c.segments, c.lineHeight, c.lineGap)) << c.what;
        EXPECT_FALSE(fitter.IsPrepared()) << c.what;
        EXPECT_EQ(fitter.Fit(100, 100, 0, 1), 0) << c.what;
        EXPECT_TRUE(fitter.GetSegmentCounts(100).empty()) << c.what;
        EXPECT_EQ(fitter.CalculateBounds(100), (LineFitter::Bounds{0, 0})) << c.what;
    }

    // A gap of exactly minus the line height and list breaks in separate paragraphs are fine.
    LineFitter fitter;
    EXPECT_TRUE(fitter.Prepare({{10, 10, 1, 1}, {10, 10, 2, 1}, {10, 10, 1, 0}, {10, 10, 2, 0}}, 10, -10));

    // Prepared twice without Clear: the second call fails and the first result stays.
    EXPECT_FALSE(fitter.Prepare({{99, 99, 2, 0}}, 10, 0));
    EXPECT_EQ(fitter.GetMaxWidth(), 20);
    fitter.Clear();
    EXPECT_FALSE(fitter.IsPrepared());
    EXPECT_TRUE(fitter.Prepare({{99, 99, 2, 0}}, 10, 0));
    EXPECT_EQ(fitter.GetMaxWidth(), 99);
}

TEST(LineFitterTest, WidthsNearThe32BitLimitDoNotOverflow) {
    // Together 2,000,000,000: the searches' midpoints would overflow 32-bit sums.
    LineFitter fitter;
    ASSERT_TRUE(fitter.Prepare({{1000000000, 1000000000, 1, 0}, {1000000000, 1000000000, 2, 0}}, 10, 0));
    EXPECT_EQ(fitter.GetSecondWidth(), 2000000000);
    EXPECT_EQ(fitter.FitAspectRatio(0.0), 2000000000);
    EXPECT_EQ(fitter.GetSegmentCounts(fitter.FitAspectRatio(0.0)), (Counts{2}));
    EXPECT_EQ(fitter.FitAspectRatio(5e7), 1000000000);  // tall enough for two lines
}

TEST(LineFitterTest, FitChoosesTheWidthDrawnLargest) {
    LineFitter fitter;
    ASSERT_TRUE(fitter.Prepare(FourWords(), 10, 0));
    EXPECT_EQ(fitter.GetMinWidth(), 10);
    EXPECT_EQ(fitter.GetSecondWidth(), 22);
    EXPECT_EQ(fitter.GetMaxWidth(), 46);

    struct Case {
        double boxWidth, boxHeight, maxScale;
        int32_t expected;
    };
    const Case cases[] = {
        {100, 100, DBL_MAX, 22},  // 22 x 20 scales by 4.5
        {200, 10, DBL_MAX, 46},   // a flat box: one line
        {10, 1000, DBL_MAX, 10},  // a tall box: one word per line
        {100, 100, 2.0, 46},      // every layout reaches the cap: the widest wins
    };
    for (const Case& c : cases) {
        EXPECT_EQ(fitter.Fit(c.boxWidth, c.boxHeight, 0, c.maxScale), c.expected) << c.boxWidth << "x" << c.boxHeight;
    }
    EXPECT_DOUBLE_EQ(LineFitter::ScaleToFit({5, 5}, {0, 10}), 1.0);
    EXPECT_DOUBLE_EQ(LineFitter::ScaleToFit({5, 5}, {10, 0}), 1.0);
    EXPECT_DOUBLE_EQ(fitter.GetScale({100, 100}, 22), 100.0 / 22);

    // Aspect ratios: 22 x 20 is nearest to 1.1; ratio 0 keeps each paragraph on one line.
    EXPECT_EQ(fitter.FitAspectRatio(1.1), 22);
    EXPECT_EQ(fitter.FitAspectRatio(0.0), 46);
    EXPECT_EQ(fitter.CalculateRank(10), 0);
}

TEST(LineFitterTest, FitGivesUpSizeToKeepListItemsWhole) {
    // A list item of three words (34 wide on one line) and a paragraph of four (46).
    // Bounds: 10 x 70 below 22, 22 x 40 up to 33, 34 x 30 up to 45, 46 x 20 from 46.
    LineFitter fitter;
    ASSERT_TRUE(fitter.Prepare({{12, 10, 1, 1}, {12, 10, 1, 1}, {10, 10, 2, 1},
                                {12, 10, 1, 0}, {12, 10, 1, 0}, {12, 10, 1, 0}, {10, 10, 2, 0}},
                               10, 0));
    EXPECT_EQ(fitter.CalculateRank(10), 2);
    EXPECT_EQ(fitter.CalculateRank(22), 1);
    EXPECT_EQ(fitter.CalculateRank(34), 0);
    EXPECT_EQ(fitter.FindNarrowestWidthWithRank(22, 46), 34);

    // In a 60 x 100 box width 22 is best (scale 2.5) but wraps the list item; width 34 keeps it
    // whole at scale 1.76.
    EXPECT_EQ(fitter.Fit(60, 100, 3.0, DBL_MAX), 22);  // the minimum scale is above what fits
    EXPECT_EQ(fitter.Fit(60, 100, 1.5, DBL_MAX), 34);
    EXPECT_EQ(fitter.Fit(60, 100, 2.0, DBL_MAX), 22);  // keeping it whole would cost too much
    EXPECT_EQ(fitter.FindWidestWidth({60, 100}, 22, 1.5), (LineFitter::Bounds{34, 30}));
}

}  // namespace
}  // namespace lorimo
