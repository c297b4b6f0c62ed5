#include "engine/render/geometry/ShapeLevels.h"

namespace lorimo::render {
namespace {

constexpr ShapeLevelParams kLevels[kShapeLevelCount] = {
    {0.0f, 0.0f, 0.5585053606381855, 20.0},
    {32.0f, 48.0f, 0.2792526803190927, 80.0},
    {64.0f, 192.0f, 0.13962634015954636, 160.0},
    {256.0f, 768.0f, 0.06981317007977318, 320.0},
    {2048.0f, 4096.0f, 0.03490658503988659, 1280.0},
};

}  // namespace

const ShapeLevelParams& GetShapeLevelParams(int32_t level) {
    return kLevels[level < 0 ? 0 : level >= kShapeLevelCount ? kShapeLevelCount - 1 : level];
}

int32_t SelectShapeLevel(double size) {
    for (int32_t level = kShapeLevelCount - 1; level > 0; --level)
        if (double(kLevels[level].minShapeSize) <= size) return level;
    return 0;
}

int32_t SelectGlyphLevel(double size) {
    for (int32_t level = kShapeLevelCount - 1; level > 0; --level)
        if (double(kLevels[level].minGlyphSize) <= size) return level;
    return 0;
}

}  // namespace lorimo::render
