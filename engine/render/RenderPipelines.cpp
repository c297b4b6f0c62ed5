#include "engine/render/RenderPipelines.h"

#include "foundation/Log.h"

namespace lorimo::render {
namespace {

constexpr PipelineTableEntry kPipelines[kPipelineCount] = {
    {"Texture2D", 0, 1, 3},
    {"Texture2DAlpha", 0, 3, 3},
    {"Texture2D effects", 0, 2, 3},
    {"Texture2D color", 1, 4, 4},
    {"Texture2D box filter", 0, 5, 3},
    {"Simple linear gradient", 2, 6, 0},
    {"Simple radial gradient", 3, 7, 0},
    {"Complex gradient", 3, 8, 0},
    {"Tiled image", 4, 1, 2},
    {"Tiled image effects", 4, 2, 2},
    {"Tiled bitmap fill", 5, 1, 2},
    {"Bitmap fill", 6, 1, 0},
    {"Alpha cutout", 1, 9, 4},
    {"Alpha mask", 1, 10, 4},
    {"Solid fill", 7, 11, 0},
    {"Fullscreen texture", 8, 0, 3},
    {"Non-scaling stroke", 9, 11, 5},
    {"Non-scaling stroke dashed line", 9, 12, 5},
    {"Colored mesh", 10, 13, 1},
    {"VIG frame compositing", 11, 14, 3},
    {"Blur", 0, 15, 3},
    {"Roundrect image", 0, 16, 3},
    {"Paletted image", 8, 17, 3},
    {"Sprite AA", 12, 18, 6},
    {"Sprite AA Interp", 13, 19, 6},
    {"Segmented foreground", 0, 20, 3},
    {"Chroma-key image", 0, 21, 3},
    {"HorizontalMaskedBlur", 8, 22, 3},
    {"VerticalMaskedBlur", 8, 23, 3},
    {"Gaussian blur (radius=6)", 8, 24, 3},
    {"Double-stroke roundrect", 14, 25, 3},
};

struct Attribute {
    int32_t format;
    const char* name;
};

constexpr Attribute kFloat2Position{1, "a_position"};
constexpr Attribute kFloat3Position{2, "a_position"};
constexpr Attribute kTexcoord{1, "a_texcoord"};
constexpr Attribute kColor{3, "a_color"};

struct VertexType {
    int32_t count;
    Attribute attributes[4];
};

constexpr VertexType kVertexTypes[kVertexTypeCount] = {
    {1, {kFloat2Position}},
    {2, {kFloat3Position, kColor}},
    {2, {kFloat3Position, {0, "a_instance"}}},
    {2, {kFloat2Position, kTexcoord}},
    {3, {kFloat2Position, kTexcoord, kColor}},
    {4, {kFloat2Position, {1, "a_tangent1"}, {1, "a_tangent2"}, {0, "a_stroke_length"}}},
    {3, {kFloat2Position, {0, "a_offset"}, {0, "a_index"}}},
    {2, {kFloat3Position, {0, "a_offset"}}},
};

constexpr PipelineTableEntry kNoPipeline{"", 0, 0, -1};

}  // namespace

const PipelineTableEntry& GetPipelineTableEntry(int32_t id) {
    return id >= 0 && id < kPipelineCount ? kPipelines[id] : kNoPipeline;
}

int32_t GetVertexAttribs(int32_t vertexType, VertexAttributeDescriptor (&attributes)[kMaxVertexAttributes]) {
    if (vertexType < 0 || vertexType >= kVertexTypeCount) {
        LogMessage(LOG_ERROR, kLogChannel, "GetVertexAttribs: Unimplemented vertex type");
        return 0;
    }
    const VertexType& type = kVertexTypes[vertexType];
    for (int32_t i = 0; i < type.count; ++i) {
        attributes[i].format = type.attributes[i].format;
        attributes[i].name = type.attributes[i].name;
    }
    return type.count;
}

int32_t GetVertexStride(int32_t vertexType) {
    if (vertexType < 0 || vertexType >= kVertexTypeCount) return 0;
    int32_t stride = 0;
    for (int32_t i = 0; i < kVertexTypes[vertexType].count; ++i)
        stride += VertexAttributeSize(kVertexTypes[vertexType].attributes[i].format);
    return stride;
}

RenderPipelineDescriptor MakePipelineDescriptor(int32_t id) {
    const PipelineTableEntry& entry = GetPipelineTableEntry(id);
    RenderPipelineDescriptor descriptor;
    descriptor.name = entry.label;
    descriptor.vertexProgram = entry.vertexProgram;
    descriptor.fragmentProgram = entry.fragmentProgram;
    descriptor.attributeCount = GetVertexAttribs(entry.vertexType, descriptor.attributes);
    return descriptor;
}

bool CreateRenderPipelines(PipelineTable& table, RenderBackend& backend) {
    for (int32_t id = 0; id < kPipelineCount; ++id) {
        table[size_t(id)] = backend.CreateRenderPipelineState(MakePipelineDescriptor(id));
        if (!table[size_t(id)]) {
            LogFormat(LOG_ERROR, "Error creating render pipeline: %s ", kPipelines[id].label);
            return false;
        }
    }
    return true;
}

RenderPipelineState* GetRenderPipeline(const PipelineTable& table, int32_t id) {
    return id >= 0 && id < kPipelineCount ? table[size_t(id)].get() : nullptr;
}

void ReleaseRenderPipelines(PipelineTable& table) {
    for (auto& pipeline : table) pipeline.reset();
}

}  // namespace lorimo::render
