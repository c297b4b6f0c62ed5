#pragma once
// Image effect records: plain values that image models and bake tasks carry, at most
// kMaxImageEffectCount per image, and that the image drawing packs for the effect pipelines
// ("Texture2D effects", "Tiled image effects"). Nothing outside the effect drawing looks inside
// a record: the holders copy them bytewise in the order given.

#include <cstdint>

namespace lorimo::render {

inline constexpr int32_t kMaxImageEffectCount = 2;

struct ImageEffect {
    uint32_t header[3] = {0, 0, 0};
    float scale = 0.0f;  // the drawing uses its reciprocal, or 1 when it is 0 or less
    float parameters[4] = {0, 0, 0, 0};
    uint32_t mode = 0;
    float vector0[3] = {0, 0, 0};
    float vector1[3] = {0, 0, 0};
    uint32_t flags = 0;
    float vector2[3] = {0, 0, 0};
    uint32_t options[5] = {0, 0, 0, 0, 0};
    float vector3[3] = {0, 0, 0};
    uint32_t last = 0;
};
static_assert(sizeof(ImageEffect) == 112);

// One record as the effect pipelines read it: every scalar group widened to whole rows of four.
struct ImageEffectBlock {
    uint32_t header[4];      // the three header values, 0
    float parameters[4];     // reciprocal scale, then parameters 0..2
    float parameter3[4];     // parameter 3, mode (as bits), flags (as bits), 0
    float vector0[4];        // widened with 1
    float vector1[4];        // widened with 1
    float vector2[4];        // widened with 1
    uint32_t options[8];     // the five options, last, 0, 0
    float vector3[4];        // widened with 1
};
static_assert(sizeof(ImageEffectBlock) == 144);

// The fragment block of the effect pipelines: the colour transform, then two effect records; with
// one effect the second slot holds the neutral (default) record.
struct ImageEffectUniforms {
    float multiply[4];
    float add[4];
    ImageEffectBlock effects[kMaxImageEffectCount];
};
static_assert(sizeof(ImageEffectUniforms) == 320);

ImageEffectBlock PackImageEffect(const ImageEffect& effect);

}  // namespace lorimo::render
