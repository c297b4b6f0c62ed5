// The "VIG frame compositing" pipeline on llvmpipe against the CPU reference of the colour rule:
// one- and two-byte indices, palette offsets, see-through indices, a delta image overlaid at an
// offset, and a palette image more than one row tall.

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "engine/platform/linux/gl/GLDevice.h"
#include "engine/render/RenderPipelines.h"
#include "engine/render/backend/RenderCommandList.h"
#include "engine/render/gl/RenderBackendGL.h"
#include "engine/render/images/VIGCompositing.h"
#include "engine/render/testing/PixelCompare.h"
#include "engine/render/gl/tests/GLTestSupport.h"

namespace lorimo::render {
namespace {

struct Picture {
    image::VIGImageHeader header;
    std::vector<uint8_t> pixels;
};

Picture MakePicture(uint16_t x, uint16_t y, uint16_t w, uint16_t h, uint16_t palette, bool twoByte, uint32_t valueA,
                    uint32_t seed, int32_t indexRange) {
    Picture p;
    p.header = image::VIGImageHeader{x, y, w, h, palette, valueA, 0x11223344u,
                                     static_cast<uint8_t>(twoByte ? image::kVIGTwoByteIndex : 0)};
    for (int32_t k = 0; k < w * h; ++k) {
        const uint32_t index = (static_cast<uint32_t>(k) * 2654435761u + seed) % static_cast<uint32_t>(indexRange);
        p.pixels.push_back(static_cast<uint8_t>(index & 0xFF));
        if (twoByte) p.pixels.push_back(static_cast<uint8_t>(index >> 8));
    }
    return p;
}

struct Case {
    const char* name;
    Picture reference;
    bool hasDelta;
    Picture delta;
    std::vector<uint32_t> paletteOffsets;
    int32_t colorCount;
};

class VIGCompositingGLTest : public testing::GLDeviceTest {
protected:
};

TEST_F(VIGCompositingGLTest, GPUFramesMatchTheCPUReference) {
    auto backend = RenderBackendGL::Create();
    ASSERT_NE(backend, nullptr);
    PipelineTable pipelines;
    ASSERT_TRUE(CreateRenderPipelines(pipelines, *backend));
    RenderPipelineState* pipeline = pipelines[kPipelineVIGFrameCompositing].get();
    ASSERT_NE(pipeline, nullptr);
    auto sampler = backend->CreateSamplerState(SamplerDescriptor{1, 0, 0, 0});
    const uint8_t clear[4] = {0, 0, 0, 0};
    auto transparent = backend->CreateTexture(1, 1, kTextureFormatRGBA8, clear, false);

    const Case cases[] = {
        {"one-byte reference, palette offset, see-through index",
         MakePicture(0, 0, 9, 7, 1, false, 3, 5, 20), false, {}, {0, 6}, 40},
        {"one-byte delta at an offset over a one-byte reference",
         MakePicture(0, 0, 10, 8, 0, false, 0xFFFFFFFFu, 1, 30), true, MakePicture(3, 2, 5, 3, 2, false, 4, 7, 10),
         {0, 0, 17}, 40},
        {"two-byte indices into a palette two rows tall",
         MakePicture(0, 0, 8, 6, 1, true, 0xFFFFFFFFu, 11, 4900), true, MakePicture(1, 4, 6, 2, 0, true, 700, 3, 5000),
         {0, 80}, 5000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<uint32_t> colors;
        for (int32_t k = 0; k < c.colorCount; ++k) {
            const uint32_t alpha = k % 7 == 0 ? 128u : 255u;
            colors.push_back(alpha << 24 | uint32_t(k * 37 % 256) << 16 | uint32_t(k * 11 % 256) << 8 | uint32_t(k % 256));
        }
        const VIGPaletteSize paletteSize = GetVIGPaletteSize(c.colorCount);
        std::vector<uint32_t> paletteTexels(size_t(paletteSize.width) * size_t(paletteSize.height), 0);
        std::copy(colors.begin(), colors.end(), paletteTexels.begin());
        auto palette = backend->CreateTexture(paletteSize.width, paletteSize.height, kTextureFormatRGBA8,
                                              paletteTexels.data(), false);
        auto indexTexture = [&](const Picture& p) {
            return backend->CreateTexture(p.header.width, p.header.height,
                                          p.header.BytesPerPixel() == 2 ? kTextureFormatRG8 : kTextureFormatR8,
                                          p.pixels.data(), false);
        };
        auto reference = indexTexture(c.reference);
        auto delta = c.hasDelta ? indexTexture(c.delta) : nullptr;

        const VIGFrameUniforms uniforms = MakeVIGFrameUniforms(
            c.reference.header, c.hasDelta ? &c.delta.header : nullptr, c.paletteOffsets, paletteSize);
        const int32_t width = c.reference.header.width, height = c.reference.header.height;
        auto framebuffer = backend->CreateOffscreenFramebuffer({width, height}, FramebufferDescriptor{});
        ASSERT_NE(framebuffer, nullptr);
        const std::vector<float> quad = {-1, 1, 0, 0, 1, 1, 1, 0, -1, -1, 0, 1, 1, -1, 1, 1};
        auto vertices = backend->CreateBuffer(0);
        vertices->Allocate(int32_t(quad.size() * sizeof(float)), false);
        vertices->Update(0, int32_t(quad.size() * sizeof(float)), quad.data());

        RenderCommandList list(*backend);
        list.RequestClear(ClearParams{{0, 0, 0, 0}, kClearColor, 0});
        list.SetPipeline(pipeline, PipelineSettings{});
        list.SetVertexUniforms(list.PushUniforms(uniforms.vertex.data(), int32_t(sizeof(float) * uniforms.vertex.size())));
        list.SetFragmentUniforms(
            list.PushUniforms(uniforms.fragment.data(), int32_t(sizeof(float) * uniforms.fragment.size())));
        for (int32_t slot = 0; slot < 3; ++slot) list.SetSamplerAt(sampler.get(), slot);
        list.SetTextureAt(reference.get(), 0);
        list.SetTextureAt(delta ? delta.get() : transparent.get(), 1);
        list.SetTextureAt(palette.get(), 2);
        list.SetVertexBuffer(vertices.get(), 0);
        list.DrawArrays(PrimitiveType::TriangleStrip, 0, 4);
        backend->Draw(*framebuffer, list);

        std::vector<uint8_t> gpu(size_t(width * height * 4), 0xCD);
        framebuffer->ReadPixels(0, 0, width, height, gpu.data());
        const VIGIndexImage cpuReference{c.reference.header, &c.reference.pixels};
        const VIGIndexImage cpuDelta{c.delta.header, &c.delta.pixels};
        const std::vector<uint8_t> cpu =
            CompositeVIGFrame(cpuReference, c.hasDelta ? &cpuDelta : nullptr, c.paletteOffsets, colors);
        test::ExpectPixelsNear(gpu, cpu, width);
    }
    ReleaseRenderPipelines(pipelines);
}

}  // namespace
}  // namespace lorimo::render
