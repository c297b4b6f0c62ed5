#pragma once
// The renderer's fixed set of render pipelines, addressed by id, and the vertex types they read.
// The render system builds the whole table when graphics start or resume and releases it when
// they are suspended or shut down; drawing code looks pipelines up by id.

#include <array>
#include <cstdint>
#include <memory>

#include "engine/render/backend/RenderBackend.h"

namespace lorimo::render {

enum PipelineId : int32_t {
    kPipelineTexture2D = 0,
    kPipelineTexture2DAlpha = 1,
    kPipelineTexture2DEffects = 2,
    kPipelineTexture2DColor = 3,
    kPipelineTexture2DBoxFilter = 4,
    kPipelineSimpleLinearGradient = 5,
    kPipelineSimpleRadialGradient = 6,
    kPipelineComplexGradient = 7,
    kPipelineTiledImage = 8,
    kPipelineTiledImageEffects = 9,
    kPipelineTiledBitmapFill = 10,
    kPipelineBitmapFill = 11,
    kPipelineAlphaCutout = 12,
    kPipelineAlphaMask = 13,
    kPipelineSolidFill = 14,
    kPipelineFullscreenTexture = 15,
    kPipelineNonScalingStroke = 16,
    kPipelineNonScalingStrokeDashed = 17,
    kPipelineColoredMesh = 18,
    kPipelineVIGFrameCompositing = 19,
    kPipelineBlur = 20,
    kPipelineRoundRectImage = 21,
    kPipelinePalettedImage = 22,
    kPipelineSpriteAA = 23,
    kPipelineSpriteAAInterp = 24,
    kPipelineSegmentedForeground = 25,
    kPipelineChromaKeyImage = 26,
    kPipelineHorizontalMaskedBlur = 27,
    kPipelineVerticalMaskedBlur = 28,
    kPipelineGaussianBlur6 = 29,
    kPipelineDoubleStrokeRoundRect = 30,
};
inline constexpr int kPipelineCount = 31;
inline constexpr int kVertexTypeCount = 8;

struct PipelineTableEntry {
    const char* label;
    int32_t vertexProgram;
    int32_t fragmentProgram;
    int32_t vertexType;
};
const PipelineTableEntry& GetPipelineTableEntry(int32_t id);

// The attributes of a vertex type in order, packed without padding; an unknown type has none
// (logged). Answers the attribute count.
int32_t GetVertexAttribs(int32_t vertexType, VertexAttributeDescriptor (&attributes)[kMaxVertexAttributes]);
// Bytes of one vertex of the type (0 for an unknown type).
int32_t GetVertexStride(int32_t vertexType);

// The descriptor the backend receives for a pipeline id.
RenderPipelineDescriptor MakePipelineDescriptor(int32_t id);

using PipelineTable = std::array<std::unique_ptr<RenderPipelineState>, kPipelineCount>;

// Builds ids 0..30 in order on `backend`; at the first that fails (logged with its label) the
// remaining ids keep what they held and the answer is false.
bool CreateRenderPipelines(PipelineTable& table, RenderBackend& backend);
// Null for an id outside the table or whose pipeline was not built.
RenderPipelineState* GetRenderPipeline(const PipelineTable& table, int32_t id);
void ReleaseRenderPipelines(PipelineTable& table);

}  // namespace lorimo::render
