// Gradient fills: the vertex programs pass the position in the gradient's own space, the fragment
// programs turn it into a ratio along the gradient and look the colour up among the stops.

#include "engine/render/gl/GLShaderLibrary.h"
#include "engine/render/gl/shaders/Shaders.h"

namespace lorimo::render {
namespace {

// u_mapping maps a vertex position into the space of the gradient's points.
constexpr const char* kGradientLinearVertex = R"(#version 330 core
layout(std140) uniform VertexUniforms {
    mat4 u_transform;
    mat4 u_mapping;
};
uniform float lorimo_flipY;
layout(location = 0) in vec2 a_position;
out vec2 v_gradient;
void main() {
    v_gradient = (u_mapping * vec4(a_position, 0.0, 1.0)).xy;
    gl_Position = u_transform * vec4(a_position, 0.0, 1.0);
    gl_Position.y *= lorimo_flipY;
}
)";

constexpr const char* kGradientVertex = R"(#version 330 core
layout(std140) uniform VertexUniforms {
    mat4 u_transform;
    vec4 u_mappingColumn0;
    vec4 u_mappingColumn1;
    vec4 u_mappingTranslation;
};
uniform float lorimo_flipY;
layout(location = 0) in vec2 a_position;
out vec2 v_gradient;
void main() {
    v_gradient = a_position.x * u_mappingColumn0.xy + a_position.y * u_mappingColumn1.xy + u_mappingTranslation.xy;
    gl_Position = u_transform * vec4(a_position, 0.0, 1.0);
    gl_Position.y *= lorimo_flipY;
}
)";

// Two stops along the line from the start to the end point.
constexpr const char* kSimpleLinear = R"(#version 330 core
layout(std140) uniform FragmentUniforms {
    vec4 u_color0;
    vec4 u_color1;
    vec4 u_ratiosPoints;  // ratio 0, ratio 1, unused
    vec4 u_points;        // start x, y, end x, y
};
in vec2 v_gradient;
out vec4 fragColor;
void main() {
    vec2 d = u_points.zw - u_points.xy;
    float t = dot(v_gradient - u_points.xy, d) / max(dot(d, d), 1e-12);
    float span = max(u_ratiosPoints.y - u_ratiosPoints.x, 1e-6);
    vec4 c = mix(u_color0, u_color1, clamp((t - u_ratiosPoints.x) / span, 0.0, 1.0));
    fragColor = vec4(c.rgb * c.a, c.a);
}
)";

// Two stops from the centre (start point) to the radius (distance to the end point), the focal
// point moved along the axis by the focal value (NaN: at the centre).
constexpr const char* kSimpleRadial = R"(#version 330 core
layout(std140) uniform FragmentUniforms {
    vec4 u_color0;
    vec4 u_color1;
    vec4 u_ratios;  // ratio 0, ratio 1, focal value
    vec4 u_points;
};
in vec2 v_gradient;
out vec4 fragColor;
void main() {
    vec2 axis = u_points.zw - u_points.xy;
    float radius = max(length(axis), 1e-6);
    float shift = isnan(u_ratios.z) ? 0.0 : u_ratios.z;
    vec2 focal = u_points.xy + axis * clamp(shift, -0.99, 0.99);
    vec2 p = v_gradient - focal;
    float t = length(p) / radius;
    float span = max(u_ratios.y - u_ratios.x, 1e-6);
    vec4 c = mix(u_color0, u_color1, clamp((t - u_ratios.x) / span, 0.0, 1.0));
    fragColor = vec4(c.rgb * c.a, c.a);
}
)";

// Up to 16 stops; linear (focal -1) or radial, with the two kind flags passed through.
constexpr const char* kComplex = R"(#version 330 core
layout(std140) uniform FragmentUniforms {
    vec4 u_colors[16];
    vec4 u_ratios[4];
    vec4 u_points;
    vec4 u_parameters;  // stop count, focal value, kind 2, kind 1
};
in vec2 v_gradient;
out vec4 fragColor;
float Ratio(int i) { return u_ratios[i / 4][i % 4]; }
void main() {
    vec2 axis = u_points.zw - u_points.xy;
    float t;
    if (u_parameters.y == -1.0) {
        t = dot(v_gradient - u_points.xy, axis) / max(dot(axis, axis), 1e-12);
    } else {
        float shift = isnan(u_parameters.y) ? 0.0 : u_parameters.y;
        vec2 focal = u_points.xy + axis * clamp(shift, -0.99, 0.99);
        t = length(v_gradient - focal) / max(length(axis), 1e-6);
    }
    if (u_parameters.z > 0.5) t = fract(t);
    else if (u_parameters.w > 0.5) t = 1.0 - abs(mod(t, 2.0) - 1.0);
    int count = clamp(int(u_parameters.x), 1, 16);
    vec4 c = u_colors[0];
    for (int i = 1; i < count; ++i) {
        float r0 = Ratio(i - 1), r1 = Ratio(i);
        if (t > r0) c = mix(u_colors[i - 1], u_colors[i], clamp((t - r0) / max(r1 - r0, 1e-6), 0.0, 1.0));
    }
    fragColor = vec4(c.rgb * c.a, c.a);
}
)";

}  // namespace

void AddGradientShaders(GLShaderLibrary& library) {
    library.Add("gradient2d_linear_vert_main", ShaderStage::Vertex, kGradientLinearVertex);
    library.Add("gradient2d_vert_main", ShaderStage::Vertex, kGradientVertex);
    library.Add("gradient_simple_linear_frag_main", ShaderStage::Fragment, kSimpleLinear);
    library.Add("gradient_simple_radial_frag_main", ShaderStage::Fragment, kSimpleRadial);
    library.Add("gradient_complex_frag_main", ShaderStage::Fragment, kComplex);
}

}  // namespace lorimo::render
