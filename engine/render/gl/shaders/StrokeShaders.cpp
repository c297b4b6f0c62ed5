// Strokes that keep their width on screen (plain and dashed) and the anti-aliased cards of 3D
// scenes.

#include <string>

#include "engine/render/gl/GLShaderLibrary.h"
#include "engine/render/gl/shaders/Shaders.h"

namespace lorimo::render {
namespace {

// Each vertex lies on the path; the two tangents of its segments give the side to push it to,
// by half the stroke width in pixels whatever the transform's scale.
constexpr const char* kNonScalingStroke = R"(#version 330 core
layout(std140) uniform VertexUniforms {
    mat4 u_transform;
    vec4 u_pixelSize;  // 2 / target width, 2 / target height
    vec4 u_stroke;     // half width in pixels, dash offset, dash scale, pattern length
    vec4 u_unused0;
    vec4 u_unused1;
};
uniform float lorimo_flipY;
layout(location = 0) in vec2 a_position;
layout(location = 1) in vec2 a_tangent1;
layout(location = 2) in vec2 a_tangent2;
layout(location = 3) in float a_stroke_length;
out float v_length;
vec2 ScreenDirection(vec2 tangent) {
    vec2 d = (u_transform * vec4(tangent, 0.0, 0.0)).xy / u_pixelSize.xy;
    float l = length(d);
    return l > 0.0 ? d / l : vec2(1.0, 0.0);
}
void main() {
    vec2 d1 = ScreenDirection(a_tangent1);
    vec2 d2 = ScreenDirection(a_tangent2);
    vec2 n1 = vec2(-d1.y, d1.x), n2 = vec2(-d2.y, d2.x);
    vec2 miter = n1 + n2;
    float m = length(miter);
    miter = m > 1e-3 ? miter / m : n1;
    float scale = 1.0 / max(dot(miter, n1), 0.25);
    v_length = (a_stroke_length * u_stroke.z + u_stroke.y) / max(u_stroke.w, 1e-6);
    gl_Position = u_transform * vec4(a_position, 0.0, 1.0);
    gl_Position.xy += miter * scale * u_stroke.x * u_pixelSize.xy * gl_Position.w;
    gl_Position.y *= lorimo_flipY;
}
)";

// The dash pattern texture (red: on or off) along the stroke's length in pattern units.
constexpr const char* kDashedLine = R"(#version 330 core
layout(std140) uniform FragmentUniforms {
    vec4 u_color;
};
uniform sampler2D u_texture0;
in float v_length;
out vec4 fragColor;
void main() {
    float on = texture(u_texture0, vec2(fract(v_length), 0.5)).r;
    fragColor = u_color * on;
}
)";

// Cards of 3D scenes. A vertex is a corner of the unit card stretched over the card's bounds; the
// vertex stage moves it outwards (offset +1) by an anti-aliasing margin of one pixel diagonal on
// screen, or inwards (offset -1) by that margin plus the corner inset, so that the inset quad
// only covers pixels the card covers fully and the edge ring the rest. The fragment stage fades
// the edge over one pixel of a rounded rectangle and shows the cut-out part of the texture.
constexpr const char* kCardVertexHead = R"(#version 330 core
layout(std140) uniform VertexUniforms {
    mat4 u_transform;  // view-projection-model
    mat4 u_model;
    mat4 u_inverseViewProjection;
    vec4 u_bounds;     // x, y, width, height
    vec4 u_edge;       // pixel diagonal in device units, corner inset, relative corner diameter
    vec4 u_multiply[4];
    vec4 u_add[4];
};
uniform float lorimo_flipY;
layout(location = 0) in vec2 a_position;
layout(location = 1) in float a_offset;
layout(location = 2) in float a_index;
out vec2 v_unit;
// Device units per local unit along `axis` at the local point p.
float DevicePerUnit(vec2 p, vec4 axis) {
    vec4 clip = u_transform * vec4(p, 0.0, 1.0);
    if (clip.w <= 1e-6) return 0.0;
    vec4 d = u_transform * axis;
    return length((d.xy * clip.w - clip.xy * d.w) / (clip.w * clip.w));
}
void PlaceCorner() {
    vec2 p = u_bounds.xy + a_position * u_bounds.zw;
    float sx = DevicePerUnit(p, vec4(1.0, 0.0, 0.0, 0.0));
    float sy = DevicePerUnit(p, vec4(0.0, 1.0, 0.0, 0.0));
    vec2 margin = vec2(sx > 0.0 ? u_edge.x / sx : 0.0, sy > 0.0 ? u_edge.x / sy : 0.0);
    // Seen edge-on a card needs no more margin than its own size; inwards it stops at its middle.
    margin = min(margin, u_bounds.zw);
    if (a_offset < 0.0) margin = min(margin + vec2(u_edge.y), 0.5 * u_bounds.zw);
    p += a_offset * (a_position * 2.0 - 1.0) * margin;
    v_unit = (p - u_bounds.xy) / max(u_bounds.zw, vec2(1e-20));
    gl_Position = u_transform * vec4(p, 0.0, 1.0);
    gl_Position.y *= lorimo_flipY;
}
)";

