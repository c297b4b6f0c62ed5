#include <gtest/gtest.h>

#include <string>

#include "engine/render/RenderPipelines.h"
#include "engine/render/testing/RecordingBackend.h"
#include "foundation/testing/LogCapture.h"

namespace lorimo::render {
namespace {

TEST(RenderPipelines, TableEntriesCarryTheirLabelsProgramsAndVertexLayouts) {
    struct Case {
        int32_t id;
        const char* label;
        const char* vertex;
        const char* fragment;
        int32_t stride;
        int32_t attributes;
    };
    const Case cases[] = {
        {kPipelineTexture2D, "Texture2D", "mesh2d_texture_vert_main", "texture_cxform_frag_main", 16, 2},
        {kPipelineTexture2DColor, "Texture2D color", "mesh2d_texture_color_vert_main", "texture_color_frag_main", 20, 3},
        {kPipelineTiledImage, "Tiled image", "image_tiled_vert_main", "texture_cxform_frag_main", 16, 2},
        {kPipelineSolidFill, "Solid fill", "mesh2d_vert_main", "constant_color_frag_main", 8, 1},
        {kPipelineNonScalingStrokeDashed, "Non-scaling stroke dashed line", "non_scaling_stroke_vert_main",
         "dashed_line_frag_main", 28, 4},
        {kPipelineColoredMesh, "Colored mesh", "mesh2d_color_vert_main", "vertex_color_frag_main", 16, 2},
        {kPipelineBlur, "Blur", "mesh2d_texture_vert_main", "texture_blur_frag_main", 16, 2},
        {kPipelineSpriteAA, "Sprite AA", "sprite_aa_vert_main", "sprite_aa_frag_main", 16, 3},
        {kPipelineGaussianBlur6, "Gaussian blur (radius=6)", "fullscreen_tex_vert_main", "gaussian_blur6_frag_main",
         16, 2},
        {kPipelineDoubleStrokeRoundRect, "Double-stroke roundrect", "mesh2d_offset_vert_main",
         "double_stroke_round_rect_frag_main", 16, 2},
    };
    for (const Case& c : cases) {
        const RenderPipelineDescriptor d = MakePipelineDescriptor(c.id);
        EXPECT_STREQ(d.name, c.label);
        EXPECT_STREQ(GetVertexProgramName(d.vertexProgram), c.vertex) << c.label;
        EXPECT_STREQ(GetFragmentProgramName(d.fragmentProgram), c.fragment) << c.label;
        EXPECT_EQ(d.attributeCount, c.attributes) << c.label;
        int32_t stride = 0;
        for (int32_t i = 0; i < d.attributeCount; ++i) stride += VertexAttributeSize(d.attributes[i].format);
        EXPECT_EQ(stride, c.stride) << c.label;
        EXPECT_EQ(GetVertexStride(GetPipelineTableEntry(c.id).vertexType), c.stride) << c.label;
    }
    VertexAttributeDescriptor attributes[kMaxVertexAttributes];
    EXPECT_EQ(GetVertexAttribs(6, attributes), 3);
    EXPECT_STREQ(attributes[2].name, "a_index");
    EXPECT_EQ(GetVertexStride(7), 16) << "defined, used by no built-in pipeline";

    lorimo::test::LogCapture log;
    EXPECT_EQ(GetVertexAttribs(8, attributes), 0);
    EXPECT_TRUE(log.Contains("ERROR GetVertexAttribs: Unimplemented vertex type"));
}

TEST(RenderPipelines, AFailureStopsTheBuildAndLeavesLaterIdsAsTheyWere) {
    test::RecordingBackend backend;
    PipelineTable table;
    ASSERT_TRUE(CreateRenderPipelines(table, backend));
    RenderPipelineState* before = GetRenderPipeline(table, 6);
    backend.failPipeline = "Simple linear gradient";  // id 5
    lorimo::test::LogCapture log;
    EXPECT_FALSE(CreateRenderPipelines(table, backend));
    EXPECT_TRUE(log.Contains("ERROR Error creating render pipeline: Simple linear gradient "));
    for (int32_t id = 0; id < 5; ++id) EXPECT_NE(GetRenderPipeline(table, id), nullptr) << id;
    EXPECT_EQ(GetRenderPipeline(table, 5), nullptr);
    EXPECT_EQ(GetRenderPipeline(table, 6), before) << "not rebuilt";

    ReleaseRenderPipelines(table);
    for (int32_t id = 0; id < kPipelineCount; ++id) EXPECT_EQ(GetRenderPipeline(table, id), nullptr);
    EXPECT_EQ(GetRenderPipeline(table, -1), nullptr);
    EXPECT_EQ(GetRenderPipeline(table, kPipelineCount), nullptr);
}

}  // namespace
}  // namespace lorimo::render
