// Blurs: the box pass of the separable blur between two contexts, the radius-6 Gaussian and the
// masked 8-tap blurs of the blur target pair.

#include "engine/render/gl/GLShaderLibrary.h"
#include <string>

#include "engine/render/gl/shaders/Shaders.h"

namespace lorimo::render {
namespace {

// The average of `boxWidth` texels centred on the pixel, stepping by `offset` (one texel across
// or down): symmetric, and its weights sum to one.
constexpr const char* kTextureBlur = R"(#version 330 core
layout(std140) uniform FragmentUniforms {
    vec2 u_offset;
    float u_boxWidth;
};
uniform sampler2D u_texture0;
in vec2 v_texcoord;
out vec4 fragColor;
void main() {
    int reach = (max(int(u_boxWidth + 0.5), 1) - 1) / 2;
    vec4 sum = vec4(0.0);
    for (int i = -reach; i <= reach; ++i) sum += texture(u_texture0, v_texcoord + float(i) * u_offset);
    fragColor = sum / float(2 * reach + 1);
}
)";

// Thirteen taps of a Gaussian of standard deviation 3, normalised.
constexpr const char* kGaussianBlur6 = R"(#version 330 core
layout(std140) uniform FragmentUniforms {
    vec2 u_step;
};
uniform sampler2D u_texture0;
in vec2 v_texcoord;
out vec4 fragColor;
void main() {
    vec4 sum = vec4(0.0);
    float total = 0.0;
    for (int i = -6; i <= 6; ++i) {
        float w = exp(-float(i * i) / 18.0);
        sum += texture(u_texture0, v_texcoord + float(i) * u_step) * w;
        total += w;
    }
    fragColor = sum / total;
}
)";

// Eight texels either side, weighted by the mask (texture 1, red) so that the background does not
// bleed into what the mask keeps; the horizontal pass steps by (step.x, 0), the vertical by
// (0, step.y).
constexpr const char* kMaskedBlurHead = R"(#version 330 core
layout(std140) uniform FragmentUniforms {
    vec2 u_step;
};
uniform sampler2D u_texture0;
uniform sampler2D u_texture1;
in vec2 v_texcoord;
out vec4 fragColor;
vec4 MaskedBlur(vec2 direction) {
    vec4 sum = vec4(0.0);
    float total = 0.0;
    for (int i = -8; i <= 8; ++i) {
        vec2 uv = v_texcoord + float(i) * direction;
        float w = exp(-float(i * i) / 32.0) * (1.0 - texture(u_texture1, uv).r);
        sum += texture(u_texture0, uv) * w;
        total += w;
    }
    return total > 0.0 ? sum / total : texture(u_texture0, v_texcoord);
}
)";

}  // namespace

void AddBlurShaders(GLShaderLibrary& library) {
    library.Add("texture_blur_frag_main", ShaderStage::Fragment, kTextureBlur);
    library.Add("gaussian_blur6_frag_main", ShaderStage::Fragment, kGaussianBlur6);
    library.Add("horizontal_masked_rgba_blur8_frag_main", ShaderStage::Fragment,
                std::string(kMaskedBlurHead) + "void main() { fragColor = MaskedBlur(vec2(u_step.x, 0.0)); }\n");
    library.Add("vertical_masked_rgba_blur8_frag_main", ShaderStage::Fragment,
                std::string(kMaskedBlurHead) + "void main() { fragColor = MaskedBlur(vec2(0.0, u_step.y)); }\n");
}

}  // namespace lorimo::render
