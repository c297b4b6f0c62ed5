#include <gtest/gtest.h>

#include <array>
#include <set>
#include <cstring>
#include <vector>

#include "engine/platform/linux/gl/GL.h"
#include "engine/platform/linux/gl/GLDevice.h"
#include "engine/render/RenderPipelines.h"
#include "engine/render/backend/RenderCommandList.h"
#include "engine/render/gl/RenderBackendGL.h"
#include "engine/render/gl/RenderObjectsGL.h"
#include "foundation/testing/LogCapture.h"
#include "engine/render/gl/tests/GLTestSupport.h"

namespace lorimo::render {
namespace {

using Pixels = std::vector<uint8_t>;

struct RGBA {
    uint8_t r, g, b, a;
    bool operator==(const RGBA&) const = default;
};
std::ostream& operator<<(std::ostream& os, const RGBA& p) {
    return os << "(" << int(p.r) << "," << int(p.g) << "," << int(p.b) << "," << int(p.a) << ")";
}

RGBA At(const Pixels& pixels, int32_t width, int32_t x, int32_t y) {
    const uint8_t* p = &pixels[size_t(y * width + x) * 4];
    return {p[0], p[1], p[2], p[3]};
}

constexpr float kIdentity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
// The block of textured vertex programs: the identity, then texture coordinates as they come.
constexpr float kIdentityTextured[28] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1,
                                         1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0};

class RenderBackendGLTest : public testing::GLDeviceTest {
protected:
    void SetUp() override {
        backend = RenderBackendGL::Create();
        ASSERT_NE(backend, nullptr);
    }

    std::unique_ptr<RenderPipelineState> Pipeline(const char* name, VertexProgram vp, FragmentProgram fp,
                                                  std::initializer_list<VertexAttributeFormat> attributes) {
        RenderPipelineDescriptor d;
        d.name = name;
        d.vertexProgram = int32_t(vp);
        d.fragmentProgram = int32_t(fp);
        for (VertexAttributeFormat f : attributes) d.attributes[d.attributeCount++].format = int32_t(f);
        return backend->CreateRenderPipelineState(d);
    }

    std::unique_ptr<GPUBuffer> Vertices(const std::vector<float>& data) {
        auto buffer = backend->CreateBuffer(0);
        buffer->Allocate(int32_t(data.size() * sizeof(float)), false);
        buffer->Update(0, int32_t(data.size() * sizeof(float)), data.data());
        return buffer;
    }

    // Records a constant-colour draw of `vertices` (x, y pairs) as triangles.
    void RecordTriangles(RenderCommandList& list, RenderPipelineState* pipeline, GPUBuffer* vertices, int32_t count,
                         const float color[4], const PipelineSettings& settings = PipelineSettings{}) {
        list.SetPipeline(pipeline, settings);
        list.SetVertexUniforms(list.PushUniforms(kIdentity, sizeof kIdentity));
        list.SetFragmentUniforms(list.PushUniforms(color, 16));
        list.SetVertexBuffer(vertices, 0);
        list.DrawArrays(PrimitiveType::Triangles, 0, count);
    }

    static Pixels Read(IFramebuffer& framebuffer) {
        const TSize<int> size = framebuffer.GetSize();
        Pixels pixels(size_t(size.width * size.height * 4), 0xCD);
        framebuffer.ReadPixels(0, 0, size.width, size.height, pixels.data());
        return pixels;
    }

