#pragma once
// Small pieces shared by the canvas's drawing files: the 32-byte colour-transform fragment block
// and the textures of the render image cache's built-in images.

#include "engine/render/RenderSystem.h"
#include "engine/render/images/RenderImage.h"
#include "foundation/Color.h"

namespace lorimo::render {

// Multipliers, then offsets, as the colour-transformed fragment programs read them.
struct ColorBlock {
    float multiply[4];
    float add[4];
};
static_assert(sizeof(ColorBlock) == 32);

inline ColorBlock ColorBlockOf(const Cxform& c) {
    return {{c.scale.r, c.scale.g, c.scale.b, c.scale.a}, {c.offset.r, c.offset.g, c.offset.b, c.offset.a}};
}

// Built-in images: 0 "_error" (the missing-texture image), 2 "_placeholder" (loading). The
// texture is made again when it was dropped; null without a cache.
inline GPUTexture* BuiltinTexture(RenderImageCache* cache, int index) {
    Image* image = cache ? cache->GetBuiltinImage(index) : nullptr;
    if (!image) return nullptr;
    GPUTexture* texture = image->GetTexture();
    if (!texture) {
        image->RequestTexture();
        texture = image->GetTexture();
    }
    return texture;
}
inline constexpr int kMissingTextureImage = 0;
inline constexpr int kPlaceholderImage = 2;

}  // namespace lorimo::render
