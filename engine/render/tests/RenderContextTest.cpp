#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "engine/render/BlurTargetPair.h"
#include "engine/render/LineDashPattern.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/images/RenderImage.h"
#include "engine/render/testing/RecordingBackend.h"
#include "foundation/testing/LogCapture.h"

namespace lorimo::render {
namespace {

using test::Ops;
using test::RecordingBackend;
using test::RecordingFramebuffer;
using test::Records;
using Op = RenderCommandOp;

class RenderContextTest : public ::testing::Test {
protected:
    void SetUp() override {
        system.SetBackendFactory([this]() -> std::unique_ptr<RenderBackend> {
            auto made = std::make_unique<RecordingBackend>();
            made->failPipeline = failPipeline;
            backend = made.get();
            return made;
        });
        ASSERT_TRUE(system.Init(nullptr));
        system.BeginFrame();
        context = static_cast<RenderContext*>(system.CreateRenderContext({40, 20}, RenderContextSettings{}));
        ASSERT_NE(context, nullptr);
    }
    void TearDown() override {
        if (system.IsInitialized()) system.Shutdown();
    }

    // What the context recorded, as the backend receives it.
    std::vector<uint8_t> Submitted(IRenderContext& c) {
        const size_t before = backend->draws.size();
        c.Submit();
        return backend->draws.size() > before ? backend->draws.back().commands : std::vector<uint8_t>{};
    }

    // An image with a texture and one without.
    Image* TexturedImage() {
        Image* image = system.GetRenderImageCache()->CreateImage("img", false, false);
        image->CreateTexture(4, 4, kTextureFormatRGBA8);
        return image;
    }