    std::unique_ptr<RenderBackendGL> backend;
};

// Every built-in pipeline builds on the device, and every program of the library serves one of
// them (or the backend's clears).
TEST_F(RenderBackendGLTest, EveryProgramBuildsOnTheDevice) {
    PipelineTable table;
    EXPECT_TRUE(CreateRenderPipelines(table, *backend));
    std::set<std::string> used = {"clear_vs", "clear_fs"};
    for (int32_t id = 0; id < kPipelineCount; ++id) {
        EXPECT_NE(table[size_t(id)], nullptr) << GetPipelineTableEntry(id).label;
        used.insert(GetVertexProgramName(GetPipelineTableEntry(id).vertexProgram));
        used.insert(GetFragmentProgramName(GetPipelineTableEntry(id).fragmentProgram));
    }
    for (const auto& [name, source] : GetDefaultShaderLibrary().GetSources())
        EXPECT_TRUE(used.count(name)) << name << " is in no pipeline";
    EXPECT_EQ(used.size(), size_t(kVertexProgramCount + kFragmentProgramCount + 2));
    ReleaseRenderPipelines(table);
}

TEST_F(RenderBackendGLTest, PipelinesThatDoNotBuildFailLoudly) {
    test::LogCapture log;
    // A start-up whose clear program does not compile fails, naming the pipeline.
    GLShaderLibrary broken = GetDefaultShaderLibrary();
    broken.Add("clear_fs", ShaderStage::Fragment, "#version 330 core\nvoid main() { undefined_call(); }\n");
    EXPECT_EQ(RenderBackendGL::Create(&broken), nullptr);
    EXPECT_TRUE(log.Contains("ERROR RenderPipelineStateGL: Clear framebuffer: clear_fs does not compile"));

    // A program that does not exist: no pipeline, not an inert one that draws nothing.
    EXPECT_EQ(Pipeline("Bad number", VertexProgram(99), FragmentProgram::Texture, {}), nullptr);
    EXPECT_TRUE(log.Contains("Bad number: no program named \"\""));
}

TEST_F(RenderBackendGLTest, TexturedQuadKeepsTheTopRowFirst) {
    FramebufferDescriptor d;
    auto framebuffer = backend->CreateOffscreenFramebuffer({4, 4}, d);
    ASSERT_NE(framebuffer, nullptr);
    EXPECT_FALSE(framebuffer->IsMultisampled());
    const uint8_t picture[2 * 2 * 4] = {255, 0, 0, 255, 0, 255, 0, 255,  // top row: red, green
                                        0, 0, 255, 255, 255, 255, 255, 255};
    auto texture = backend->CreateTexture(2, 2, kTextureFormatRGBA8, picture, false);
    auto sampler = backend->CreateSamplerState(SamplerDescriptor{1, 0, 0, 0});
    auto pipeline = Pipeline("Texture2D", VertexProgram::Mesh2DTexture, FragmentProgram::Texture,
                             {VertexAttributeFormat::Float2, VertexAttributeFormat::Float2});
    ASSERT_NE(pipeline, nullptr);
    // Clip-space y = 1 is the top; texture v = 0 is the top row.
    auto quad = Vertices({-1, 1, 0, 0, 1, 1, 1, 0, -1, -1, 0, 1, 1, -1, 1, 1});

    RenderCommandList list(*backend);
    list.RequestClear(ClearParams{{0, 0, 0, 0}, kClearColor, 0});
    list.SetPipeline(pipeline.get(), PipelineSettings{});
    list.SetVertexUniforms(list.PushUniforms(kIdentityTextured, sizeof kIdentityTextured));
    list.SetTexture(texture.get());
    list.SetSampler(sampler.get());
    list.SetVertexBuffer(quad.get(), 0);
    list.DrawArrays(PrimitiveType::TriangleStrip, 0, 4);
    // The same picture into the top-left quarter only, through the viewport.
    list.SetViewport(0, 0, 2, 2);
    list.DrawArrays(PrimitiveType::TriangleStrip, 0, 4);
    backend->Draw(*framebuffer, list);
    EXPECT_TRUE(list.IsEmpty()) << "a drawn list is reset";
    EXPECT_EQ(backend->GetFrameStats().drawCalls, 2);
    EXPECT_EQ(backend->GetFrameStats().elements[int(PrimitiveType::TriangleStrip)], 8);

    const Pixels out = Read(*framebuffer);
    const RGBA red{255, 0, 0, 255}, green{0, 255, 0, 255}, blue{0, 0, 255, 255}, white{255, 255, 255, 255};
    const RGBA expected[4][4] = {{red, green, green, green},
                                 {blue, white, green, green},
                                 {blue, blue, white, white},
                                 {blue, blue, white, white}};
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) EXPECT_EQ(At(out, 4, x, y), expected[y][x]) << x << "," << y;

