#include "engine/render/gl/GLShaderLibrary.h"

namespace lorimo::render {
namespace {

constexpr const char* kMesh2DVertex = R"(#version 330 core
layout(std140) uniform VertexUniforms {
    mat4 u_mvp;
};
uniform float lorimo_flipY;
layout(location = 0) in vec2 a_position;
void main() {
    gl_Position = u_mvp * vec4(a_position, 0.0, 1.0);
    gl_Position.y *= lorimo_flipY;
}
)";

constexpr const char* kMesh2DTextureVertex = R"(#version 330 core
layout(std140) uniform VertexUniforms {
    mat4 u_mvp;
};
uniform float lorimo_flipY;
layout(location = 0) in vec2 a_position;
layout(location = 1) in vec2 a_texcoord;
out vec2 v_texcoord;
void main() {
    v_texcoord = a_texcoord;
    gl_Position = u_mvp * vec4(a_position, 0.0, 1.0);
    gl_Position.y *= lorimo_flipY;
}
)";

constexpr const char* kTextureFragment = R"(#version 330 core
uniform sampler2D u_texture0;
in vec2 v_texcoord;
out vec4 fragColor;
void main() {
    fragColor = texture(u_texture0, v_texcoord);
}
)";

constexpr const char* kConstantColorFragment = R"(#version 330 core
layout(std140) uniform FragmentUniforms {
    vec4 u_color;
};
out vec4 fragColor;
void main() {
    fragColor = u_color;
}
)";

// A quad over the whole target from the vertex number alone (triangle strip of four).
constexpr const char* kClearVertex = R"(#version 330 core
uniform float lorimo_flipY;
void main() {
    vec2 corner = vec2(float(gl_VertexID & 1), float((gl_VertexID >> 1) & 1));
    gl_Position = vec4(corner * 2.0 - 1.0, 0.0, 1.0);
    gl_Position.y *= lorimo_flipY;
}
)";

constexpr const char* kClearFragment = R"(#version 330 core
uniform vec4 u_clearColor;
out vec4 fragColor;
void main() {
    fragColor = u_clearColor;
}
)";

}  // namespace

const GLShaderSource* GLShaderLibrary::Find(const std::string& name, ShaderStage stage) const {
    auto found = sources_.find(name);
    if (found == sources_.end() || found->second.stage != stage) return nullptr;
    return &found->second;
}

const GLShaderLibrary& GetDefaultShaderLibrary() {
    static const GLShaderLibrary library = [] {
        GLShaderLibrary l;
        l.Add("mesh2d_vert_main", ShaderStage::Vertex, kMesh2DVertex);
        l.Add("mesh2d_texture_vert_main", ShaderStage::Vertex, kMesh2DTextureVertex);
        l.Add("clear_vs", ShaderStage::Vertex, kClearVertex);
        l.Add("texture_frag_main", ShaderStage::Fragment, kTextureFragment);
        l.Add("constant_color_frag_main", ShaderStage::Fragment, kConstantColorFragment);
        l.Add("clear_fs", ShaderStage::Fragment, kClearFragment);
        return l;
    }();
    return library;
}

}  // namespace lorimo::render
