#pragma once
// Image effect records: plain values that image models and bake tasks carry, at most
// kMaxImageEffectCount per image, and that the image drawing packs for the effect pipelines
// ("Texture2D effects", "Tiled image effects"). Nothing outside the effect drawing looks inside
// a record: the holders copy them bytewise in the order given.
//
// What the drawing does with a record is chosen by its `mode`; the effects act on straight
// (unpremultiplied) colour after the colour transform, first record first, keep alpha, and clamp
// each channel to 0..1:
// - kImageEffectNone (the default record): nothing; an unused second slot holds it.
// - kImageEffectAdjust: parameters[0] saturation, [1] brightness, [2] contrast, each 0 for no
//   change: grey = 0.2126 r + 0.7152 g + 0.0722 b; c = grey + (c - grey) * (1 + saturation);
//   c += brightness; c = (c - 0.5) * (1 + contrast) + 0.5. Saturation -1 gives greys.
// - kImageEffectColorMatrix: (r, g, b) becomes (vector0 · c, vector1 · c, vector2 · c) + vector3.
// The other fields are not read by the drawing.

#include <cstdint>

namespace lorimo::render {

inline constexpr int32_t kMaxImageEffectCount = 2;

inline constexpr uint32_t kImageEffectNone = 0;
inline constexpr uint32_t kImageEffectAdjust = 1;
inline constexpr uint32_t kImageEffectColorMatrix = 2;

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

inline ImageEffect MakeAdjustEffect(float saturation, float brightness, float contrast) {
    ImageEffect e;
    e.mode = kImageEffectAdjust;
    e.parameters[0] = saturation;
    e.parameters[1] = brightness;
    e.parameters[2] = contrast;
    return e;
}

// rows[i] gives output channel i from (r, g, b); offset is added after.
inline ImageEffect MakeColorMatrixEffect(const float rows[3][3], const float offset[3]) {
    ImageEffect e;
    e.mode = kImageEffectColorMatrix;
    for (int i = 0; i < 3; ++i) {
        e.vector0[i] = rows[0][i];
        e.vector1[i] = rows[1][i];
        e.vector2[i] = rows[2][i];
        e.vector3[i] = offset[i];
    }
    return e;
}

// One record as the effect pipelines read it: every scalar group widened to whole rows of four.
// Integers stay integers in their own rows, so no integer passes through a float register.
struct ImageEffectBlock {
    uint32_t header[4];      // the three header values, 0
    float parameters[4];     // reciprocal scale, then parameters 0..2
    uint32_t selection[4];   // mode, flags, parameter 3 (as float bits), 0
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