    // A rectangle read back counts rows from the top too.
    uint8_t corner[2 * 2 * 4];
    framebuffer->ReadPixels(2, 0, 2, 2, corner);
    EXPECT_EQ((RGBA{corner[0], corner[1], corner[2], corner[3]}), green);
    EXPECT_EQ((RGBA{corner[12], corner[13], corner[14], corner[15]}), green);
    framebuffer->ReadPixels(2, 2, 2, 2, corner);
    EXPECT_EQ((RGBA{corner[8], corner[9], corner[10], corner[11]}), white);

    // Copies keep the orientation as well.
    auto copy = backend->CreateTexture(2, 2, kTextureFormatRGBA8, nullptr, false);
    framebuffer->CopyToTexture(*copy, 1, 1, 2, 2);
    auto scaled = backend->CreateTexture(1, 1, kTextureFormatRGBA8, nullptr, false);
    backend->CopyTextureRegion(*scaled, *texture, 1, 0, 1, 1);
    auto readTexture = [](GPUTexture& t) {
        auto fb = std::make_unique<GLuint>(0);
        glGenFramebuffers(1, fb.get());
        glBindFramebuffer(GL_FRAMEBUFFER, *fb);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D,
                               static_cast<GPUTextureGL&>(t).GetName(), 0);
        Pixels p(size_t(t.GetWidth() * t.GetHeight() * 4));
        glReadPixels(0, 0, t.GetWidth(), t.GetHeight(), GL_RGBA, GL_UNSIGNED_BYTE, p.data());
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glDeleteFramebuffers(1, fb.get());
        return p;
    };
    const Pixels copied = readTexture(*copy);
    EXPECT_EQ(At(copied, 2, 0, 0), white);
    EXPECT_EQ(At(copied, 2, 1, 0), green);
    EXPECT_EQ(At(copied, 2, 0, 1), blue);
    EXPECT_EQ(At(copied, 2, 1, 1), white);
    EXPECT_EQ(At(readTexture(*scaled), 1, 0, 0), green);
}

TEST_F(RenderBackendGLTest, ARenderTextureIsReadAndDrawnIntoThroughItsPlatformView) {
    const uint8_t picture[2 * 2 * 4] = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 255};
    for (int32_t format : {int32_t(kTextureFormatRGBA8), int32_t(kTextureFormatBGRA8)}) {
        SCOPED_TRACE(format);
        auto texture = backend->CreateTexture(2, 2, format, picture, false);
        ASSERT_NE(texture, nullptr);
        std::unique_ptr<platform::GPUTexture> view = static_cast<GPUTextureGL*>(texture.get())->ViewForPlatform();
        ASSERT_NE(view, nullptr);
        EXPECT_EQ(view->GetName(), static_cast<GPUTextureGL*>(texture.get())->GetName());
        Pixels read(16);
        ASSERT_TRUE(view->Read(read.data()));
        EXPECT_EQ(read, Pixels(picture, picture + 16)) << "the bytes come back in the texture's own order";

        std::unique_ptr<platform::GPUTexture> grey(
            platform::GPUTexture::Create(platform::GPUTextureFormat::RGBA8, 1, 1));
        const uint8_t pixel[4] = {90, 90, 90, 255};
        grey->Upload(pixel);
        platform::GetGLDevice().CopyTexture(*view, *grey);
        view.reset();  // the view goes, the texture stays
        ASSERT_TRUE(glIsTexture(static_cast<GPUTextureGL*>(texture.get())->GetName()));
        std::unique_ptr<platform::GPUTexture> again = static_cast<GPUTextureGL*>(texture.get())->ViewForPlatform();
        ASSERT_TRUE(again->Read(read.data()));
        EXPECT_EQ(read[0], 90);
        EXPECT_EQ(read[13], 90);
    }
}

