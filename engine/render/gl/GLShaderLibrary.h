#pragma once
// The GLSL 330 programs of the OpenGL backend, stored under the entry-point names that pipelines
// ask for ("mesh2d_texture_vert_main", "constant_color_frag_main", "clear_vs", ...).
//
// Conventions every program follows:
// - vertex attributes take locations in the order of the pipeline's attribute list;
// - vertex uniforms are the std140 block "VertexUniforms" (binding 0), fragment uniforms the
//   block "FragmentUniforms" (binding 1); samplers "u_texture0" ... "u_texture3" read units 0-3;
// - vertex programs multiply their clip-space y by the uniform "lorimo_flipY", which the backend
//   sets to -1 when it draws into a texture, so that row 0 of every texture is the top row.

#include <map>
#include <string>

namespace lorimo::render {

enum class ShaderStage { Vertex, Fragment };

struct GLShaderSource {
    ShaderStage stage;
    std::string text;
};

class GLShaderLibrary {
public:
    void Add(const std::string& name, ShaderStage stage, std::string text) { sources_[name] = {stage, std::move(text)}; }
    // Null when there is no program of that name and stage.
    const GLShaderSource* Find(const std::string& name, ShaderStage stage) const;
    const std::map<std::string, GLShaderSource>& GetSources() const { return sources_; }

private:
    std::map<std::string, GLShaderSource> sources_;
};

// Every built-in program and the clear programs; created on first use.
const GLShaderLibrary& GetDefaultShaderLibrary();

}  // namespace lorimo::render
