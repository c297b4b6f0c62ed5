// Vertex programs of tiled images and bitmap fills: positions from the built-in instanced quads
// or from shape meshes, texture coordinates from a bitmap matrix.

#include "engine/render/gl/GLShaderLibrary.h"
#include "engine/render/gl/shaders/Shaders.h"

namespace lorimo::render {
namespace {

// One tile per instance of built-in mesh 2: the quad is placed on the tile's rectangle
// (x, y, width, height in the transform's space) and sampled over its texture rectangle.
constexpr const char* kImageTiled = R"(#version 330 core
layout(std140) uniform VertexUniforms {
    mat4 u_transform;
    vec4 u_tileRect;
    vec4 u_textureRect;
    vec4 u_tileStep;  // x, y offset from one instance to the next
};
uniform float lorimo_flipY;
layout(location = 0) in vec3 a_position;
layout(location = 1) in float a_instance;
out vec2 v_texcoord;
void main() {
    vec2 corner = a_position.xy;
    vec2 origin = u_tileRect.xy + a_instance * u_tileStep.xy;
    v_texcoord = u_textureRect.xy + corner * u_textureRect.zw;
    gl_Position = u_transform * vec4(origin + corner * u_tileRect.zw, 0.0, 1.0);
    gl_Position.y *= lorimo_flipY;
}
)";

// Repeated bitmap fills drawn tile by tile: the bitmap matrix maps positions to texture space.
constexpr const char* kBitmapFillTiled = R"(#version 330 core
layout(std140) uniform VertexUniforms {
    mat4 u_transform;
    vec4 u_tileRect;
    vec4 u_tileStep;
    vec4 u_bitmapRow0;
    vec4 u_bitmapRow1;
};
uniform float lorimo_flipY;
layout(location = 0) in vec3 a_position;
layout(location = 1) in float a_instance;
out vec2 v_texcoord;
void main() {
    vec2 p = u_tileRect.xy + a_instance * u_tileStep.xy + a_position.xy * u_tileRect.zw;
    v_texcoord = vec2(dot(u_bitmapRow0.xyz, vec3(p, 1.0)), dot(u_bitmapRow1.xyz, vec3(p, 1.0)));
    gl_Position = u_transform * vec4(p, 0.0, 1.0);
    gl_Position.y *= lorimo_flipY;
}
)";

constexpr const char* kBitmapFill = R"(#version 330 core
layout(std140) uniform VertexUniforms {
    mat4 u_transform;
    vec4 u_bitmapRow0;
    vec4 u_bitmapRow1;
    vec4 u_unused;
};
uniform float lorimo_flipY;
layout(location = 0) in vec2 a_position;
out vec2 v_texcoord;
void main() {
    v_texcoord = vec2(dot(u_bitmapRow0.xyz, vec3(a_position, 1.0)), dot(u_bitmapRow1.xyz, vec3(a_position, 1.0)));
    gl_Position = u_transform * vec4(a_position, 0.0, 1.0);
    gl_Position.y *= lorimo_flipY;
}
)";

}  // namespace

void AddFillShaders(GLShaderLibrary& library) {
    library.Add("image_tiled_vert_main", ShaderStage::Vertex, kImageTiled);
    library.Add("bitmap_fill_tiled_vert_main", ShaderStage::Vertex, kBitmapFillTiled);
    library.Add("bitmap_fill_vert_main", ShaderStage::Vertex, kBitmapFill);
}

}  // namespace lorimo::render