TEST_F(RenderBackendGLTest, ConstantColourTriangleSingleAndMultisampled) {
    auto pipeline = Pipeline("Solid", VertexProgram::Mesh2D, FragmentProgram::ConstantColor,
                             {VertexAttributeFormat::Float2});
    ASSERT_NE(pipeline, nullptr);
    // The top-left half of the target.
    auto triangle = Vertices({-1, 1, 1, 1, -1, -1});
    const float color[4] = {0, 0.5f, 1, 1};
    PipelineSettings opaque;
    opaque.blendingEnabled = 0;

    for (int32_t samples : {1, 4}) {
        SCOPED_TRACE(samples);
        FramebufferDescriptor d;
        d.sampleCount = samples;
        auto framebuffer = backend->CreateOffscreenFramebuffer({8, 8}, d);
        ASSERT_NE(framebuffer, nullptr);
        RenderCommandList list(*backend);
        list.RequestClear(ClearParams{{1, 0, 0, 1}, kClearColor, 0});
        RecordTriangles(list, pipeline.get(), triangle.get(), 3, color, opaque);
        backend->Draw(*framebuffer, list);
        const Pixels out = Read(*framebuffer);
        const RGBA solid{0, 128, 255, 255}, background{255, 0, 0, 255};
        for (auto [x, y] : {std::pair{0, 0}, {6, 0}, {0, 6}, {2, 3}}) EXPECT_EQ(At(out, 8, x, y), solid) << x << "," << y;
        for (auto [x, y] : {std::pair{7, 7}, {7, 1}, {1, 7}, {5, 4}})
            EXPECT_EQ(At(out, 8, x, y), background) << x << "," << y;
        if (samples > 1 && backend->GetCapabilities()->multisampling) {
            EXPECT_TRUE(framebuffer->IsMultisampled());
            // Pixels on the diagonal are partly covered: the resolve averages their samples.
            int blended = 0;
            for (int i = 0; i < 8; ++i) {
                const RGBA p = At(out, 8, 7 - i, i);
                if (p.r > 0 && p.r < 255) ++blended;
            }
            EXPECT_GT(blended, 0);
        }
    }
}

TEST_F(RenderBackendGLTest, ClearInsideAPassCoversTheWholeTargetAndStencilMasksDraws) {
    auto pipeline = Pipeline("Solid", VertexProgram::Mesh2D, FragmentProgram::ConstantColor,
                             {VertexAttributeFormat::Float2});
    FramebufferDescriptor d;
    d.depthBuffer = 1;
    d.stencilBuffer = 1;
    auto framebuffer = backend->CreateOffscreenFramebuffer({4, 4}, d);
    ASSERT_NE(framebuffer, nullptr);
    auto left = Vertices({-1, 1, 0, 1, -1, -1, 0, 1, 0, -1, -1, -1});
    auto full = Vertices({-1, 1, 1, 1, -1, -1, 1, 1, 1, -1, -1, -1});
    const float white[4] = {1, 1, 1, 1}, green[4] = {0, 1, 0, 1};
    RenderCommandList list(*backend);
    list.SetScissor(0, 0, 1, 1);
    // Cleared whole despite the scissor, stencil to 0.
    list.Clear(ClearParams{{0, 0, 1, 1}, uint8_t(kClearColor | kClearStencil), 0});
    list.SetScissor(0, 0, 4, 4);
    // Writes stencil 1 on the left half only, no colour.
    PipelineSettings mark;
    mark.colorWriteMask = 0;
    mark.stencil = StencilState{1, 0xFF, 0xFF, 1, CompareFunction::Always, StencilOperation::Keep,
                                StencilOperation::Keep, StencilOperation::Replace};
    RecordTriangles(list, pipeline.get(), left.get(), 6, white, mark);
    // Draws green where the stencil is 1.
    PipelineSettings masked;
    masked.stencil = StencilState{1, 0xFF, 0, 1, CompareFunction::Equal, StencilOperation::Keep,
                                  StencilOperation::Keep, StencilOperation::Keep};
    RecordTriangles(list, pipeline.get(), full.get(), 6, green, masked);
    backend->Draw(*framebuffer, list);
    const Pixels out = Read(*framebuffer);
    EXPECT_EQ(At(out, 4, 0, 3), (RGBA{0, 255, 0, 255}));
    EXPECT_EQ(At(out, 4, 1, 0), (RGBA{0, 255, 0, 255}));
    EXPECT_EQ(At(out, 4, 3, 3), (RGBA{0, 0, 255, 255})) << "the clear reached beyond the scissor";
    EXPECT_EQ(At(out, 4, 2, 1), (RGBA{0, 0, 255, 255}));
}

