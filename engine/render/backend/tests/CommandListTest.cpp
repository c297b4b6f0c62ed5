#include <gtest/gtest.h>

#include <vector>

#include "engine/render/backend/NullRenderBackend.h"
#include "engine/render/backend/RenderCommandList.h"
#include "foundation/testing/LogCapture.h"

namespace lorimo::render {
namespace {

enum class Rec { Pipeline, Indexed, Texture, Arrays, Viewport, Clear, Fill };

void Record(RenderCommandList& list, const std::vector<Rec>& records) {
    for (Rec r : records) {
        switch (r) {
            case Rec::Pipeline: list.SetPipeline(nullptr, PipelineSettings{}); break;
            case Rec::Indexed: list.DrawIndexed(PrimitiveType::Triangles, 0, 0, 6); break;
            case Rec::Texture: list.SetTexture(nullptr); break;
            case Rec::Arrays: list.DrawArrays(PrimitiveType::TriangleStrip, 0, 4); break;
            case Rec::Viewport: list.SetViewport(0, 0, 8, 8); break;
            case Rec::Clear: list.Clear(ClearParams{}); break;
            case Rec::Fill: list.SetFillMode(1); break;
        }
    }
}

TEST(RenderCommandList, RecordsHaveTheirFixedSizes) {
    NullRenderBackend backend;
    RenderCommandList list(backend);
    const int32_t expected[kRenderCommandOpCount] = {24, 24, 16, 24, 16, 24, 48, 16, 16, 24, 24, 8, 24, 16, 16};
    for (int op = 0; op < kRenderCommandOpCount; ++op) EXPECT_EQ(GetRenderCommandSize(uint8_t(op)), expected[op]);
    EXPECT_EQ(GetRenderCommandSize(15), 0);

    list.SetViewport(1, 2, 3, 4);
    list.SetScissor(1, 2, 3, 4);
    list.SetTexture(nullptr);
    list.SetTextureAt(nullptr, 2);
    list.SetSampler(nullptr);
    list.SetSamplerAt(nullptr, 1);
    list.SetPipeline(nullptr, PipelineSettings{});
    list.SetVertexUniforms(0);
    list.SetFragmentUniforms(256);
    list.SetVertexBuffer(nullptr, 0);
    list.SetIndexBuffer(nullptr, 0, IndexType::UInt32);
    list.SetFillMode(1);
    list.Clear(ClearParams{});
    list.DrawArrays(PrimitiveType::Triangles, 0, 3);
    list.DrawIndexed(PrimitiveType::Triangles, 3, 6, 12);
    int32_t total = 0;
    for (int32_t size : expected) total += size;
    EXPECT_EQ(list.GetSize(), total);
    // Every record starts where the previous one ended, opcode first.
    const uint8_t* p = list.Begin();
    for (int op = 0; op < kRenderCommandOpCount; ++op) {
        EXPECT_EQ(*p, op);
        p += expected[op];
    }
    cmd::DrawIndexed last;
    std::memcpy(&last, list.End() - sizeof last, sizeof last);
    EXPECT_EQ(last.baseVertex, 3);
    EXPECT_EQ(last.firstIndex, 6);
    EXPECT_EQ(last.count, 12);
}

TEST(RenderCommandList, SkipDrawsAndTruncateKeepTheFirstDraws) {
    struct Case {
        std::vector<Rec> records;
        int32_t offset, count, expected;
    };
    const std::vector<Case> cases = {
        {{Rec::Pipeline, Rec::Indexed, Rec::Texture, Rec::Arrays, Rec::Indexed}, 0, 2, 48 + 16 + 16 + 16},
        {{Rec::Pipeline, Rec::Indexed, Rec::Texture, Rec::Arrays, Rec::Indexed}, 0, 0, 0},
        {{Rec::Pipeline, Rec::Indexed, Rec::Texture, Rec::Arrays, Rec::Indexed}, 64, 1, 64 + 16 + 16},
        {{Rec::Pipeline, Rec::Indexed, Rec::Texture, Rec::Arrays, Rec::Indexed}, 0, 9, 48 + 16 + 16 + 16 + 16},
        {{Rec::Viewport, Rec::Clear, Rec::Fill}, 0, 1, 24 + 24 + 8},  // no draw: runs to the end
        {{}, 0, 3, 0},
    };
    NullRenderBackend backend;
    for (size_t i = 0; i < cases.size(); ++i) {
        RenderCommandList list(backend);
        Record(list, cases[i].records);
        EXPECT_EQ(list.SkipDraws(cases[i].offset, cases[i].count), cases[i].expected) << "case " << i;
    }

    // The debug limit: keep only the first draw.
    RenderCommandList list(backend);
    Record(list, {Rec::Pipeline, Rec::Indexed, Rec::Texture, Rec::Arrays, Rec::Indexed});
    list.Truncate(list.SkipDraws(0, 1));
    EXPECT_EQ(list.GetSize(), 64);
    EXPECT_EQ(list.SkipDraws(0, 5), 64);
    list.Truncate(1000);
    EXPECT_EQ(list.GetSize(), 64) << "truncating never extends the commands";
    list.Truncate(0);
    EXPECT_TRUE(list.IsEmpty());
}

TEST(NullRenderBackend, DrawResetsOnlyNonEmptyListsAndTheirUniforms) {
    NullRenderBackend backend;
    NullFramebuffer framebuffer({4, 4}, FramebufferDescriptor{});
    RenderCommandList list(backend);
    auto& uniforms = static_cast<UniformBufferCPU&>(list.GetUniformBuffer());

    // Empty: no commands, no clear, but uniform data pushed stays.
    EXPECT_EQ(list.PushUniforms("abcd", 4), 0);
    const uint64_t used = uniforms.GetUsedSize();
    EXPECT_EQ(used, 16u) << "size word plus data, aligned to 8";
    backend.Draw(framebuffer, list);
    EXPECT_EQ(uniforms.GetUsedSize(), used);

    // A clear request alone makes the list non-empty.
    list.RequestClear(ClearParams{{1, 0, 0, 1}, kClearColor, 0});
    EXPECT_FALSE(list.IsEmpty());
    backend.Draw(framebuffer, list);
    EXPECT_TRUE(list.IsEmpty());
    EXPECT_EQ(uniforms.GetUsedSize(), 0u);

    list.DrawArrays(PrimitiveType::Triangles, 0, 3);
    EXPECT_EQ(list.PushUniforms("x", 1), 0);
    EXPECT_EQ(list.PushUniforms("y", 1), 16);
    backend.Draw(framebuffer, list);
    EXPECT_EQ(list.GetSize(), 0);
    EXPECT_EQ(uniforms.GetUsedSize(), 0u);
    EXPECT_EQ(backend.GetFrameStats().drawCalls, 0) << "the null backend changes no statistics";
}

TEST(NullRenderBackend, UniformPushBeyondAPageIsRefusedWithoutWriting) {
    lorimo::test::LogCapture log;
    UniformBufferCPU uniforms;
    std::vector<uint8_t> big(UniformBufferCPU::kPageSize, 7);
    EXPECT_EQ(uniforms.Push(big.data(), int32_t(big.size())), -1);
    EXPECT_TRUE(log.Contains("UniformBufferCPU::Push"));
    // The largest push that fits a page works, and the next push moves to a second page.
    EXPECT_EQ(uniforms.Push(big.data(), 1048560), 0);
    EXPECT_GT(uniforms.Push(big.data(), 16), 0);
}

TEST(NullRenderBackend, AnswersItsFixedValues) {
    NullRenderBackend backend;
    EXPECT_EQ(backend.GetCompletedFrame(), 0);
    backend.BeginFrame(41);
    backend.EndFrame();
    backend.BeginFrame(7);
    backend.EndFrame();
    EXPECT_EQ(backend.GetCompletedFrame(), 2) << "counts EndFrame calls whatever BeginFrame was given";
    EXPECT_EQ(backend.GetBackendType(), 0);
    EXPECT_STREQ(backend.GetName(), "");
    EXPECT_STREQ(backend.GetVersion(), "");
    EXPECT_EQ(backend.GetCapabilities()->maxTextureSize, 4096);
    EXPECT_EQ(backend.GetCapabilities()->multisampling, 1);

    auto texture = backend.CreateTexture(3, 5, 7, nullptr, true);
    EXPECT_EQ(texture->GetFormat(), 0) << "an unknown format behaves as format 0";
    EXPECT_EQ(texture->GetWidth(), 3);
    EXPECT_TRUE(texture->IsMipmapped());
    EXPECT_EQ(texture->GetMemorySize(), 0);
    EXPECT_EQ(texture->GetNativeHandle(), nullptr);

    auto buffer = backend.CreateBuffer(1);
    buffer->Allocate(100, true);
    EXPECT_EQ(buffer->GetKind(), 1);
    EXPECT_EQ(buffer->GetSize(), 100);

    for (int32_t samples : {4, 2, 1, 0}) {
        FramebufferDescriptor d;
        d.sampleCount = samples;
        auto framebuffer = backend.CreateOffscreenFramebuffer({8, 6}, d);
        EXPECT_EQ(framebuffer->IsMultisampled(), samples > 1) << samples;
        EXPECT_EQ(framebuffer->GetSize(), (TSize<int>{8, 6}));
        EXPECT_FALSE(framebuffer->Resize({2, 2}));
        ASSERT_NE(framebuffer->GetColorTexture(), nullptr);
        EXPECT_EQ(framebuffer->GetColorTexture()->GetFormat(), 3);
        uint8_t pixel[4] = {9, 9, 9, 9};
        framebuffer->ReadPixels(0, 0, 1, 1, pixel);
        EXPECT_EQ(pixel[0], 9) << "the destination is left as it was";
    }
}

}  // namespace
}  // namespace lorimo::render
