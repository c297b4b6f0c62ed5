// Fragment programs that sample images: plain, colour-transformed, alpha-only, UI, box-filtered,
// rounded, paletted, masked, segmented, chroma-keyed, the double-stroke frame and VIG frames.

#include <string>

#include "engine/render/gl/GLShaderLibrary.h"
#include "engine/render/gl/shaders/Shaders.h"

namespace lorimo::render {
namespace {

constexpr const char* kVersion = "#version 330 core\n";

// The colour transform on premultiplied colour.
constexpr const char* kCxformFunction = R"(
vec4 ApplyCxform(vec4 c, vec4 multiply, vec4 add) {
    vec4 straight = c.a > 0.0 ? vec4(c.rgb / c.a, c.a) : vec4(0.0);
    straight = clamp(straight * multiply + add, 0.0, 1.0);
    return vec4(straight.rgb * straight.a, straight.a);
}
)";

// Pixel position from the top-left corner of the target, whatever way up the target is stored.
constexpr const char* kPixelFunction = R"(
uniform float lorimo_flipY;
uniform vec2 lorimo_targetSize;
vec2 PixelFromTop() {
    vec2 p = gl_FragCoord.xy;
    if (lorimo_flipY > 0.0) p.y = lorimo_targetSize.y - p.y;
    return p;
}
)";

constexpr const char* kTexture = R"(
uniform sampler2D u_texture0;
in vec2 v_texcoord;
out vec4 fragColor;
void main() {
    fragColor = texture(u_texture0, v_texcoord);
}
)";

constexpr const char* kTextureCxform = R"(
layout(std140) uniform FragmentUniforms {
    vec4 u_multiply;
    vec4 u_add;
};
uniform sampler2D u_texture0;
in vec2 v_texcoord;
out vec4 fragColor;
void main() {
    fragColor = ApplyCxform(texture(u_texture0, v_texcoord), u_multiply, u_add);
}
)";

// Colour transform, then the two image effect records in order (their packing and meaning are
// written down in engine/render/images/ImageEffect.h).
constexpr const char* kTextureCxformEffects = R"(
struct ImageEffectBlock {
    uvec4 header;
    vec4 parameters;  // reciprocal scale, parameters 0..2
    uvec4 selection;  // mode, flags, parameter 3 as bits, 0
    vec4 vector0;
    vec4 vector1;
    vec4 vector2;
    uvec4 options0;
    uvec4 options1;
    vec4 vector3;
};
layout(std140) uniform FragmentUniforms {
    vec4 u_multiply;
    vec4 u_add;
    ImageEffectBlock u_effects[2];
};
uniform sampler2D u_texture0;
in vec2 v_texcoord;
out vec4 fragColor;
vec3 ApplyEffect(uint mode, vec4 parameters, vec3 row0, vec3 row1, vec3 row2, vec3 offset, vec3 rgb) {
    if (mode == 1u) {
        float grey = dot(rgb, vec3(0.2126, 0.7152, 0.0722));
        rgb = vec3(grey) + (rgb - vec3(grey)) * (1.0 + parameters.y);
        rgb += vec3(parameters.z);
        rgb = (rgb - 0.5) * (1.0 + parameters.w) + 0.5;
    } else if (mode == 2u) {
        rgb = vec3(dot(row0, rgb), dot(row1, rgb), dot(row2, rgb)) + offset;
    }
    return clamp(rgb, 0.0, 1.0);
}
void main() {
    vec4 c = ApplyCxform(texture(u_texture0, v_texcoord), u_multiply, u_add);
    vec3 rgb = c.a > 0.0 ? c.rgb / c.a : vec3(0.0);
    for (int i = 0; i < 2; ++i)
        rgb = ApplyEffect(u_effects[i].selection.x, u_effects[i].parameters, u_effects[i].vector0.xyz,
                          u_effects[i].vector1.xyz, u_effects[i].vector2.xyz, u_effects[i].vector3.xyz, rgb);
    fragColor = vec4(rgb * c.a, c.a);
}
)";

// The texture's alpha as the coverage of a black silhouette (drop shadows), then the colour
// transform: the shadow's colour comes in as the offsets.
constexpr const char* kTextureCxformAlpha = R"(
layout(std140) uniform FragmentUniforms {
    vec4 u_multiply;
    vec4 u_add;
};
uniform sampler2D u_texture0;
in vec2 v_texcoord;
out vec4 fragColor;
void main() {
    float a = texture(u_texture0, v_texcoord).a;
    fragColor = ApplyCxform(vec4(0.0, 0.0, 0.0, a), u_multiply, u_add);
}
)";