TEST_F(RenderBackendGLTest, IndexedDrawsStartAtTheBaseVertex) {
    auto pipeline = Pipeline("Solid", VertexProgram::Mesh2D, FragmentProgram::ConstantColor,
                             {VertexAttributeFormat::Float2});
    auto framebuffer = backend->CreateOffscreenFramebuffer({4, 4}, FramebufferDescriptor{});
    // Vertices 0-2 are off the target; 3-5 cover the bottom-right half.
    auto vertices = Vertices({5, 5, 6, 5, 5, 6, 1, 1, 1, -1, -1, -1});
    auto indices = backend->CreateBuffer(1);
    const uint16_t idx[4] = {9, 0, 1, 2};
    indices->Allocate(sizeof idx, false);
    indices->Update(0, sizeof idx, idx);
    const float color[4] = {1, 1, 1, 1};
    RenderCommandList list(*backend);
    list.RequestClear(ClearParams{{0, 0, 0, 1}, kClearColor, 0});
    list.SetPipeline(pipeline.get(), PipelineSettings{});
    list.SetVertexUniforms(list.PushUniforms(kIdentity, sizeof kIdentity));
    list.SetFragmentUniforms(list.PushUniforms(color, 16));
    list.SetVertexBuffer(vertices.get(), 0);
    list.SetIndexBuffer(indices.get(), 0, IndexType::UInt16);
    list.DrawIndexed(PrimitiveType::Triangles, 3, 1, 3);
    backend->Draw(*framebuffer, list);
    const Pixels out = Read(*framebuffer);
    EXPECT_EQ(At(out, 4, 3, 3), (RGBA{255, 255, 255, 255}));
    EXPECT_EQ(At(out, 4, 0, 0), (RGBA{0, 0, 0, 255}));
    EXPECT_EQ(backend->GetFrameStats().elements[int(PrimitiveType::Triangles)], 3);
}

TEST_F(RenderBackendGLTest, RedundantPipelineSetUpsChangeNothing) {
    auto pipeline = Pipeline("Solid", VertexProgram::Mesh2D, FragmentProgram::ConstantColor,
                             {VertexAttributeFormat::Float2});
    auto framebuffer = backend->CreateOffscreenFramebuffer({2, 2}, FramebufferDescriptor{});
    PipelineSettings a;
    PipelineSettings b = a;
    b.stencil.reference = 9;  // stencil disabled: the reference does not matter
    RenderCommandList list(*backend);
    list.SetPipeline(pipeline.get(), a);
    list.SetPipeline(pipeline.get(), b);
    backend->BeginFrame(1);
    const int32_t binds = backend->GetProgramBindCount();
    backend->Draw(*framebuffer, list);
    EXPECT_EQ(backend->GetProgramBindCount() - binds, 1);
    EXPECT_EQ(backend->GetFrameStats().pipelineSetups, 2);
    backend->EndFrame();
}

