#include "engine/render/gl/GLShaderLibrary.h"

#include "engine/render/gl/shaders/Shaders.h"

namespace lorimo::render {
namespace {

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
        AddMeshShaders(l);
        AddTextureShaders(l);
        AddGradientShaders(l);
        AddFillShaders(l);
        AddStrokeShaders(l);
        AddBlurShaders(l);
        l.Add("clear_vs", ShaderStage::Vertex, kClearVertex);
        l.Add("clear_fs", ShaderStage::Fragment, kClearFragment);
        return l;
    }();
    return library;
}

}  // namespace lorimo::render