// UI batches: straight texture times straight vertex colour, premultiplied, then transformed.
constexpr const char* kTextureColor = R"(
layout(std140) uniform FragmentUniforms {
    vec4 u_multiply;
    vec4 u_add;
};
uniform sampler2D u_texture0;
in vec2 v_texcoord;
in vec4 v_color;
out vec4 fragColor;
void main() {
    vec4 c = texture(u_texture0, v_texcoord) * v_color;
    fragColor = ApplyCxform(vec4(c.rgb * c.a, c.a), u_multiply, u_add);
}
)";

constexpr const char* kTextureBoxFilter = R"(
layout(std140) uniform FragmentUniforms {
    ivec2 u_taps;
    vec2 u_start;
    vec2 u_step;
    float u_weight;
    vec4 u_multiply;
    vec4 u_add;
};
uniform sampler2D u_texture0;
in vec2 v_texcoord;
out vec4 fragColor;
void main() {
    vec4 sum = vec4(0.0);
    for (int y = 0; y < u_taps.y; ++y)
        for (int x = 0; x < u_taps.x; ++x)
            sum += texture(u_texture0, v_texcoord + u_start + vec2(float(x), float(y)) * u_step);
    fragColor = ApplyCxform(sum * u_weight, u_multiply, u_add);
}
)";

// Coverage of a rounded rectangle given in target pixels, one pixel of smoothing at its edge.
constexpr const char* kRoundRectImage = R"(
layout(std140) uniform FragmentUniforms {
    vec2 u_center;
    vec2 u_xAxis;
    vec2 u_yAxis;
    vec2 u_halfSize;
    float u_radius;
    vec4 u_multiply;
    vec4 u_add;
};
uniform sampler2D u_texture0;
in vec2 v_texcoord;
out vec4 fragColor;
void main() {
    vec2 d = PixelFromTop() - u_center;
    vec2 q = abs(vec2(dot(d, u_xAxis), dot(d, u_yAxis))) - u_halfSize;
    float distance = length(max(q, 0.0)) + min(max(q.x, q.y), 0.0) - u_radius;
    float coverage = clamp(0.5 - distance, 0.0, 1.0);
    fragColor = ApplyCxform(texture(u_texture0, v_texcoord), u_multiply, u_add) * coverage;
}
)";

// Colour indices (one byte a pixel) in the red channel of texture 0; texture 1 holds one palette a
// row, 256 entries wide, straight RGBA. u_palette.x is the texture coordinate of the image's row,
// u_palette.y its transparent index (-1: none), whose pixels leave the target as it is. Indices
// are fetched, never filtered, so that neighbouring entries never blend.
constexpr const char* kPalettedImage = R"(
layout(std140) uniform FragmentUniforms {
    vec4 u_palette;
};
uniform sampler2D u_texture0;
uniform sampler2D u_texture1;
in vec2 v_texcoord;
out vec4 fragColor;
void main() {
    ivec2 size = textureSize(u_texture0, 0);
    ivec2 texel = clamp(ivec2(floor(v_texcoord * vec2(size))), ivec2(0), size - 1);
    float index = floor(texelFetch(u_texture0, texel, 0).r * 255.0 + 0.5);
    if (index == u_palette.y) discard;
    int rows = textureSize(u_texture1, 0).y;
    int row = clamp(int(floor(u_palette.x * float(rows))), 0, rows - 1);
    vec4 c = texelFetch(u_texture1, ivec2(int(index), row), 0);
    fragColor = vec4(c.rgb * c.a, c.a);
}
)";

// Glyph atlases hold coverage in their one (red) channel. Cutout: the transformed vertex colour
// where the coverage reaches one half, nothing elsewhere (mask geometry has no partial pixels).
constexpr const char* kAlphaCutout = R"(
layout(std140) uniform FragmentUniforms {
    vec4 u_multiply;
    vec4 u_add;
};
uniform sampler2D u_texture0;
in vec2 v_texcoord;
in vec4 v_color;
out vec4 fragColor;
void main() {
    if (texture(u_texture0, v_texcoord).r < 0.5) discard;
    vec4 c = clamp(v_color * u_multiply + u_add, 0.0, 1.0);
    fragColor = vec4(c.rgb * c.a, c.a);
}
)";

// The transformed vertex colour with the texture's red channel as coverage (glyph atlases).
constexpr const char* kAlphaMask = R"(
layout(std140) uniform FragmentUniforms {
    vec4 u_multiply;
    vec4 u_add;
};
uniform sampler2D u_texture0;
in vec2 v_texcoord;
in vec4 v_color;
out vec4 fragColor;
void main() {
    vec4 c = clamp(v_color * u_multiply + u_add, 0.0, 1.0);
    float coverage = texture(u_texture0, v_texcoord).r * c.a;
    fragColor = vec4(c.rgb * coverage, coverage);
}
)";

