#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "engine/render/scene/LevelChoice.h"

namespace lorimo::render {
namespace {

std::function<bool(int32_t)> In(std::set<int32_t> levels) {
    return [levels](int32_t l) { return levels.count(l) > 0; };
}

TEST(LevelChoiceTest, MipLevelIsTheSmallestThatCoversTheSizeOnScreen) {
    // Three levels 1024, 512 and 256 pixels wide (half as high).
    const auto sizes = [](int32_t level, int32_t& w, int32_t& h) {
        w = 1024 >> level;
        h = 512 >> level;
    };
    struct Case {
        double width, height;
        int32_t level;
    } cases[] = {
        {300, 100, 1},    // 256 is too small
        {256, 128, 2},    // exactly the smallest
        {100, 10, 2},     //
        {200, 300, 0},    // too high for level 1 and 2
        {2000, 1000, 0},  // larger than level 0
        {512, 256, 1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ChooseLevelForSize(3, sizes, c.width, c.height), c.level) << c.width << " x " << c.height;
    EXPECT_EQ(ChooseLevelForSize(1, sizes, 10, 10), 0) << "one level";
}

TEST(LevelChoiceTest, MissingMipLevelsFallBackAndAskForWhatIsMissing) {
    struct Case {
        const char* name;
        int32_t desired;
        std::set<int32_t> resident;
        LevelChoice choice;
    } cases[] = {
        {"resident", 1, {0, 1, 2}, {1, -1}},
        {"a larger level stands in, the desired one is asked for", 1, {0, 2}, {0, 1}},
        {"the nearest larger level", 3, {0, 1, 4}, {1, 3}},
        {"only a smaller level: the next finer one is asked for", 0, {2}, {2, 1}},
        {"the nearest smaller level", 1, {3, 4}, {3, 2}},
        {"nothing resident, nothing asked", 1, {}, {-1, -1}},
        {"a desired level past the end is the last", 7, {4}, {4, -1}},
    };
    for (const Case& c : cases) EXPECT_EQ(ChooseResidentLevel(c.desired, 5, In(c.resident)), c.choice) << c.name;
}

TEST(LevelChoiceTest, ShapeLevelsPreferFinerReadyLevels) {
    struct Case {
        int32_t wanted;
        std::set<int32_t> ready;
        int32_t level;
    } cases[] = {
        {2, {2}, 2}, {2, {4}, 4}, {2, {0}, 0}, {2, {0, 3, 4}, 3}, {2, {0, 1}, 1}, {2, {}, -1}, {0, {4}, 4}, {4, {0}, 0},
    };
    for (const Case& c : cases) EXPECT_EQ(FindReadyLevel(c.wanted, 5, In(c.ready)), c.level) << c.wanted;
}

TEST(LevelChoiceTest, VIGLevelsShowWhatCanPlay) {
    struct Case {
        const char* name;
        int32_t wanted, lastShown;
        std::set<int32_t> playable, loaded;
        int32_t level;
    } cases[] = {
        {"wanted plays", 1, -1, {1, 2}, {1, 2}, 1},
        {"a larger level plays", 2, -1, {0}, {0}, 0},
        {"the next smaller level plays", 1, -1, {2}, {2}, 2},
        {"two levels smaller is not taken", 0, 2, {2}, {2}, 2},
        {"the last shown level while loaded", 0, 2, {}, {1, 2}, 2},
        {"the first loaded level", 0, -1, {}, {3, 1}, 1},
        {"nothing", 1, 1, {}, {}, -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ChooseVIGLevel(c.wanted, 4, c.lastShown, In(c.playable), In(c.loaded)), c.level) << c.name;
}

TEST(LevelChoiceTest, TextSwitchesToGlyphShapesPastTheAtlas) {
    EXPECT_FALSE(UseGlyphShapes(0, 128, 128)) << "at the atlas limit the atlas still holds the glyphs";
    EXPECT_TRUE(UseGlyphShapes(0, 129, 128));
    EXPECT_TRUE(UseGlyphShapes(1, 4, 128)) << "shapes only";
    EXPECT_FALSE(UseGlyphShapes(2, 4000, 128)) << "atlas only";
}

TEST(LevelChoiceTest, GIFFramesAreBoxFilteredBelowHalfAPixelPerTexel) {
    EXPECT_TRUE(NeedsBoxFilter(1.0 / 3, 1.0 / 3)) << "a third of its size";
    EXPECT_TRUE(NeedsBoxFilter(1.0, 0.4)) << "either axis";
    EXPECT_FALSE(NeedsBoxFilter(0.5, 0.5)) << "half size";
    EXPECT_FALSE(NeedsBoxFilter(2, 2));
}

}  // namespace
}  // namespace lorimo::render
