#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <thread>
#include <vector>

#include "engine/runtime/MediaFrame.h"
#include "engine/runtime/PixelBuffer.h"

namespace lorimo {
namespace {

TEST(MediaFrameTest, MemoryFrameLocksExclusivelyAndHoldsItsBytes) {
    const uint8_t bytes[5] = {1, 2, 3, 4, 5};
    IMediaFrame* frame = CreateMemoryBufferMediaFrame(5, bytes);
    EXPECT_EQ(frame->GetNativeHandle(), nullptr);
    EXPECT_EQ(frame->GetTimestamp(), 0);
    frame->SetTimestamp(-42);
    EXPECT_EQ(frame->GetTimestamp(), -42);

    void* block = frame->Lock();
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(std::memcmp(block, bytes, 5), 0);
    EXPECT_EQ(frame->Lock(), nullptr) << "a second Lock before Unlock";
    frame->Unlock();
    EXPECT_EQ(frame->Lock(), block);
    frame->Unlock();
    frame->Unlock();  // unlocking twice is harmless
    frame->Release();

    IMediaFrame* zeroed = CreateMemoryBufferMediaFrame(3);
    auto* z = static_cast<uint8_t*>(zeroed->Lock());
    ASSERT_NE(z, nullptr);
    EXPECT_EQ(z[0] + z[1] + z[2], 0);
    zeroed->Unlock();
    zeroed->Release();

    for (int length : {0, -7}) {
        IMediaFrame* empty = CreateMemoryBufferMediaFrame(length, bytes);
        EXPECT_NE(empty->Lock(), nullptr) << "an empty frame still gives a valid block";
        empty->Unlock();
        empty->Release();
    }
}

TEST(MediaFrameTest, WrappedFramesHaveNoBytesAndPixelBuffersLiveAsLongAsTheFrame) {
    platform::PixelBuffer* buffer = platform::PixelBuffer::Create(platform::kPixelFormatBGRA, 4, 2);
    ASSERT_NE(buffer, nullptr);
    IMediaFrame* frame = CreatePixelBufferMediaFrame(buffer);
    EXPECT_EQ(buffer->RetainCount(), 2);
    buffer->Release();  // the creator lets go; the frame keeps it
    EXPECT_EQ(frame->GetNativeHandle(), buffer);
    EXPECT_EQ(frame->Lock(), nullptr);
    frame->Unlock();

    frame->AddRef();   // a receiver keeps the frame past the push
    frame->Release();  // the producer's reference
    EXPECT_EQ(buffer->RetainCount(), 1);
    EXPECT_EQ(buffer->GetPlaneBytes(0)[7], 0);  // still readable (ASan proves it alive)
    frame->Release();  // the receiver's: deletes the frame and the buffer with it

    int fakeTexture = 0;
    IMediaFrame* textureFrame = CreateTextureMediaFrame(reinterpret_cast<platform::GPUTexture*>(&fakeTexture));
    EXPECT_EQ(textureFrame->GetNativeHandle(), &fakeTexture);
    EXPECT_EQ(textureFrame->Lock(), nullptr);
    textureFrame->Release();
}

TEST(MediaFrameTest, ReferencesFromManyThreadsBalance) {
    IMediaFrame* frame = CreateMemoryBufferMediaFrame(16);
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([frame] {
            for (int i = 0; i < 20000; ++i) {
                frame->AddRef();
                frame->Release();
            }
        });
    }
    for (auto& thread : threads) thread.join();
    frame->Release();  // the last reference: ASan reports a leak or a double free otherwise
}

struct TestVideoPort final : VideoPort {
    int PortQuery() override { return 0; }
    void OnVideoFrame(IMediaFrame* frame) override { kept = frame; frame->AddRef(); }
    IMediaFrame* kept = nullptr;
};

struct TestAudioPort final : AudioPort {
    int PortQuery() override { return 0; }
    void OnAudioFrame(IMediaFrame*) override {}
};

TEST(MediaFrameTest, PortsCarryTheirFormat) {
    TestVideoPort video;
    EXPECT_EQ(video.GetFormat()->type, MediaType::Audio) << "a fresh port's record is zeroed";
    EXPECT_EQ(video.GetVideoFormat()->size.width, 0);
    EXPECT_EQ(video.GetVideoFormat()->size.height, 0);
    EXPECT_EQ(static_cast<int32_t>(video.GetVideoFormat()->pixelFormat), 0);

    video.SetFormat(VideoFrameFormat{PixelFormat::BGRA8, FrameStorage::PixelBuffer, 0, {1280, 720}, 0, 1});
    EXPECT_EQ(video.GetFormat()->type, MediaType::Video);
    EXPECT_EQ(video.GetVideoFormat()->size.width, 1280);
    EXPECT_EQ(video.GetVideoFormat()->storage, FrameStorage::PixelBuffer);
    EXPECT_EQ(video.GetVideoFormat()->frameRateDenominator, 1);

    IMediaFrame* frame = CreateMemoryBufferMediaFrame(4);
    video.OnVideoFrame(frame);
    frame->Release();
    video.kept->Release();

    TestAudioPort audio;
    audio.SetFormat(AudioFormat{kAudioFormatFloatPCM, 48000, 2, 2400, 19200, kAudioFormatFlagPlanar});
    EXPECT_EQ(audio.GetFormat()->type, MediaType::Audio);
    EXPECT_EQ(audio.GetAudioFormat()->bytesPerFrame, 19200);
    EXPECT_EQ(audio.GetAudioFormat()->formatFlags, 1u);
}

TEST(PixelBufferTest, PlaneLayoutsFollowTheFormat) {
    struct Case {
        uint32_t format;
        int32_t width, height;
        std::vector<std::array<int32_t, 3>> planes;  // width, height, bytes per element
    };
    const Case cases[] = {
        {platform::kPixelFormatRGBA, 3, 3, {{3, 3, 4}}},
        {platform::kPixelFormat420BiplanarVideo, 8, 4, {{8, 4, 1}, {4, 2, 2}}},
        {platform::kPixelFormat420PlanarFull, 8, 4, {{8, 4, 1}, {4, 2, 1}, {4, 2, 1}}},
        {platform::kPixelFormat422PackedUYVY, 8, 3, {{4, 3, 4}}},
    };
    for (const Case& c : cases) {
        platform::PixelBuffer* buffer = platform::PixelBuffer::Create(c.format, c.width, c.height);
        ASSERT_NE(buffer, nullptr);
        ASSERT_EQ(buffer->GetPlaneCount(), int32_t(c.planes.size()));
        size_t offset = 0;
        for (int32_t i = 0; i < buffer->GetPlaneCount(); ++i) {
            const auto* plane = buffer->GetPlane(i);
            EXPECT_EQ(plane->width, c.planes[size_t(i)][0]);
            EXPECT_EQ(plane->height, c.planes[size_t(i)][1]);
            EXPECT_EQ(plane->bytesPerElement, c.planes[size_t(i)][2]);
            EXPECT_EQ(plane->offset, offset);
            offset += size_t(plane->stride) * size_t(plane->height);
        }
        EXPECT_EQ(buffer->GetPlane(buffer->GetPlaneCount()), nullptr);
        buffer->Release();
    }
    EXPECT_EQ(platform::PixelBuffer::Create(platform::kPixelFormat420PlanarVideo, 7, 4), nullptr);
    EXPECT_EQ(platform::PixelBuffer::Create(platform::kPixelFormat422PackedYUYV, 7, 4), nullptr);
    EXPECT_EQ(platform::PixelBuffer::Create(platform::kPixelFormatBGRA, 0, 4), nullptr);
    EXPECT_EQ(platform::PixelBuffer::Create(platform::kPixelFormatBGRA, 1 << 20, 1 << 20), nullptr);
    EXPECT_EQ(platform::PixelBuffer::Create(platform::MakeFourCC('x', 'x', 'x', 'x'), 2, 2), nullptr);
}

}  // namespace
}  // namespace lorimo
