#include "engine/render/scene/LevelChoice.h"

namespace lorimo::render {

int32_t ChooseLevelForSize(int32_t count, const std::function<void(int32_t, int32_t&, int32_t&)>& levelSize,
                           double width, double height) {
    for (int32_t level = count - 1; level >= 1; --level) {
        int32_t w = 0, h = 0;
        levelSize(level, w, h);
        if (double(w) >= width && double(h) >= height) return level;
    }
    return 0;
}

LevelChoice ChooseResidentLevel(int32_t desired, int32_t count, const std::function<bool(int32_t)>& resident) {
    if (count <= 0) return {};
    if (desired < 0) desired = 0;
    if (desired >= count) desired = count - 1;
    if (resident(desired)) return {desired, -1};
    for (int32_t level = desired - 1; level >= 0; --level)
        if (resident(level)) return {level, desired};
    for (int32_t level = desired + 1; level < count; ++level)
        if (resident(level)) return {level, level - 1};
    return {};
}

int32_t FindReadyLevel(int32_t wanted, int32_t count, const std::function<bool(int32_t)>& ready) {
    if (wanted >= 0 && wanted < count && ready(wanted)) return wanted;
    for (int32_t level = wanted + 1; level < count; ++level)
        if (level >= 0 && ready(level)) return level;
    for (int32_t level = (wanted < count ? wanted : count) - 1; level >= 0; --level)
        if (ready(level)) return level;
    return -1;
}

int32_t ChooseVIGLevel(int32_t wanted, int32_t count, int32_t lastShown, const std::function<bool(int32_t)>& playable,
                       const std::function<bool(int32_t)>& loaded) {
    for (int32_t level = wanted < count ? wanted : count - 1; level >= 0; --level)
        if (playable(level)) return level;
    if (wanted + 1 < count && wanted + 1 >= 0 && playable(wanted + 1)) return wanted + 1;
    if (lastShown >= 0 && lastShown < count && loaded(lastShown)) return lastShown;
    for (int32_t level = 0; level < count; ++level)
        if (loaded(level)) return level;
    return -1;
}

bool UseGlyphShapes(int32_t textMode, double pixelSize, double atlasLimit) {
    if (textMode == 1) return true;
    if (textMode == 2) return false;
    return pixelSize > atlasLimit;
}

bool NeedsBoxFilter(double texelPixelsX, double texelPixelsY) {
    return (texelPixelsX < texelPixelsY ? texelPixelsX : texelPixelsY) < 0.5;
}

}  // namespace lorimo::render