TEST_F(RenderBackendGLTest, UniformBlocksAreReusedOnlyAfterTheirFrameCompleted) {
    backend->BeginFrame(1);
    RenderCommandList list(*backend);
    auto& uniforms = static_cast<UniformBufferGL&>(list.GetUniformBuffer());
    const uint8_t bytes[300] = {};
    EXPECT_EQ(list.PushUniforms(bytes, 10), 0);
    EXPECT_EQ(list.PushUniforms(bytes, 300), 256);
    EXPECT_EQ(uniforms.GetUsedLength(), 768);
    EXPECT_EQ(uniforms.GetCurrentCapacity(), 4096);

    // More than the block holds: a buffer four times as large, a recorded capacity twice as large.
    std::vector<uint8_t> large(4000, 1);
    EXPECT_EQ(list.PushUniforms(large.data(), int32_t(large.size())), 768);
    EXPECT_EQ(uniforms.GetCurrentBufferSize(), 16384);
    EXPECT_EQ(uniforms.GetCurrentCapacity(), 8192);
    // Far more: grown until it fits, never written past the end.
    std::vector<uint8_t> huge(100000, 2);
    EXPECT_EQ(list.PushUniforms(huge.data(), int32_t(huge.size())), 4864);
    EXPECT_GE(uniforms.GetCurrentBufferSize(), 4864 + 100000);

    auto framebuffer = backend->CreateOffscreenFramebuffer({2, 2}, FramebufferDescriptor{});
    list.RequestClear(ClearParams{});
    backend->Draw(*framebuffer, list);
    // Same frame: the block in flight is not taken again.
    list.PushUniforms(bytes, 4);
    EXPECT_EQ(uniforms.GetBlockCount(), 2u);
    list.Reset();
    backend->EndFrame();

    // A block is free once a frame after the one it was taken in has completed.
    platform::GetGLDevice().CommitAndWait();
    backend->BeginFrame(2);
    EXPECT_EQ(backend->GetCompletedFrame(), 1);
    list.PushUniforms(bytes, 4);
    EXPECT_EQ(uniforms.GetBlockCount(), 3u) << "blocks of the completed frame itself stay";
    list.Reset();
    backend->EndFrame();
    platform::GetGLDevice().CommitAndWait();
    backend->BeginFrame(3);
    EXPECT_EQ(backend->GetCompletedFrame(), 2);
    for (int i = 0; i < 2; ++i) {
        list.PushUniforms(bytes, 4);
        list.Reset();
    }
    EXPECT_EQ(uniforms.GetBlockCount(), 3u) << "the blocks of frames 1 and 2 are reused";
    backend->EndFrame();
}

// A surface like a toolkit's GL widget: its own framebuffer object, bottom-up.
class TextureSurface final : public IDrawSurface {
public:
    explicit TextureSurface(int32_t size) : size_(size) {
        glGenTextures(1, &texture);
        Resize(size);
        glGenFramebuffers(1, &framebuffer);
        glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture, 0);
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
    }
    // The window changed size: new storage, nothing in it.
    void Resize(int32_t size) {
        size_ = size;
        glBindTexture(GL_TEXTURE_2D, texture);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, size, size, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
        glBindTexture(GL_TEXTURE_2D, 0);
    }
    ~TextureSurface() override {
        glDeleteFramebuffers(1, &framebuffer);
        glDeleteTextures(1, &texture);
    }
    bool MakeCurrent() override { return platform::GetGLDevice().EnsureCurrent(); }
    uint32_t GetFramebuffer() override { return framebuffer; }
    TSize<int> GetDrawableSize() override { return {size_, size_}; }
    bool Present(int32_t) override { return ++*presents, true; }

    // GL's own order: bottom row first.
    Pixels ReadBottomUp() {
        Pixels p(size_t(size_ * size_ * 4));
        glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
        glReadPixels(0, 0, size_, size_, GL_RGBA, GL_UNSIGNED_BYTE, p.data());
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        return p;
    }

    GLuint texture = 0, framebuffer = 0;
    std::shared_ptr<int> presents = std::make_shared<int>(0);

private:
    int32_t size_;
};

