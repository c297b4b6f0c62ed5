#include "engine/render/images/VIGCompositing.h"

namespace lorimo::render {
namespace {

constexpr int64_t kMaxPaletteWidth = 4096;

uint32_t PaletteOffset(const std::vector<uint32_t>& offsets, uint16_t index) {
    return index < offsets.size() ? offsets[index] : 0;
}

int64_t IndexAt(const VIGIndexImage& image, int64_t x, int64_t y) {
    const int64_t bpp = image.header.BytesPerPixel();
    const size_t at = static_cast<size_t>((y * image.header.width + x) * bpp);
    const std::vector<uint8_t>& p = *image.pixels;
    if (at + static_cast<size_t>(bpp) > p.size()) return 0;
    return bpp == 2 ? int64_t{p[at]} + 256 * int64_t{p[at + 1]} : int64_t{p[at]};
}

// The colour of an index of an image, or false when the index is see-through.
bool Lookup(const VIGIndexImage& image, int64_t index, const std::vector<uint32_t>& offsets,
            const std::vector<uint32_t>& colors, uint32_t& rgba) {
    if (index == int64_t{image.header.valueA}) return false;
    const int64_t entry = int64_t{PaletteOffset(offsets, image.header.paletteIndex)} + index;
    rgba = entry < static_cast<int64_t>(colors.size()) ? colors[static_cast<size_t>(entry)] : 0;
    return true;
}

}  // namespace

VIGPaletteSize GetVIGPaletteSize(int64_t colorCount) {
    if (colorCount <= 0) return {};
    const int64_t width = colorCount < kMaxPaletteWidth ? colorCount : kMaxPaletteWidth;
    int64_t height = colorCount / width;
    if (colorCount > kMaxPaletteWidth && colorCount % kMaxPaletteWidth != 0) ++height;
    return {static_cast<int32_t>(width), static_cast<int32_t>(height)};
}

VIGFrameUniforms MakeVIGFrameUniforms(const image::VIGImageHeader& reference, const image::VIGImageHeader* delta,
                                      const std::vector<uint32_t>& paletteOffsets, VIGPaletteSize palette) {
    VIGFrameUniforms u;
    for (int k = 0; k < 4; ++k) u.vertex[static_cast<size_t>(k * 5)] = 1.0f;  // identity transform
    if (delta != nullptr && delta->width > 0 && delta->height > 0) {
        const float w = delta->width, h = delta->height;
        u.vertex[16] = reference.width / w;
        u.vertex[17] = reference.height / h;
        u.vertex[18] = -delta->x / w;
        u.vertex[19] = -delta->y / h;
    }
    const float pw = palette.width > 0 ? static_cast<float>(palette.width) : 1.0f;
    const float ph = palette.height > 0 ? static_cast<float>(palette.height) : 1.0f;
    auto& f = u.fragment;
    f[0] = PaletteOffset(paletteOffsets, reference.paletteIndex) / pw;
    f[1] = delta ? PaletteOffset(paletteOffsets, delta->paletteIndex) / pw : 0.0f;
    f[2] = 255.0f / pw;
    f[3] = ph;
    f[4] = reference.indexFormat == image::kVIGTwoByteIndex ? 256.0f : 0.0f;
    f[5] = delta && delta->indexFormat == image::kVIGTwoByteIndex ? 256.0f : 0.0f;
    f[6] = static_cast<float>(reference.valueA);
    f[7] = delta ? static_cast<float>(delta->valueA) : -1.0f;
    f[8] = delta ? 255.0f : 0.0f;
    f[9] = delta ? static_cast<float>(delta->valueB) : -1.0f;
    f[10] = 0.5f / pw;
    f[11] = 0.5f / ph;
    f[12] = 1.0f;
    return u;
}

std::vector<uint8_t> CompositeVIGFrame(const VIGIndexImage& reference, const VIGIndexImage* delta,
                                       const std::vector<uint32_t>& paletteOffsets,
                                       const std::vector<uint32_t>& colors) {
    const int64_t width = reference.header.width, height = reference.header.height;
    std::vector<uint8_t> out(static_cast<size_t>(width * height * 4), 0);
    for (int64_t y = 0; y < height; ++y) {
        for (int64_t x = 0; x < width; ++x) {
            uint32_t rgba = 0;
            bool drawn = false;
            if (delta != nullptr) {
                const int64_t dx = x - delta->header.x, dy = y - delta->header.y;
                if (dx >= 0 && dy >= 0 && dx < delta->header.width && dy < delta->header.height) {
                    drawn = Lookup(*delta, IndexAt(*delta, dx, dy), paletteOffsets, colors, rgba);
                }
            }
            if (!drawn && !Lookup(reference, IndexAt(reference, x, y), paletteOffsets, colors, rgba)) rgba = 0;
            const uint32_t a = rgba >> 24;
            uint8_t* p = &out[static_cast<size_t>((y * width + x) * 4)];
            for (int c = 0; c < 3; ++c) {
                p[c] = static_cast<uint8_t>((((rgba >> (8 * c)) & 0xFF) * a + 127) / 255);
            }
            p[3] = static_cast<uint8_t>(a);
        }
    }
    return out;
}

}  // namespace lorimo::render
