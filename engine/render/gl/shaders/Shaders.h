#pragma once
// The GLSL of the built-in pipelines, one family a file. Each adds its programs to a library under
// their entry-point names (GLShaderLibrary.h states the conventions every program follows).
//
// Blocks shared by the families:
// - textured vertex programs read VertexUniforms { mat4 transform; vec4 texColumn0; vec4
//   texColumn1; vec4 texTranslation } (112 bytes); a texture coordinate is
//   (dot(a, texColumn0.xy), dot(a, texColumn1.xy)) + texTranslation.xy;
// - colour-transformed fragment programs read FragmentUniforms { vec4 multiply; vec4 add } first;
//   textures hold premultiplied colour and the transform applies to the unpremultiplied colour.

namespace lorimo::render {

class GLShaderLibrary;

void AddMeshShaders(GLShaderLibrary& library);
void AddTextureShaders(GLShaderLibrary& library);
void AddGradientShaders(GLShaderLibrary& library);
void AddFillShaders(GLShaderLibrary& library);
void AddStrokeShaders(GLShaderLibrary& library);
void AddBlurShaders(GLShaderLibrary& library);

}  // namespace lorimo::render
