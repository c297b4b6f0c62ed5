#include <gtest/gtest.h>

#include "engine/render/images/RenderImage.h"
#include "engine/render/testing/RenderTestSupport.h"
#include "foundation/testing/LogCapture.h"
#include "foundation/testing/TempDir.h"

namespace lorimo::render {
namespace {

using test::AsMemory;
using test::Rgba;
using test::TestServices;

// Counts loads and makes a texture of the given size each time.
class CountingLoader final : public IImageLoader {
public:
    explicit CountingLoader(int* loads, int32_t size = 8) : loads_(loads), size_(size) {}
    void LoadImage(Image& image) override {
        ++*loads_;
        std::vector<uint8_t> pixels(size_t(size_ * size_ * 4), 0x11);
        if (image.CreateTexture(size_, size_, kTextureFormatRGBA8)) image.Upload(pixels.data());
    }
    bool IsLoading() override { return false; }

private:
    int* loads_;
    int32_t size_;
};

TEST(RenderImageCache, BuiltInImagesHaveTheirPixels) {
    TestServices services;
    struct Case {
        const char* name;
        int32_t size;
        uint32_t corner, center;
    };
    const Case cases[] = {
        {"_error", 16, Rgba(255, 255, 255, 255), Rgba(32, 32, 32, 255)},
        {"_gray", 16, Rgba(192, 192, 192, 255), Rgba(192, 192, 192, 255)},
        {"_placeholder", 16, Rgba(48, 48, 48, 64), Rgba(48, 48, 48, 64)},
        {"_1x1transparent", 1, 0, 0},
    };
    for (const Case& c : cases) {
        Image* image = services.cache.FindImage(c.name);
        ASSERT_NE(image, nullptr) << c.name;
        EXPECT_FALSE(image->IsManaged());
        EXPECT_EQ(image->GetSize(), (TSize<int>{c.size, c.size}));
        ASSERT_TRUE(image->IsTextureValid()) << c.name;
        auto* texture = AsMemory(image->GetTexture());
        EXPECT_EQ(texture->Pixel(0, 0), c.corner) << c.name;
        EXPECT_EQ(texture->Pixel(c.size / 2, c.size / 2), c.center) << c.name;
    }
}

TEST(RenderImageCache, NamesAreUniqueUntilDestroyed) {
    TestServices services;
    int loads = 0;
    Image* first = services.cache.CreateImage("pic", true, false);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(services.cache.CreateImage("pic", false, std::make_unique<CountingLoader>(&loads), false), nullptr);
    EXPECT_EQ(services.cache.FindImage("pic"), first) << "the first is unaffected";
    EXPECT_EQ(first->GetSize(), (TSize<int>{1, 1})) << "no texture yet";
    services.cache.DestroyImage(first);
    EXPECT_EQ(services.cache.FindImage("pic"), nullptr);
    EXPECT_NE(services.cache.CreateImage("pic", false, false), nullptr);
}

TEST(RenderImageCache, EvictedManagedImagesReloadOnRequest) {
    // Managed 8 x 8 textures cost 256 bytes + 32; the built-in images are unmanaged.
    TestServices services(1 << 20);
    services.cache.Init(607);  // budget 576: exactly two
    int loadsA = 0, loadsB = 0, loadsC = 0;
    Image* a = services.cache.CreateImage("a", true, std::make_unique<CountingLoader>(&loadsA), false);
    Image* b = services.cache.CreateImage("b", true, std::make_unique<CountingLoader>(&loadsB), false);
    Image* c = services.cache.CreateImage("c", true, std::make_unique<CountingLoader>(&loadsC), false);
    services.frame = 1;
    a->RequestTexture();
    services.frame = 2;
    b->RequestTexture();
    EXPECT_TRUE(a->IsTextureValid());
    EXPECT_TRUE(b->IsTextureValid());
    EXPECT_TRUE(services.cache.CanLoad(*c)) << "full, but c (never used) stamps the largest frame";

    services.frame = 3;
    c->RequestTexture();  // evicts a, the least recently used
    EXPECT_EQ(a->GetTexture(), nullptr);
    EXPECT_FALSE(a->IsTextureValid());
    EXPECT_TRUE(c->IsTextureValid());
    EXPECT_EQ(loadsA, 1);

    // Full: an image last used before the least recent resident one has no room.
    a->SetLastUseFrame(1);
    EXPECT_FALSE(services.cache.CanLoad(*a));
    a->SetLastUseFrame(4);
    EXPECT_TRUE(services.cache.CanLoad(*a));

    services.frame = 4;
    a->RequestTexture();
    EXPECT_EQ(loadsA, 2) << "the loader runs again for an evicted texture";
    EXPECT_TRUE(a->IsTextureValid());

    // A valid image's request never raises its stamp; GetTexture does.
    c->RequestTexture(2);
    EXPECT_EQ(c->GetLastUseFrame(), 2);
    c->RequestTexture(9);
    EXPECT_EQ(c->GetLastUseFrame(), 2);
    EXPECT_EQ(loadsC, 1);
    services.frame = 5;
    c->GetTexture();
    EXPECT_EQ(c->GetLastUseFrame(), 5);
}

TEST(RenderImageCache, ANewTextureReplacesTheManagedImagesOldSlot) {
    TestServices services;
    Image* image = services.cache.CreateImage("twice", true, false);
    image->CreateTexture(4, 4, kTextureFormatRGBA8);
    const int32_t before = services.cache.GetTextureCache()->GetStats().entryCount;
    ASSERT_NE(image->CreateTexture(8, 8, kTextureFormatRGBA8), nullptr);
    EXPECT_EQ(services.cache.GetTextureCache()->GetStats().entryCount, before) << "one texture per image";
    EXPECT_EQ(image->GetTexture()->GetWidth(), 8);
    services.cache.DestroyImage(image);
    EXPECT_EQ(services.cache.GetTextureCache()->GetStats().entryCount, before - 1);
}

TEST(RenderImageCache, SuspendReportsOneByOneUntilReloaded) {
    TestServices services;
    int loads = 0;
    Image* managed = services.cache.CreateImage("m", true, std::make_unique<CountingLoader>(&loads, 4), false);
    Image* unmanaged = services.cache.CreateImage("u", false, std::make_unique<CountingLoader>(&loads, 6), false);
    managed->RequestTexture();
    unmanaged->RequestTexture();
    EXPECT_EQ(unmanaged->GetSize(), (TSize<int>{6, 6}));
    services.cache.Suspend();
    EXPECT_EQ(services.backend.live, 0) << "every texture is dropped";
    EXPECT_EQ(managed->GetSize(), (TSize<int>{1, 1}));
    EXPECT_EQ(unmanaged->GetSize(), (TSize<int>{1, 1}));
    EXPECT_EQ(unmanaged->GetTextureSize(), (TSize<int>{1, 1}));
    EXPECT_EQ(services.cache.FindImage("m"), managed) << "names and loaders stay";

    services.cache.Resume(64 << 20);
    EXPECT_TRUE(services.cache.FindImage("_gray")->IsTextureValid()) << "built-in images come back at once";
    EXPECT_FALSE(managed->IsTextureValid());
    managed->RequestTexture();
    EXPECT_EQ(managed->GetSize(), (TSize<int>{4, 4}));
}

TEST(RenderImageCache, FileAndGeneratorLoaders) {
    TestServices services;
    lorimo::test::TempDir dir;
    lorimo::test::LogCapture log;

    // A file image: premultiplied on upload; a missing file is tried again at each request.
    const Path path = test::WritePng(dir / "half.png", 3, 2, Rgba(200, 100, 50, 128));
    Image* file = services.cache.CreateFileImage("file", path, false, false);
    file->RequestTexture();
    ASSERT_TRUE(file->IsTextureValid());
    EXPECT_EQ(file->GetSize(), (TSize<int>{3, 2}));
    const uint32_t premultiplied = AsMemory(file->GetTexture())->Pixel(2, 1);
    EXPECT_NEAR(int(premultiplied & 0xFF), 100, 1);
    EXPECT_EQ(premultiplied >> 24, 128u);

    Image* missing = services.cache.CreateFileImage("missing", Path(PathLocation::NONE, dir / "none.png"), true, false);
    missing->RequestTexture();
    EXPECT_FALSE(missing->IsTextureValid());
    test::WritePng(dir / "none.png", 2, 2, Rgba(1, 2, 3, 255));
    missing->RequestTexture();
    EXPECT_TRUE(missing->IsTextureValid());

    // A generator without data logs and leaves the image without texture.
    Image* empty = services.cache.CreateGeneratedImage("empty", [] { return image::ImageDataPtr(); }, false);
    ASSERT_NE(empty, nullptr);
    EXPECT_FALSE(empty->IsTextureValid());
    EXPECT_TRUE(log.Contains("ERROR ImageGenerator::LoadImage: generator function returned null image data"));

    // Padded generator data: the texture takes the allocated size, the picture the logical one.
    Image* padded = services.cache.CreateGeneratedImage(
        "padded",
        [] {
            auto data = image::AllocateImage(3, 5, image::PixelFormat::Gray, image::ImageAllocPadding::PowerOfTwo);
            std::memset(data->Pixels(), 0x40, size_t(data->stride) * size_t(data->allocHeight));
            return data;
        },
        false);
    EXPECT_EQ(padded->GetSize(), (TSize<int>{3, 5}));
    EXPECT_EQ(padded->GetTextureSize(), (TSize<int>{4, 8}));
    EXPECT_EQ(padded->GetTexture()->GetFormat(), kTextureFormatRGBA8) << "image data rows are RGBA";
    EXPECT_EQ(AsMemory(padded->GetTexture())->Pixel(3, 7), 0x40404040u);

    // Texture creation failure: the ERROR line, no texture, the sizes unchanged.
    services.backend.failTextures = true;
    Image* failing = services.cache.CreateImage("failing", false, false);
    EXPECT_EQ(failing->CreateTexture(4, 4, kTextureFormatRGBA8), nullptr);
    EXPECT_TRUE(log.Contains("ERROR Failed to create texture for image failing @ 0x"));
    EXPECT_EQ(failing->GetTextureSize(), (TSize<int>{1, 1}));
    failing->Upload(nullptr);
    EXPECT_FALSE(failing->IsTextureValid());
}

}  // namespace
}  // namespace lorimo::render