constexpr const char* kCardVertex = R"(
void main() {
    PlaceCorner();
}
)";

// Each corner's own colour transform, interpolated over the card.
constexpr const char* kCardInterpVertex = R"(
out vec4 v_multiply;
out vec4 v_add;
void main() {
    int corner = clamp(int(a_index + 0.5), 0, 3);
    v_multiply = u_multiply[corner];
    v_add = u_add[corner];
    PlaceCorner();
}
)";

constexpr const char* kCardFragmentHead = R"(#version 330 core
layout(std140) uniform FragmentUniforms {
    vec4 u_texOffsetScale;  // offset x, y; scale x, y
    vec4 u_corner;          // inset, relative diameter, aspect x, aspect y
    vec4 u_params;          // opacity, pass writes depth, pixel diagonal
    vec4 u_cornerMultiply;
    vec4 u_cornerAdd;
};
uniform sampler2D u_texture0;
in vec2 v_unit;
out vec4 fragColor;
// How much of the pixel the rounded card covers: its signed distance in units of the card's
// smaller side, turned into pixels by its screen-space rate of change.
float Coverage() {
    vec2 aspect = u_corner.zw;
    float radius = 0.5 * u_corner.y;
    vec2 halfSize = 0.5 * aspect;
    vec2 q = abs(v_unit * aspect - halfSize) - (halfSize - vec2(radius));
    float d = length(max(q, 0.0)) + min(max(q.x, q.y), 0.0) - radius;
    float perPixel = length(vec2(dFdx(d), dFdy(d)));
    float coverage = clamp(0.5 - d / max(perPixel, 1e-9), 0.0, 1.0);
    // The depth-writing pass draws only the inset interior, which the card covers fully.
    return u_params.y > 0.5 ? 1.0 : coverage;
}
vec4 Shade(vec4 multiply, vec4 add) {
    float coverage = Coverage();
    // Within the cut-out part, half a texel from its border, so that filtering takes nothing
    // from the rest of the picture.
    vec2 lo = u_texOffsetScale.xy, hi = lo + u_texOffsetScale.zw, middle = 0.5 * (lo + hi);
    vec2 halfTexel = 0.5 / vec2(max(textureSize(u_texture0, 0), ivec2(1)));
    vec2 uv = clamp(lo + v_unit * u_texOffsetScale.zw, min(lo + halfTexel, middle), max(hi - halfTexel, middle));
    vec4 texel = texture(u_texture0, uv);
    vec4 c = texel * multiply + add * texel.a;
    c.rgb = clamp(c.rgb, 0.0, c.a);
    return c * (u_params.x * coverage);
}
)";

constexpr const char* kCardFragment = R"(
void main() {
    fragColor = Shade(u_cornerMultiply, u_cornerAdd);
}
)";

constexpr const char* kCardInterpFragment = R"(
in vec4 v_multiply;
in vec4 v_add;
void main() {
    fragColor = Shade(v_multiply, v_add);
}
)";

}  // namespace

void AddStrokeShaders(GLShaderLibrary& library) {
    library.Add("non_scaling_stroke_vert_main", ShaderStage::Vertex, kNonScalingStroke);
    library.Add("dashed_line_frag_main", ShaderStage::Fragment, kDashedLine);
    library.Add("sprite_aa_vert_main", ShaderStage::Vertex, std::string(kCardVertexHead) + kCardVertex);
    library.Add("sprite_aa_interp_vert_main", ShaderStage::Vertex, std::string(kCardVertexHead) + kCardInterpVertex);
    library.Add("sprite_aa_frag_main", ShaderStage::Fragment, std::string(kCardFragmentHead) + kCardFragment);
    library.Add("sprite_aa_interp_frag_main", ShaderStage::Fragment,
                std::string(kCardFragmentHead) + kCardInterpFragment);
}

}  // namespace lorimo::render