    std::string failPipeline;
    RenderSystem system;
    RecordingBackend* backend = nullptr;
    RenderContext* context = nullptr;
};

TEST_F(RenderContextTest, SampleCountsFollowSettingsModeAndOverride) {
    struct Case {
        bool antialiased;
        int32_t mode;
        int32_t override;
        int32_t samples;
    };
    const Case cases[] = {{false, 2, 0, 1}, {false, 0, 0, 1}, {true, 2, 0, 4}, {true, 1, 0, 4},
                          {true, 0, 0, 1},  {false, 2, 8, 8}, {true, 0, 8, 8}};
    for (const Case& c : cases) {
        RenderContextSettings settings;
        settings.flags[2] = c.antialiased;
        auto* ctx = static_cast<RenderContext*>(system.CreateRenderContext({8, 8}, settings));
        ASSERT_NE(ctx, nullptr);
        ctx->SetAntialiasingMode(c.mode);
        if (c.override) ctx->SetSampleCountOverride(c.override);
        EXPECT_EQ(ctx->GetSampleCount(), c.samples) << c.antialiased << " " << c.mode << " " << c.override;
        EXPECT_EQ(ctx->GetFramebuffer()->IsMultisampled(), c.samples > 1);
        system.DestroyRenderContext(ctx);
    }
    const RenderContextSettings canvas = MakeRenderContextSettings("Presented canvas", 1);
    EXPECT_TRUE(IsAntialiased(canvas) && HasStencilBuffer(canvas) && !HasDepthBuffer(canvas));
    const RenderContextSettings depth = MakeRenderContextSettings("d", 2);
    EXPECT_TRUE(!IsAntialiased(depth) && HasStencilBuffer(depth) && HasDepthBuffer(depth));
}

TEST_F(RenderContextTest, ResizeMakesANewFramebufferOrOnlyStoresTheSize) {
    const int createdBefore = backend->framebuffersCreated;
    context->Clear();
    context->Resize(TSize<int>{30, 10});
    EXPECT_EQ(backend->framebuffersCreated, createdBefore + 1);
    EXPECT_EQ(context->GetFramebuffer()->GetSize(), (TSize<int>{30, 10}));
    EXPECT_TRUE(Submitted(*context).empty()) << "recorded commands are dropped";

    RenderContext bare(system);
    bare.Resize(TSize<int>{5, 6});
    EXPECT_EQ(bare.GetSize(), (TSize<int>{5, 6}));
    EXPECT_EQ(bare.GetFramebuffer(), nullptr);
}

TEST_F(RenderContextTest, FillsReplaceAndImagesBlend) {
    context->FillRect(Color(1, 0, 0, 0.5f), 1, 2, 3, 4);
    Image* image = TexturedImage();
    context->DrawImage(*image, Cxform{}, Box2f(0, 0, 1, 1), 0, 0, 0, 10, 10);
    const auto commands = Submitted(*context);
    const auto pipelines = Records<cmd::Pipeline>(commands, Op::SetPipeline);
    ASSERT_EQ(pipelines.size(), 2u);
    EXPECT_EQ(pipelines[0].pipeline, system.GetRenderPipeline(kPipelineSolidFill));
    EXPECT_EQ(pipelines[0].settings.blendingEnabled, 0);
    EXPECT_EQ(pipelines[1].pipeline, system.GetRenderPipeline(kPipelineTexture2D));
    EXPECT_EQ(pipelines[1].settings.blendingEnabled, 1);
    EXPECT_EQ(Records<cmd::DrawIndexed>(commands, Op::DrawIndexed).size(), 2u);

    // No texture, no commands.
    Image* empty = system.GetRenderImageCache()->CreateImage("empty", false, false);
    context->DrawImage(*empty, Cxform{}, Box2f(0, 0, 1, 1), 0, 0, 0, 10, 10);
    context->DrawImageRounded(*empty, Cxform{}, Box2f(0, 0, 1, 1), 0, 0, 0, 10, 10, 4);
    context->DrawSegmentedForeground(*image, *empty, 0, 0, 1, 1, 0, 1);
    EXPECT_TRUE(Submitted(*context).empty());
}

TEST_F(RenderContextTest, RoundingBelowOnePixelDrawsThePlainImage) {
    Image* image = TexturedImage();
    context->DrawImage(*image, Cxform{}, Box2f(0, 0, 1, 1), 1, 2, 3, 10, 10);
    const auto plain = Submitted(*context);
    context->DrawImageRounded(*image, Cxform{}, Box2f(0, 0, 1, 1), 1, 2, 3, 10, 10, 0.5f);
    EXPECT_EQ(Submitted(*context), plain);
    context->DrawImageRounded(*image, Cxform{}, Box2f(0, 0, 1, 1), 1, 2, 3, 10, 10, 3);
    const auto rounded = Submitted(*context);
    EXPECT_EQ(Records<cmd::Pipeline>(rounded, Op::SetPipeline)[0].pipeline,
              system.GetRenderPipeline(kPipelineRoundRectImage));
}

TEST_F(RenderContextTest, FinishRecordsTheViewportAndTheQueuedLines) {
    context->Finish();
    EXPECT_EQ(Ops(Submitted(*context)), (std::vector<Op>{Op::SetViewport}));

    context->DrawLine(0, 0, 10, 10, Color(1, 0, 0, 1));
    context->DrawLine(5, 0, 5, 20, Color(0, 1, 0, 1));
    EXPECT_TRUE(Submitted(*context).empty()) << "nothing until Finish";
    context->Finish();
    const auto commands = Submitted(*context);
    const auto draws = Records<cmd::DrawArrays>(commands, Op::DrawArrays);
    ASSERT_EQ(draws.size(), 1u);
    EXPECT_EQ(draws[0].primitive, uint8_t(PrimitiveType::Lines));
    EXPECT_EQ(draws[0].count, 4);
    const auto vertices = Records<cmd::VertexBuffer>(commands, Op::SetVertexBuffer);
    ASSERT_EQ(vertices.size(), 1u);
    const auto& bytes = static_cast<test::RecordingBuffer*>(vertices[0].buffer)->bytes;
    float second[3];
    uint32_t color;
    std::memcpy(second, bytes.data() + vertices[0].offset + 16, 12);
    std::memcpy(&color, bytes.data() + vertices[0].offset + 16 + 12, 4);
    EXPECT_EQ(second[0], 10);
    EXPECT_EQ(color, 0xFF0000FFu) << "red, 8 bits a channel, red lowest";
    context->Finish();
    EXPECT_EQ(Ops(Submitted(*context)), (std::vector<Op>{Op::SetViewport})) << "the queue was emptied";
}

TEST_F(RenderContextTest, UIModelsDrawEveryBatchThatHasATexture) {
    UIModel empty;
    context->DrawUIModel(empty);
    EXPECT_TRUE(Submitted(*context).empty()) << "not even the viewport";

    UIModel model(system.GetWhiteImage());
    const UIVertex v[4] = {{0, 0, 0, 0, ~0u}, {1, 0, 1, 0, ~0u}, {1, 1, 1, 1, ~0u}, {0, 1, 0, 1, ~0u}};
    const uint16_t i[6] = {0, 1, 2, 0, 2, 3};
    model.AddVertices(4, v);
    model.AddIndices(6, i);
    UIPrimitive batches[4];
    for (auto& b : batches) {
        b.elementCount = 6;
        b.scissor[2] = b.scissor[3] = 5;
    }
    batches[1].texture = system.GetRenderImageCache()->CreateImage("no texture", false, false);
    batches[2].scissor[0] = 3;
    batches[3].indexOffset = 2;  // beyond the model's indices
    model.AddPrimitives(4, batches);
    context->DrawUIModel(model);
    const auto commands = Submitted(*context);
    const auto draws = Records<cmd::DrawIndexed>(commands, Op::DrawIndexed);
    ASSERT_EQ(draws.size(), 2u);
    const auto scissors = Records<cmd::Rect>(commands, Op::SetScissor);
    ASSERT_EQ(scissors.size(), 3u);
    EXPECT_EQ(scissors[1].x, 3);
    EXPECT_EQ(scissors[2].width, 40) << "the whole target again afterwards";
    EXPECT_EQ(Ops(commands).front(), Op::SetViewport);
    EXPECT_EQ(Records<cmd::Pipeline>(commands, Op::SetPipeline)[0].pipeline,
              system.GetRenderPipeline(kPipelineTexture2DColor));
    EXPECT_EQ(system.GetFrameStatistics()->uiModelsDrawn, 1);
}

TEST_F(RenderContextTest, PresentHandsTheConfiguredSwapInterval) {
    const RendererConfig saved = GetRendererConfig();
    GetRendererConfig().swapInterval = 0;
    context->Present();
    GetRendererConfig() = saved;
    EXPECT_EQ(static_cast<RecordingFramebuffer*>(context->GetFramebuffer())->presents, (std::vector<int32_t>{0}));
}

TEST_F(RenderContextTest, BlurKernelsShrinkTheImageUntilTheBoxIsSmallEnough) {
    struct Case {
        int32_t passes;
        float sigma;
        int32_t lower, upper, lowerPasses;
        float scale;
    };
    const Case cases[] = {{3, 2, 3, 5, 2, 1}, {3, 20, 19, 21, 2, 2}, {3, 0.5f, 1, 3, 3, 1}, {2, 80, 11, 13, 1, 16}};
    for (const Case& c : cases) {
        const BlurKernel k = RenderSystem::ComputeBlurKernel(c.passes, c.sigma);
        EXPECT_EQ(k.lowerWidth, c.lower) << c.sigma;
        EXPECT_EQ(k.upperWidth, c.upper) << c.sigma;
        EXPECT_EQ(k.lowerPasses, c.lowerPasses) << c.sigma;
        EXPECT_EQ(k.scale, c.scale) << c.sigma;
    }
}

TEST_F(RenderContextTest, BlurTargetPairsNameTheirContextsAndSkipMissingSources) {
    BlurTargetPair pair(system);
    pair.Create("Portrait segmentation blur", {16, 16});
    ASSERT_TRUE(pair.GetFirst() && pair.GetSecond());
    EXPECT_EQ(pair.GetFirst()->GetSettings().name, "Portrait segmentation blur #0");
    EXPECT_EQ(pair.GetSecond()->GetSettings().name, "Portrait segmentation blur #1");
    pair.GaussianBlur([] { return nullptr; });
    pair.MaskedBlur([] { return nullptr; }, [] { return nullptr; });
    EXPECT_TRUE(backend->draws.empty()) << "no clear, no submit";

    Image* image = TexturedImage();
    pair.MaskedBlur([&] { return image->GetTexture(); }, [&] { return image->GetTexture(); });
    ASSERT_EQ(backend->draws.size(), 2u);
    EXPECT_EQ(backend->draws[0].framebuffer, static_cast<RenderContext*>(pair.GetSecond())->GetFramebuffer());
    EXPECT_EQ(backend->draws[1].framebuffer, static_cast<RenderContext*>(pair.GetFirst())->GetFramebuffer());
    EXPECT_EQ(Records<cmd::Pipeline>(backend->draws[1].commands, Op::SetPipeline)[0].pipeline,
              system.GetRenderPipeline(kPipelineVerticalMaskedBlur));
    pair.Destroy();
    EXPECT_EQ(system.GetContexts().size(), 3u) << "the test's and the shadow generator's two";
}

TEST_F(RenderContextTest, BlurPassesAlternateAndEndInTheFirstContext) {
    auto* other = static_cast<RenderContext*>(system.CreateRenderContext({40, 20}, RenderContextSettings{}));
    system.BlurBetweenContexts(*context, *other, 0, 0, 40, 20, 1, 2, 3, 5);
    // B's clear, then 2 horizontal and 2 vertical passes: B, A, B, A.
    ASSERT_EQ(backend->draws.size(), 5u);
    EXPECT_TRUE(backend->draws[0].cleared);
    EXPECT_EQ(backend->draws[0].clear.flags, kClearColor);
    const IFramebuffer* a = context->GetFramebuffer();
    const IFramebuffer* b = other->GetFramebuffer();
    EXPECT_EQ(backend->draws[1].framebuffer, b);
    EXPECT_EQ(backend->draws[4].framebuffer, a);
    const auto textures = Records<cmd::Texture>(backend->draws[4].commands, Op::SetTexture);
    EXPECT_EQ(textures[0].texture, other->GetFramebufferTexture()) << "each pass reads the other context";
}

TEST_F(RenderContextTest, DrawingHelpersPlaceQuadsAndFilters) {
    const float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    float placed[16];
    RenderSystem::TransformForBox(identity, Box2f(1, 2, 4, 8), placed);
    EXPECT_EQ(placed[0], 3);
    EXPECT_EQ(placed[5], 6);
    EXPECT_EQ(placed[12], 1);
    EXPECT_EQ(placed[13], 2);

    const QuarterTurn half = RenderSystem::QuarterTurnTransform(Box2f(0.25f, 0.5f, 1, 1), 2);
    EXPECT_EQ(half.column0[0], -1);
    EXPECT_EQ(half.offset[0], 0.75f);
    EXPECT_EQ(half.offset[1], 0.5f);
    const QuarterTurn none = RenderSystem::QuarterTurnTransform(Box2f(0.25f, 0.5f, 1, 1), 4);
    EXPECT_EQ(none.column0[0], 1);
    EXPECT_EQ(none.column1[1], 1);

    const BoxFilterUniforms box = RenderSystem::BoxFilterParameters(100, 50, 0.1f, 0.25f, Cxform{});
    EXPECT_EQ(box.taps[0], 5);
    EXPECT_EQ(box.taps[1], 2);
    EXPECT_FLOAT_EQ(box.start[0], -0.04f);
    EXPECT_FLOAT_EQ(box.step[1], 0.04f);
    EXPECT_FLOAT_EQ(box.weight, 0.1f);
    EXPECT_EQ(box.multiply[3], 1);
}

TEST_F(RenderContextTest, DashPatternsAreKeptPerDashArray) {
    LineDashPatternCache& cache = system.GetLineDashPatternCache();
    LineDashPattern* first = cache.FindOrCreate({4, 2});
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->GetId(), 0u);
    ASSERT_NE(first->GetImage(), nullptr);
    EXPECT_EQ(first->GetImage()->GetName(), "dash_0");
    EXPECT_EQ(first->GetTotalLength(), 6);
    EXPECT_EQ(cache.FindOrCreate({4, 2}), first);
    EXPECT_NE(cache.FindOrCreate({4, 2, 4, 2}), first) << "a different key";
    EXPECT_EQ(cache.FindOrCreate({0.0f}), cache.FindOrCreate({-0.0f}));
    EXPECT_EQ(cache.FindOrCreate({3})->GetTotalLength(), 6) << "an odd array pairs with itself";
    EXPECT_EQ(cache.FindOrCreate({3})->GetId(), 3u) << "ids in creation order";
    EXPECT_EQ(cache.GetSize(), 4u);

    // The texels reach the texture through the image streamer.
    EXPECT_TRUE(first->IsUploadPending());
    system.BeginFrame();
    system.EndFrame();
    EXPECT_FALSE(first->IsUploadPending());
    EXPECT_TRUE(first->GetImage()->IsTextureValid());

    // The texture comes back after a suspension.
    system.SuspendGraphics();
    system.ResumeGraphics();
    system.BeginFrame();
    system.EndFrame();
    EXPECT_TRUE(first->GetImage()->IsTextureValid());
    cache.Clear();
    EXPECT_EQ(system.GetRenderImageCache()->FindImage("dash_0"), nullptr);
}

}  // namespace
}  // namespace lorimo::render