// The image where the mask (texture 1, red) mapped by scale and offset covers it.
constexpr const char* kSegmentedForeground = R"(
layout(std140) uniform FragmentUniforms {
    vec4 u_mask;
};
uniform sampler2D u_texture0;
uniform sampler2D u_texture1;
in vec2 v_texcoord;
out vec4 fragColor;
void main() {
    float coverage = clamp(texture(u_texture1, v_texcoord).r * u_mask.x + u_mask.y, 0.0, 1.0);
    fragColor = texture(u_texture0, v_texcoord) * coverage;
}
)";

// Removes colours near the key's chroma (Oklab a, b), averaged over a small neighbourhood, and
// takes the key's tint out of what stays (spill).
constexpr const char* kChromaKeyImage = R"(
layout(std140) uniform FragmentUniforms {
    vec4 u_key;
    vec2 u_radiusStep;
    float u_spill;
    float u_dampening;
};
uniform sampler2D u_texture0;
in vec2 v_texcoord;
out vec4 fragColor;
vec3 ToOklab(vec3 c) {
    vec3 lms = mat3(0.4122214708, 0.2119034982, 0.0883024619,
                    0.5363325363, 0.6806995451, 0.2817188376,
                    0.0514459929, 0.1073969566, 0.6299787005) * c;
    lms = pow(max(lms, vec3(0.0)), vec3(1.0 / 3.0));
    return mat3(0.2104542553, 1.9779984951, 0.0259040371,
                0.7936177850, -2.4285922050, 0.7827717662,
                -0.0040720468, 0.4505937099, -0.8086757660) * lms;
}
float Distance(vec2 uv) {
    vec4 c = texture(u_texture0, uv);
    vec3 rgb = c.a > 0.0 ? c.rgb / c.a : vec3(0.0);
    return distance(ToOklab(rgb).yz, u_key.yz);
}
void main() {
    vec4 c = texture(u_texture0, v_texcoord);
    float d = Distance(v_texcoord);
    d += Distance(v_texcoord + vec2(u_radiusStep.x, 0.0)) + Distance(v_texcoord - vec2(u_radiusStep.x, 0.0));
    d += Distance(v_texcoord + vec2(0.0, u_radiusStep.y)) + Distance(v_texcoord - vec2(0.0, u_radiusStep.y));
    d /= 5.0;
    float alpha = smoothstep(0.02, 0.02 + max(u_dampening, 0.001) + 0.1, d);
    vec3 rgb = c.a > 0.0 ? c.rgb / c.a : vec3(0.0);
    float grey = dot(rgb, vec3(0.2126, 0.7152, 0.0722));
    rgb = mix(rgb, vec3(grey), clamp(u_spill * (1.0 - alpha), 0.0, 1.0));
    float a = c.a * alpha;
    fragColor = vec4(rgb * a, a);
}
)";

// A rounded-rectangle frame of two strokes in target pixels: the inner colour inside, the outer
// one outside the rectangle's edge.
constexpr const char* kDoubleStrokeRoundRect = R"(
layout(std140) uniform FragmentUniforms {
    vec2 u_center;
    vec2 u_halfSize;
    float u_radius;
    float u_innerWidth;
    float u_outerWidth;
    vec4 u_innerColor;
    vec4 u_outerColor;
};
in vec2 v_local;
out vec4 fragColor;
void main() {
    vec2 q = abs(PixelFromTop() - u_center) - u_halfSize;
    float distance = length(max(q, 0.0)) + min(max(q.x, q.y), 0.0) - u_radius;
    float inner = clamp(0.5 - distance, 0.0, 1.0) * clamp(distance + u_innerWidth + 0.5, 0.0, 1.0);
    float outer = clamp(distance + 0.5, 0.0, 1.0) * clamp(u_outerWidth - distance + 0.5, 0.0, 1.0);
    fragColor = u_innerColor * inner + u_outerColor * outer;
}
)";