TEST_F(RenderBackendGLTest, WindowFramebuffersDrawUprightIntoTheirSurface) {
    auto surface = std::make_unique<TextureSurface>(4);
    TextureSurface* raw = surface.get();
    auto presents = raw->presents;
    FramebufferDescriptor d;
    d.sampleCount = 4;
    auto framebuffer = backend->CreateSurfaceFramebuffer(std::move(surface), {4, 4}, d);
    ASSERT_NE(framebuffer, nullptr);
    EXPECT_EQ(framebuffer->GetColorTexture(), nullptr);
    auto pipeline = Pipeline("Solid", VertexProgram::Mesh2D, FragmentProgram::ConstantColor,
                             {VertexAttributeFormat::Float2});
    auto quad = Vertices({-1, 1, 1, 1, -1, -1, 1, 1, 1, -1, -1, -1});
    const float color[4] = {0, 1, 0, 1};
    RenderCommandList list(*backend);
    list.RequestClear(ClearParams{{0, 0, 0, 1}, kClearColor, 0});
    // The top row only, through a scissor counted from the top.
    list.SetScissor(0, 0, 4, 1);
    RecordTriangles(list, pipeline.get(), quad.get(), 6, color);
    backend->Draw(*framebuffer, list);
    framebuffer->Present(-1);
    EXPECT_EQ(*presents, 1);
    const Pixels out = raw->ReadBottomUp();
    EXPECT_EQ(At(out, 4, 0, 3), (RGBA{0, 255, 0, 255})) << "the top row is GL's last";
    EXPECT_EQ(At(out, 4, 0, 0), (RGBA{0, 0, 0, 255}));
}

// A multisampled picture cannot be scaled while it is resolved: the drawing follows the surface's
// size instead, so a resized window still shows what was drawn.
TEST_F(RenderBackendGLTest, MultisampledWindowFramebuffersFollowTheirSurfaceSize) {
    auto surface = std::make_unique<TextureSurface>(4);
    TextureSurface* raw = surface.get();
    FramebufferDescriptor d;
    d.sampleCount = 4;
    auto framebuffer = backend->CreateSurfaceFramebuffer(std::move(surface), {4, 4}, d);
    ASSERT_NE(framebuffer, nullptr);
    ASSERT_TRUE(framebuffer->IsMultisampled());
    raw->Resize(8);
    EXPECT_EQ(framebuffer->GetSize(), (TSize<int>{8, 8}));

    lorimo::test::LogCapture log;
    auto pipeline = Pipeline("Solid", VertexProgram::Mesh2D, FragmentProgram::ConstantColor,
                             {VertexAttributeFormat::Float2});
    auto quad = Vertices({-1, 1, 0, 1, -1, -1, 0, 1, 0, -1, -1, -1});  // the left half
    const float color[4] = {0, 1, 0, 1};
    RenderCommandList list(*backend);
    list.RequestClear(ClearParams{{0, 0, 1, 1}, kClearColor, 0});
    RecordTriangles(list, pipeline.get(), quad.get(), 6, color);
    backend->Draw(*framebuffer, list);
    const Pixels out = raw->ReadBottomUp();
    for (int y : {0, 7}) {
        EXPECT_EQ(At(out, 8, 0, y), (RGBA{0, 255, 0, 255})) << y;
        EXPECT_EQ(At(out, 8, 3, y), (RGBA{0, 255, 0, 255})) << y;
        EXPECT_EQ(At(out, 8, 4, y), (RGBA{0, 0, 255, 255})) << y;
        EXPECT_EQ(At(out, 8, 7, y), (RGBA{0, 0, 255, 255})) << y;
    }
    EXPECT_FALSE(log.Contains("ERROR")) << log.All().front();
}

TEST_F(RenderBackendGLTest, CompletedFrameFollowsTheFrameFence) {
    EXPECT_EQ(backend->GetCompletedFrame(), -1);
    backend->BeginFrame(7);
    backend->EndFrame();
    platform::GetGLDevice().CommitAndWait();
    EXPECT_EQ(backend->GetCompletedFrame(), 7);
    EXPECT_EQ(backend->GetBackendType(), kBackendTypeGPU);
    EXPECT_GE(backend->GetCapabilities()->maxTextureSize, 4096);
}

}  // namespace
}  // namespace lorimo::render
