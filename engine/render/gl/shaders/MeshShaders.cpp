// Vertex programs of plain, textured, coloured and offset meshes, and the constant and vertex
// colour fragment programs.

#include "engine/render/gl/GLShaderLibrary.h"
#include "engine/render/gl/shaders/Shaders.h"

namespace lorimo::render {
namespace {

constexpr const char* kMesh2D = R"(#version 330 core
layout(std140) uniform VertexUniforms {
    mat4 u_transform;
};
uniform float lorimo_flipY;
layout(location = 0) in vec2 a_position;
void main() {
    gl_Position = u_transform * vec4(a_position, 0.0, 1.0);
    gl_Position.y *= lorimo_flipY;
}
)";

constexpr const char* kMesh2DTexture = R"(#version 330 core
layout(std140) uniform VertexUniforms {
    mat4 u_transform;
    vec4 u_texColumn0;
    vec4 u_texColumn1;
    vec4 u_texTranslation;
};
uniform float lorimo_flipY;
layout(location = 0) in vec2 a_position;
layout(location = 1) in vec2 a_texcoord;
out vec2 v_texcoord;
void main() {
    v_texcoord = vec2(dot(a_texcoord, u_texColumn0.xy), dot(a_texcoord, u_texColumn1.xy)) + u_texTranslation.xy;
    gl_Position = u_transform * vec4(a_position, 0.0, 1.0);
    gl_Position.y *= lorimo_flipY;
}
)";

// UI and glyph vertices: position, texture coordinate and a colour, taken as they come.
constexpr const char* kMesh2DTextureColor = R"(#version 330 core
layout(std140) uniform VertexUniforms {
    mat4 u_transform;
};
uniform float lorimo_flipY;
layout(location = 0) in vec2 a_position;
layout(location = 1) in vec2 a_texcoord;
layout(location = 2) in vec4 a_color;
out vec2 v_texcoord;
out vec4 v_color;
void main() {
    v_texcoord = a_texcoord;
    v_color = a_color;
    gl_Position = u_transform * vec4(a_position, 0.0, 1.0);
    gl_Position.y *= lorimo_flipY;
}
)";

constexpr const char* kMesh2DColor = R"(#version 330 core
layout(std140) uniform VertexUniforms {
    mat4 u_transform;
};
uniform float lorimo_flipY;
layout(location = 0) in vec3 a_position;
layout(location = 1) in vec4 a_color;
out vec4 v_color;
void main() {
    v_color = a_color;
    gl_Position = u_transform * vec4(a_position, 1.0);
    gl_Position.y *= lorimo_flipY;
}
)";

// A quad whose texture coordinate is an offset in pixels from the transformed position (frames
// that keep their stroke width whatever the scale); texOffset.xy is 2 / target size.
constexpr const char* kMesh2DOffset = R"(#version 330 core
layout(std140) uniform VertexUniforms {
    mat4 u_transform;
    vec4 u_pixelSize;
};
uniform float lorimo_flipY;
layout(location = 0) in vec2 a_position;
layout(location = 1) in vec2 a_texcoord;
out vec2 v_local;
void main() {
    v_local = a_position;
    gl_Position = u_transform * vec4(a_position, 0.0, 1.0);
    gl_Position.xy += a_texcoord * u_pixelSize.xy * gl_Position.w;
    gl_Position.y *= lorimo_flipY;
}
)";

// Positions are already in clip space (built-in mesh 1).
constexpr const char* kFullscreenTexture = R"(#version 330 core
uniform float lorimo_flipY;
layout(location = 0) in vec2 a_position;
layout(location = 1) in vec2 a_texcoord;
out vec2 v_texcoord;
void main() {
    v_texcoord = a_texcoord;
    gl_Position = vec4(a_position, 0.0, 1.0);
    gl_Position.y *= lorimo_flipY;
}
)";

constexpr const char* kConstantColor = R"(#version 330 core
layout(std140) uniform FragmentUniforms {
    vec4 u_color;
};
out vec4 fragColor;
void main() {
    fragColor = u_color;
}
)";

// Straight vertex colours, premultiplied here.
constexpr const char* kVertexColor = R"(#version 330 core
layout(std140) uniform FragmentUniforms {
    vec4 u_multiply;
    vec4 u_add;
};
in vec4 v_color;
out vec4 fragColor;
void main() {
    vec4 c = clamp(v_color * u_multiply + u_add, 0.0, 1.0);
    fragColor = vec4(c.rgb * c.a, c.a);
}
)";

}  // namespace

void AddMeshShaders(GLShaderLibrary& library) {
    library.Add("mesh2d_vert_main", ShaderStage::Vertex, kMesh2D);
    library.Add("mesh2d_texture_vert_main", ShaderStage::Vertex, kMesh2DTexture);
    library.Add("mesh2d_texture_color_vert_main", ShaderStage::Vertex, kMesh2DTextureColor);
    library.Add("mesh2d_color_vert_main", ShaderStage::Vertex, kMesh2DColor);
    library.Add("mesh2d_offset_vert_main", ShaderStage::Vertex, kMesh2DOffset);
    library.Add("fullscreen_tex_vert_main", ShaderStage::Vertex, kFullscreenTexture);
    library.Add("constant_color_frag_main", ShaderStage::Fragment, kConstantColor);
    library.Add("vertex_color_frag_main", ShaderStage::Fragment, kVertexColor);
}

}  // namespace lorimo::render
