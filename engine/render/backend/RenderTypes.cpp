#include "engine/render/backend/RenderTypes.h"

namespace lorimo::render {
namespace {

constexpr const char* kVertexProgramNames[kVertexProgramCount] = {
    "mesh2d_texture_vert_main",   "mesh2d_texture_color_vert_main", "gradient2d_linear_vert_main",
    "gradient2d_vert_main",       "image_tiled_vert_main",          "bitmap_fill_tiled_vert_main",
    "bitmap_fill_vert_main",      "mesh2d_vert_main",               "fullscreen_tex_vert_main",
    "non_scaling_stroke_vert_main", "mesh2d_color_vert_main",       "vig_frame_vert_main",
    "sprite_aa_vert_main",        "sprite_aa_interp_vert_main",     "mesh2d_offset_vert_main",
};

constexpr const char* kFragmentProgramNames[kFragmentProgramCount] = {
    "texture_frag_main",
    "texture_cxform_frag_main",
    "texture_cxform_effects_frag_main",
    "texture_cxform_alpha_frag_main",
    "texture_color_frag_main",
    "texture_box_filter_frag_main",
    "gradient_simple_linear_frag_main",
    "gradient_simple_radial_frag_main",
    "gradient_complex_frag_main",
    "alpha_cutout_frag_main",
    "alpha_mask_frag_main",
    "constant_color_frag_main",
    "dashed_line_frag_main",
    "vertex_color_frag_main",
    "vig_frame_frag_main",
    "texture_blur_frag_main",
    "round_rect_image_frag_main",
    "paletted_image_frag_main",
    "sprite_aa_frag_main",
    "sprite_aa_interp_frag_main",
    "segmented_foreground_frag_main",
    "chroma_key_image_frag_main",
    "horizontal_masked_rgba_blur8_frag_main",
    "vertical_masked_rgba_blur8_frag_main",
    "gaussian_blur6_frag_main",
    "double_stroke_round_rect_frag_main",
};

}  // namespace

int32_t NormalizeTextureFormat(int32_t format) { return format >= 0 && format <= 4 ? format : kTextureFormatR8; }

int32_t TextureFormatBytesPerPixel(int32_t format) {
    switch (NormalizeTextureFormat(format)) {
        case kTextureFormatRG8: return 2;
        case kTextureFormatRGBA8Alt:
        case kTextureFormatRGBA8:
        case kTextureFormatBGRA8: return 4;
        default: return 1;
    }
}

int32_t VertexAttributeSize(int32_t format) {
    switch (format) {
        case 0: return 4;
        case 1: return 8;
        case 2: return 12;
        case 3: return 4;
        default: return 0;
    }
}

const char* GetVertexProgramName(int32_t program) {
    return program >= 0 && program < kVertexProgramCount ? kVertexProgramNames[program] : "";
}

const char* GetFragmentProgramName(int32_t program) {
    return program >= 0 && program < kFragmentProgramCount ? kFragmentProgramNames[program] : "";
}

bool StencilStatesEqual(const StencilState& a, const StencilState& b) {
    if (!a.enabled && !b.enabled) return true;
    return std::memcmp(&a, &b, sizeof a) == 0;
}

bool DepthStatesEqual(const DepthState& a, const DepthState& b) { return std::memcmp(&a, &b, sizeof a) == 0; }

bool PipelineSettingsEqual(const PipelineSettings& a, const PipelineSettings& b) {
    if (!StencilStatesEqual(a.stencil, b.stencil) || !DepthStatesEqual(a.depth, b.depth)) return false;
    if (a.blendingEnabled != b.blendingEnabled) return false;
    if (!a.blendingEnabled) return a.colorWriteMask == b.colorWriteMask;
    return a.sourceFactor == b.sourceFactor && a.destinationFactor == b.destinationFactor &&
           std::memcmp(a.blendColor, b.blendColor, sizeof a.blendColor) == 0 && a.colorWriteMask == b.colorWriteMask;
}

}  // namespace lorimo::render
