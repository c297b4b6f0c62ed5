// Strokes that keep their width on screen (plain and dashed) and anti-aliased sprites.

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

// Sprite corners carry an offset: their distance in pixels beyond the sprite's edge (0 inside),
// which the fragment program turns into coverage.
constexpr const char* kSpriteAAVertex = R"(#version 330 core
layout(std140) uniform VertexUniforms {
    mat4 u_transform;
    vec4 u_pixelSize;
    vec4 u_unused0;
    vec4 u_unused1;
};
uniform float lorimo_flipY;
layout(location = 0) in vec2 a_position;
layout(location = 1) in float a_offset;
layout(location = 2) in float a_index;
out float v_edge;
out vec2 v_texcoord;
void main() {
    v_edge = a_offset;
    int corner = int(a_index + 0.5);
    v_texcoord = vec2(float(corner == 1 || corner == 2), float(corner >= 2));
    gl_Position = u_transform * vec4(a_position, 0.0, 1.0);
    gl_Position.y *= lorimo_flipY;
}
)";

// The same, with the texture coordinate interpolated over a sub-rectangle of the texture.
constexpr const char* kSpriteAAInterpVertex = R"(#version 330 core
layout(std140) uniform VertexUniforms {
    mat4 u_transform;
    vec4 u_pixelSize;
    vec4 u_textureRect;
    vec4 u_unused;
};
uniform float lorimo_flipY;
layout(location = 0) in vec2 a_position;
layout(location = 1) in float a_offset;
layout(location = 2) in float a_index;
out float v_edge;
out vec2 v_texcoord;
void main() {
    v_edge = a_offset;
    int corner = int(a_index + 0.5);
    vec2 unit = vec2(float(corner == 1 || corner == 2), float(corner >= 2));
    v_texcoord = u_textureRect.xy + unit * u_textureRect.zw;
    gl_Position = u_transform * vec4(a_position, 0.0, 1.0);
    gl_Position.y *= lorimo_flipY;
}
)";

constexpr const char* kSpriteAA = R"(#version 330 core
layout(std140) uniform FragmentUniforms {
    vec4 u_color;
};
in float v_edge;
in vec2 v_texcoord;
out vec4 fragColor;
void main() {
    fragColor = u_color * clamp(1.0 - abs(v_edge), 0.0, 1.0);
}
)";

constexpr const char* kSpriteAAInterp = R"(#version 330 core
layout(std140) uniform FragmentUniforms {
    vec4 u_multiply;
    vec4 u_add;
};
uniform sampler2D u_texture0;
in float v_edge;
in vec2 v_texcoord;
out vec4 fragColor;
void main() {
    vec4 c = texture(u_texture0, v_texcoord) * u_multiply + u_add * texture(u_texture0, v_texcoord).a;
    fragColor = c * clamp(1.0 - abs(v_edge), 0.0, 1.0);
}
)";

}  // namespace

void AddStrokeShaders(GLShaderLibrary& library) {
    library.Add("non_scaling_stroke_vert_main", ShaderStage::Vertex, kNonScalingStroke);
    library.Add("dashed_line_frag_main", ShaderStage::Fragment, kDashedLine);
    library.Add("sprite_aa_vert_main", ShaderStage::Vertex, kSpriteAAVertex);
    library.Add("sprite_aa_interp_vert_main", ShaderStage::Vertex, kSpriteAAInterpVertex);
    library.Add("sprite_aa_frag_main", ShaderStage::Fragment, kSpriteAA);
    library.Add("sprite_aa_interp_frag_main", ShaderStage::Fragment, kSpriteAAInterp);
}

}  // namespace lorimo::render
