#include "engine/platform/linux/gl/GLCopyShaders.h"

namespace lorimo::platform::glsl {

// Vertex i of the strip sits at corner (i & 1, i >> 1) of the unit square; texture coordinate
// (0, 0) lands on the destination's row 0, which is the top row of every texture.
const char* const kCopyVertex = R"(#version 330 core
uniform vec4 uRow0;
uniform vec4 uRow1;
out vec2 vTexCoord;
void main() {
    vec2 corner = vec2(float(gl_VertexID & 1), float((gl_VertexID >> 1) & 1));
    vec3 p = vec3(corner, 1.0);
    vTexCoord = vec2(dot(uRow0.xyz, p), dot(uRow1.xyz, p));
    gl_Position = vec4(corner * 2.0 - 1.0, 0.0, 1.0);
}
)";

const char* const kCopyRGBFragment = R"(#version 330 core
uniform sampler2D uTexture0;
in vec2 vTexCoord;
out vec4 fragColor;
void main() { fragColor = texture(uTexture0, vTexCoord); }
)";

const char* const kCopyAlphaToR8Fragment = R"(#version 330 core
uniform sampler2D uTexture0;
in vec2 vTexCoord;
out vec4 fragColor;
void main() { fragColor = vec4(texture(uTexture0, vTexCoord).a, 0.0, 0.0, 1.0); }
)";

// uOffsets is subtracted from (Y, Cb, Cr); the rows of uMatrix weigh the result into R, G, B.
#define LORIMO_YCBCR_COMMON                                  \
    "uniform vec4 uOffsets;\n"                               \
    "uniform vec4 uMatrix[3];\n"                             \
    "in vec2 vTexCoord;\n"                                   \
    "out vec4 fragColor;\n"                                  \
    "vec4 toRGB(vec3 ycc) {\n"                               \
    "    vec3 v = ycc - uOffsets.xyz;\n"                     \
    "    vec3 rgb = vec3(dot(uMatrix[0].xyz, v), dot(uMatrix[1].xyz, v), dot(uMatrix[2].xyz, v));\n" \
    "    return vec4(clamp(rgb, 0.0, 1.0), 1.0);\n"          \
    "}\n"

const char* const kCopy420PlanarFragment =
    "#version 330 core\n"
    "uniform sampler2D uTexture0;\n"
    "uniform sampler2D uTexture1;\n"
    "uniform sampler2D uTexture2;\n" LORIMO_YCBCR_COMMON
    "void main() {\n"
    "    fragColor = toRGB(vec3(texture(uTexture0, vTexCoord).r, texture(uTexture1, vTexCoord).r,\n"
    "                           texture(uTexture2, vTexCoord).r));\n"
    "}\n";

const char* const kCopy420BiplanarFragment =
    "#version 330 core\n"
    "uniform sampler2D uTexture0;\n"
    "uniform sampler2D uTexture1;\n" LORIMO_YCBCR_COMMON
    "void main() {\n"
    "    fragColor = toRGB(vec3(texture(uTexture0, vTexCoord).r, texture(uTexture1, vTexCoord).rg));\n"
    "}\n";

// Packed 4:2:2 arrives as a half-width RGBA8 texture, one texel per pixel pair: UYVY bytes give
// (Cb, Y0, Cr, Y1), YUYV bytes (Y0, Cb, Y1, Cr). The pixel's own luma is picked by the parity of
// its column in the full-width picture.
const char* const kCopy422PackedFragment =
    "#version 330 core\n"
    "uniform sampler2D uTexture0;\n"
    "uniform int uPackedOrder;\n" LORIMO_YCBCR_COMMON
    "void main() {\n"
    "    ivec2 size = textureSize(uTexture0, 0);\n"
    "    int column = clamp(int(floor(vTexCoord.x * float(size.x * 2))), 0, size.x * 2 - 1);\n"
    "    int row = clamp(int(floor(vTexCoord.y * float(size.y))), 0, size.y - 1);\n"
    "    vec4 e = texelFetch(uTexture0, ivec2(column / 2, row), 0);\n"
    "    bool second = (column & 1) == 1;\n"
    "    vec3 ycc = uPackedOrder == 0 ? vec3(second ? e.a : e.g, e.r, e.b)\n"
    "                                 : vec3(second ? e.b : e.r, e.g, e.a);\n"
    "    fragColor = toRGB(ycc);\n"
    "}\n";

#undef LORIMO_YCBCR_COMMON

}  // namespace lorimo::platform::glsl
