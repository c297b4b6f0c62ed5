#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "bridge/LOScreenShareSession.h"

namespace lorimo::bridge {
namespace {

// An engine window's screen-share session, keeping what it was asked.
class FakeSession final : public IScreenShareSession {
public:
    class Port final : public VideoPort {
    public:
        int PortQuery() override { return 0; }
        void OnVideoFrame(IMediaFrame* frame) override {
            textures.push_back(frame->GetNativeHandle());
            times.push_back(frame->GetTimestamp());
        }
        std::vector<void*> textures;
        std::vector<int64_t> times;
    };
    void Start(const VideoFrameFormat& format) override {
        starts.push_back(format);
        started = true;
    }
    void ResizeVideo(int32_t width, int32_t height) override { resizes.emplace_back(width, height); }
    void Stop() override {
        ++stops;
        started = false;
    }
    bool HasStarted() override { return started; }
    VideoPort* GetVideoPort() override { return started ? &port : nullptr; }

    bool started = false;
    int stops = 0;
    std::vector<VideoFrameFormat> starts;
    std::vector<std::pair<int32_t, int32_t>> resizes;
    Port port;
};

// Any pointer stands for the application's texture: the port only passes it on.
platform::GPUTexture* Texture(uintptr_t n) { return reinterpret_cast<platform::GPUTexture*>(n * 16); }

TEST(ScreenShareSessionTest, StartsAtTheTruncatedSizeAndFeedsFramesOnlyWhileStarted) {
    FakeSession engine;
    LOScreenShareSession session(&engine);
    session.updateTexture(Texture(1), 10.0);
    EXPECT_TRUE(engine.port.textures.empty()) << "a frame before start is dropped";

    session.startWithSize(1279.9, 719.5);
    ASSERT_EQ(engine.starts.size(), 1u);
    const VideoFrameFormat& f = engine.starts[0];
    EXPECT_EQ(f.pixelFormat, PixelFormat::BGRA8);
    EXPECT_EQ(f.storage, FrameStorage::Texture);
    EXPECT_EQ(f.tag, 3);
    EXPECT_EQ(f.size.width, 1279);
    EXPECT_EQ(f.size.height, 719);
    EXPECT_EQ(f.frameRateNumerator, 0);
    EXPECT_EQ(f.frameRateDenominator, 1);
    EXPECT_TRUE(session.hasStarted());

    session.updateTexture(Texture(2), 1234.99);
    session.updateTexture(Texture(3), std::nan(""));
    EXPECT_EQ(engine.port.textures, (std::vector<void*>{Texture(2), Texture(3)}));
    EXPECT_EQ(engine.port.times, (std::vector<int64_t>{1234, 0}));

    session.resizeToSize(640.7, 360.2);
    EXPECT_EQ(engine.resizes, (std::vector<std::pair<int32_t, int32_t>>{{640, 360}}));

    session.stop();
    session.stop();
    EXPECT_EQ(engine.stops, 1) << "only a started session is stopped";
    session.updateTexture(Texture(4), 20.0);
    EXPECT_EQ(engine.port.textures.size(), 2u) << "a frame after stop is dropped";
}

TEST(ScreenShareSessionTest, SizesWithoutA32BitWholePartAreRefused) {
    FakeSession engine;
    LOScreenShareSession session(&engine);
    const double bad[] = {std::nan(""), std::numeric_limits<double>::infinity(), 3e9, -3e9};
    for (double value : bad) {
        session.startWithSize(value, 720);
        session.startWithSize(1280, value);
        session.resizeToSize(value, 720);
    }
    EXPECT_TRUE(engine.starts.empty());
    EXPECT_TRUE(engine.resizes.empty());
}

TEST(ScreenShareSessionTest, AfterResetNothingReachesTheEngine) {
    FakeSession engine;
    LOScreenShareSession session(&engine);
    session.startWithSize(800, 600);
    session.reset();
    EXPECT_FALSE(session.hasStarted());
    session.updateTexture(Texture(1), 1);
    session.resizeToSize(400, 300);
    session.stop();
    EXPECT_TRUE(engine.port.textures.empty());
    EXPECT_TRUE(engine.resizes.empty());
    EXPECT_EQ(engine.stops, 0);
}

}  // namespace
}  // namespace lorimo::bridge
