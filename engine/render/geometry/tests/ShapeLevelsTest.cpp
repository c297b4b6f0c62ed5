#include <gtest/gtest.h>

#include <cmath>

#include "engine/render/geometry/ShapeLevels.h"

namespace lorimo::render {
namespace {

TEST(ShapeLevelsTest, LevelsAreChosenByTheirMinimumSizes) {
    const struct {
        double size;
        int32_t shape, glyph;
    } cases[] = {
        {-5, 0, 0}, {0, 0, 0},        {31.9, 0, 0},  {32, 1, 0},     {47.9, 1, 0},      {48, 1, 1},
        {64, 2, 1}, {255.9, 2, 2},    {256, 3, 2},   {768, 3, 3},    {2047.99, 3, 3},   {2048, 4, 3},
        {4096, 4, 4}, {1e30, 4, 4},   {NAN, 0, 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(SelectShapeLevel(c.size), c.shape) << c.size;
        EXPECT_EQ(SelectGlyphLevel(c.size), c.glyph) << c.size;
    }
}

TEST(ShapeLevelsTest, ParametersHalveTheAngleAndClampTheLevel) {
    EXPECT_DOUBLE_EQ(GetShapeLevelParams(0).curveTolerance, 32.0 * M_PI / 180.0);
    EXPECT_DOUBLE_EQ(GetShapeLevelParams(4).curveTolerance, 2.0 * M_PI / 180.0);
    EXPECT_EQ(GetShapeLevelParams(2).strokePrecision, 160.0);
    EXPECT_EQ(&GetShapeLevelParams(7), &GetShapeLevelParams(4));
    EXPECT_EQ(&GetShapeLevelParams(-2), &GetShapeLevelParams(0));
}

}  // namespace
}  // namespace lorimo::render
