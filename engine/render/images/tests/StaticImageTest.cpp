#include <gtest/gtest.h>

#include <vector>

#include "engine/render/RenderSystem.h"
#include "engine/render/images/ImageResourceManager.h"
#include "engine/render/testing/RenderTestSupport.h"
#include "foundation/testing/TempDir.h"

namespace lorimo::render {
namespace {

using test::AsMemory;
using test::Rgba;
using test::TestServices;

StaticImage* Static(const UniqueImageResource& r) { return static_cast<StaticImage*>(r.get()); }

TEST(StaticImage, FromPixelsAndGenerators) {
    TestServices services;
    ImageResourceManager manager;
    const uint32_t words[2] = {Rgba(1, 2, 3, 4), Rgba(5, 6, 7, 8)};
    const auto* pixels = reinterpret_cast<const uint8_t*>(words);
    StaticImage* image = manager.CreateStaticImage("px", pixels, 2, 1, kTextureFormatRGBA8, 0);
    EXPECT_TRUE(image->IsReady());
    EXPECT_EQ(image->GetKind(), ImageResourceKind::Static);
    EXPECT_EQ(image->GetSize(), (TSize<int>{2, 1}));
    ASSERT_NE(image->GetTexture(), nullptr);
    EXPECT_EQ(AsMemory(image->GetTexture())->Pixel(1, 0), Rgba(5, 6, 7, 8));
    EXPECT_TRUE(manager.CreateStaticImage("px", pixels, 2, 1, kTextureFormatRGBA8, 0)->HasFailed())
        << "a taken name";

    StaticImage* generated = manager.CreateStaticImage(
        "gen", [] { return image::AllocateImage(3, 2, image::PixelFormat::RGBA, image::ImageAllocPadding::None); },
        false);
    EXPECT_TRUE(generated->IsReady());
    EXPECT_EQ(generated->GetSize(), (TSize<int>{3, 2}));
    StaticImage* empty = manager.CreateStaticImage("nothing", [] { return image::ImageDataPtr(); }, false);
    EXPECT_TRUE(empty->IsReady()) << "the render image was made, even without data";
    EXPECT_EQ(empty->GetTexture(), nullptr);

    // Graphics suspended and resumed: the generator makes its picture again, the pixels are gone.
    manager.SuspendAll();
    services.cache.Suspend();
    services.cache.Resume(64 << 20);
    manager.ResumeAll();
    EXPECT_NE(generated->GetTexture(), nullptr);
    EXPECT_EQ(image->GetSize(), (TSize<int>{1, 1}));
    EXPECT_EQ(image->GetTexture(), nullptr);
    manager.ReleaseAll();
    EXPECT_EQ(services.cache.FindImage("px"), nullptr) << "released images free their names";
}

// The debug interface makes its font texture through the engine-wide image resource interface.
TEST(StaticImage, ServesTheEngineViewInterface) {
    TestServices services;
    ImageResourceManager manager;
    lorimo::IImageResourceManager& engineSide = manager;
    const std::vector<uint8_t> rgba(4 * 4 * 4, 0xFF);
    lorimo::IImageResource* font = engineSide.CreateStaticImage("ImGui_Font", rgba.data(), 4, 4, 3, 0);
    ASSERT_NE(font, nullptr);
    auto* renderImage = static_cast<Image*>(font->GetRenderImage());
    ASSERT_EQ(renderImage, services.cache.FindImage("ImGui_Font"));
    EXPECT_TRUE(renderImage->IsTextureValid());
    engineSide.ReleaseImageResource(font);
    EXPECT_EQ(manager.GetResourceCount(), 0u);
    EXPECT_EQ(services.cache.FindImage("ImGui_Font"), nullptr);
}

TEST(StaticImage, LoadedFromFiles) {
    TestServices services;
    lorimo::test::TempDir dir;
    ImageResourceManager manager;
    const Path path = test::WritePng(dir / "a.png", 6, 4, Rgba(9, 9, 9, 255));

    UniqueImageResource first = manager.LoadStaticImage(path, false, false);
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(first->IsReady());
    EXPECT_EQ(Static(first)->GetSize(), (TSize<int>{6, 4}));
    EXPECT_NE(Static(first)->GetTexture(), nullptr);
    EXPECT_TRUE(Static(first)->Load()) << "a second load only reports";

    // The same path again: no render image for it while the first lives.
    EXPECT_EQ(manager.LoadStaticImage(path, false, false), nullptr);
    StaticImage* second = manager.CreateStaticImage(path, false, false);
    EXPECT_FALSE(second->Load());
    EXPECT_EQ(second->GetState(), ImageResourceState::Unloaded);
    std::vector<bool> told;
    second->LoadAsync([&](bool ok) { told.push_back(ok); });
    EXPECT_TRUE(second->HasFailed());
    EXPECT_EQ(told, std::vector<bool>{false});
    manager.ReleaseImageResource(second);
    first.reset();
    EXPECT_NE(manager.LoadStaticImage(path, false, false), nullptr) << "free again once released";

    // A missing file: an empty handle and nothing left behind.
    const size_t count = manager.GetResourceCount();
    UniqueImageResource missing = manager.LoadStaticImage(Path(PathLocation::NONE, dir / "no.png"), false, false);
    EXPECT_EQ(missing, nullptr);
    EXPECT_EQ(missing.get_deleter().manager, nullptr);
    EXPECT_EQ(manager.GetResourceCount(), count);

    // No path: the callback waits and the resource stays Unloaded.
    bool called = false;
    UniqueImageResource none = manager.LoadStaticImageAsync(Path(PathLocation::DEFAULT), [&](bool) { called = true; },
                                                            false, false);
    ASSERT_NE(none, nullptr);
    EXPECT_EQ(none->GetState(), ImageResourceState::Unloaded);
    EXPECT_FALSE(called);
    none.reset();
    manager.ReleaseAll();
}

TEST(StaticImage, UnmanagedFileImagesComeBackAtResume) {
    lorimo::test::TempDir dir;
    RenderSystem core;
    ASSERT_TRUE(core.InitHeadless(nullptr));
    ImageResourceManager& manager = *core.GetImageResources();
    UniqueImageResource image = manager.LoadStaticImage(test::WritePng(dir / "r.png", 3, 3, Rgba(1, 1, 1, 255)), false, false);
    ASSERT_NE(image, nullptr);
    core.SuspendGraphics();
    EXPECT_EQ(Static(image)->GetSize(), (TSize<int>{1, 1}));
    core.ResumeGraphics();
    EXPECT_EQ(Static(image)->GetSize(), (TSize<int>{3, 3}));
    EXPECT_NE(Static(image)->GetTexture(), nullptr);
    image.reset();
    core.Shutdown();
}

}  // namespace
}  // namespace lorimo::render
