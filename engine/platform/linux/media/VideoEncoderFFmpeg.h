#pragma once
// The recorder's encoder on Linux. A picture is read back from the graphics device at the movie's
// size without stalling it (TextureReadBack); once its read has completed, DrainPendingFrames
// hands the bytes to a worker thread that converts (libswscale) and encodes them into the movie
// (MovieWriter). Sound is written on the thread that delivers it.

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "engine/platform/linux/gl/TextureReadBack.h"
#include "engine/platform/linux/media/MovieWriter.h"
#include "engine/runtime/VideoRecorder.h"

namespace lorimo::platform {

class GPUTexture;

class VideoEncoderFFmpeg final : public VideoEncoder {
public:
    VideoEncoderFFmpeg();
    ~VideoEncoderFFmpeg() override;

    void Start(const Path& output, int64_t startTime, int64_t timescale, const VideoRecordingSettings& settings,
               const AudioFormat& audioFormat) override;
    bool Finish() override;
    void DrainPendingFrames() override;
    void AddVideoFrame(GPUTexture* texture, int64_t timestamp) override;
    void AddAudioSamples(IMediaFrame* frame) override;
    int32_t GetPendingFrameCount() override;

    // Pictures the worker takes at a time before the encoder counts as busy.
    static constexpr size_t kEncoderQueueLimit = 2;

private:
    struct Picture {
        std::vector<uint8_t> bgra;
        int64_t timestamp = 0;
    };

    void RunWorker();
    void StopWorker();
    void ReleaseReadBacks();

    int32_t width_ = 0;
    int32_t height_ = 0;
    int64_t timescale_ = 1;
    AudioFormat audioFormat_;
    std::unique_ptr<MovieWriter> writer_;
    TextureReadBack readBack_;  // main thread

    std::mutex workerMutex_;
    std::condition_variable workerWake_;
    std::deque<Picture> toEncode_;
    size_t encoding_ = 0;  // pictures the worker has taken and not yet written
    bool stopWorker_ = false;
    std::thread worker_;
};

// Makes VideoEncoderFFmpeg what CreateVideoEncoder gives.
void InstallFFmpegVideoEncoder();

}  // namespace lorimo::platform
