#include <gtest/gtest.h>

#include "engine/render/scene3d/Scene3DCaches.h"

namespace lorimo::render {
namespace {

TEST(Scene3DCachesTest, BlurTargetsAreThePowerOfTwoOfTheViewportsLargerSide) {
    struct Case {
        float w, h;
        int32_t side;
    } cases[] = {{1280, 720, 2048}, {2600, 1200, 4096}, {1024, 768, 1024}, {300, 1025, 2048}, {0, 0, 1}, {-5, 1, 1}};
    for (const Case& c : cases) EXPECT_EQ(BlurTargetSide(c.w, c.h), c.side) << c.w << "x" << c.h;
    EXPECT_EQ(NextPowerOfTwo(1 << 30), 1 << 30);
    EXPECT_EQ(NextPowerOfTwo((1 << 30) + 1), 1 << 30) << "never overflows";
}

TEST(Scene3DCachesTest, ShadowPicturesFitTheTargetAndShrinkForWideBlurs) {
    struct Case {
        const char* what;
        Float2 projected;
        Box2f box;
        float radius;
        int32_t width, height, lowerWidth, lowerPasses;
        float downscale;
    } cases[] = {
        // sigma 4: boxes of 7 (two passes) and 9 at full size.
        {"on screen as in the scene", {300, 150}, Box2f(0, 0, 300, 150), 4, 300, 150, 7, 2, 1},
        // Twice as large on screen: sigma 8 pixels, boxes still narrow enough.
        {"magnified", {600, 300}, Box2f(0, 0, 300, 150), 4, 600, 300, 15, 2, 1},
        // Wider than the target: fitted into 2048 keeping 4:1; sigma 2048/400 x 1.
        {"fitted", {4000, 1000}, Box2f(0, 0, 400, 100), 1, 2048, 512, 9, 1, 1},
        {"fitted tall", {1000, 4000}, Box2f(0, 0, 100, 400), 0, 512, 2048, 1, 3, 1},
        // sigma 20 needs boxes of 39: halved once to boxes of 19.
        {"downscaled", {300, 150}, Box2f(0, 0, 300, 150), 20, 150, 75, 19, 2, 2},
        {"tiny", {0.2f, 0.5f}, Box2f(0, 0, 1, 1), 0, 1, 1, 1, 3, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const ShadowRenderSize size = ComputeShadowRenderSize(c.projected, 2048, c.box, c.radius, 20);
        EXPECT_EQ(size.width, c.width);
        EXPECT_EQ(size.height, c.height);
        EXPECT_EQ(size.lowerWidth, c.lowerWidth);
        EXPECT_EQ(size.upperWidth, c.lowerWidth + 2);
        EXPECT_EQ(size.lowerPasses, c.lowerPasses);
        EXPECT_EQ(size.downscale, c.downscale);
    }
}

TEST(Scene3DCachesTest, CachedShapeImagesFollowTheOutlineAndTheScreenSize) {
    struct Case {
        const char* what;
        Box2f outline;
        Float2 projected;
        int32_t a, b, cacheWidth, cacheHeight;
    } cases[] = {
        {"wide", Box2f(0, 0, 300, 100), {500, 167}, 512, 170, 512, 256},
        {"wide and small on screen", Box2f(10, 10, 310, 110), {20, 7}, 64, 21, 64, 32},
        {"wider than the viewport", Box2f(0, 0, 300, 100), {5000, 1667}, 2048, 682, 2048, 1024},
        {"tall", Box2f(0, 0, 100, 300), {100, 300}, 170, 512, 256, 512},
        {"square", Box2f(-5, -5, 5, 5), {100, 100}, 128, 128, 128, 128},
        {"tall, taller than the viewport", Box2f(0, 0, 10, 100), {300, 3000}, 204, 2048, 256, 2048},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const TSize<int> image = CachedShapeImageSize(c.outline, c.projected, 1920, 1080);
        EXPECT_EQ(image.width, c.a);
        EXPECT_EQ(image.height, c.b);
        const TSize<int> cache = ObjectCacheSize(image);
        EXPECT_EQ(cache.width, c.cacheWidth);
        EXPECT_EQ(cache.height, c.cacheHeight);
    }
    EXPECT_EQ(CachedShapeImageSize(Box2f(0, 0, 300, 0), {500, 0}, 1920, 1080), (TSize<int>{0, 0}));
}

}  // namespace
}  // namespace lorimo::render