// One VIG frame from the index textures of its reference (0) and delta (1) images and the palette
// image (2); the colour rule is written down with its CPU reference in
// engine/render/images/VIGCompositing.h.
constexpr const char* kVIGFrameVertex = R"(#version 330 core
layout(std140) uniform VertexUniforms {
    mat4 u_transform;
    vec2 u_deltaScale;
    vec2 u_deltaOffset;
};
uniform float lorimo_flipY;
layout(location = 0) in vec2 a_position;
layout(location = 1) in vec2 a_texcoord;
out vec2 v_texcoord;
out vec2 v_deltaTexcoord;
void main() {
    v_texcoord = a_texcoord;
    v_deltaTexcoord = a_texcoord * u_deltaScale + u_deltaOffset;
    gl_Position = u_transform * vec4(a_position, 0.0, 1.0);
    gl_Position.y *= lorimo_flipY;
}
)";

constexpr const char* kVIGFrame = R"(
layout(std140) uniform FragmentUniforms {
    vec2 u_paletteOffsets;  // offset / palette width, reference and delta
    vec2 u_paletteScale;    // 255 / palette width, palette height
    vec2 u_wideIndex;       // 256 for two-byte indices, else 0
    vec2 u_valueA;          // the see-through index of each image
    vec2 u_delta;           // 255 with a delta image, its value B
    vec2 u_halfTexel;
    float u_one;
};
uniform sampler2D u_texture0;
uniform sampler2D u_texture1;
uniform sampler2D u_texture2;
in vec2 v_texcoord;
in vec2 v_deltaTexcoord;
out vec4 fragColor;

int IndexAt(sampler2D indices, vec2 uv, float wide) {
    ivec2 size = textureSize(indices, 0);
    ivec2 texel = clamp(ivec2(floor(uv * vec2(size))), ivec2(0), size - 1);
    vec4 v = texelFetch(indices, texel, 0);
    return int(floor(v.r * 255.0 + 0.5) + floor(v.g * 255.0 + 0.5) * wide);
}

vec4 Entry(float offsetOverWidth, int index) {
    int width = int(floor(255.0 / u_paletteScale.x + 0.5));
    int entry = int(floor(offsetOverWidth * float(width) + 0.5)) + index;
    int row = entry / width;
    if (row >= int(u_paletteScale.y)) return vec4(0.0);
    vec4 c = texelFetch(u_texture2, ivec2(entry - row * width, row), 0);
    return vec4(c.rgb * c.a, c.a);
}

void main() {
    vec4 color = vec4(0.0);
    bool drawn = false;
    if (u_delta.x > 0.0 && all(greaterThanEqual(v_deltaTexcoord, vec2(0.0))) &&
        all(lessThan(v_deltaTexcoord, vec2(1.0)))) {
        int d = IndexAt(u_texture1, v_deltaTexcoord, u_wideIndex.y);
        if (float(d) != u_valueA.y) {
            color = Entry(u_paletteOffsets.y, d);
            drawn = true;
        }
    }
    if (!drawn) {
        int r = IndexAt(u_texture0, v_texcoord, u_wideIndex.x);
        color = float(r) == u_valueA.x ? vec4(0.0) : Entry(u_paletteOffsets.x, r);
    }
    fragColor = color * u_one;
}
)";

std::string Fragment(const char* body, bool cxform, bool pixel = false) {
    std::string text = kVersion;
    if (pixel) text += kPixelFunction;
    if (cxform) text += kCxformFunction;
    return text + body;
}

}  // namespace

void AddTextureShaders(GLShaderLibrary& library) {
    const auto add = [&](const char* name, std::string text) {
        library.Add(name, ShaderStage::Fragment, std::move(text));
    };
    add("texture_frag_main", Fragment(kTexture, false));
    add("texture_cxform_frag_main", Fragment(kTextureCxform, true));
    add("texture_cxform_effects_frag_main", Fragment(kTextureCxformEffects, true));
    add("texture_cxform_alpha_frag_main", Fragment(kTextureCxformAlpha, true));
    add("texture_color_frag_main", Fragment(kTextureColor, true));
    add("texture_box_filter_frag_main", Fragment(kTextureBoxFilter, true));
    add("round_rect_image_frag_main", Fragment(kRoundRectImage, true, true));
    add("paletted_image_frag_main", Fragment(kPalettedImage, false));
    add("alpha_cutout_frag_main", Fragment(kAlphaCutout, false));
    add("alpha_mask_frag_main", Fragment(kAlphaMask, false));
    add("segmented_foreground_frag_main", Fragment(kSegmentedForeground, false));
    add("chroma_key_image_frag_main", Fragment(kChromaKeyImage, false));
    add("double_stroke_round_rect_frag_main", Fragment(kDoubleStrokeRoundRect, false, true));
    add("vig_frame_frag_main", Fragment(kVIGFrame, false));
    library.Add("vig_frame_vert_main", ShaderStage::Vertex, kVIGFrameVertex);
}

}  // namespace lorimo::render
