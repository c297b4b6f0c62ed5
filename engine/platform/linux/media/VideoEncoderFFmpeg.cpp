#include "engine/platform/linux/media/VideoEncoderFFmpeg.h"

#include <cstring>

#include "foundation/FileSystem.h"
#include "foundation/Log.h"

namespace lorimo::platform {

VideoEncoderFFmpeg::VideoEncoderFFmpeg() = default;

VideoEncoderFFmpeg::~VideoEncoderFFmpeg() {
    StopWorker();
    writer_.reset();
    ReleaseReadBacks();
    readBack_.Release();
}

void VideoEncoderFFmpeg::Start(const Path& output, int64_t startTime, int64_t timescale,
                               const VideoRecordingSettings& settings, const AudioFormat& audioFormat) {
    (void)startTime;  // the movie starts at zero; pictures and sound are stamped from there
    StopWorker();
    writer_.reset();
    ReleaseReadBacks();
    if (settings.codec != int32_t(VideoCodec::H264) && settings.codec != int32_t(VideoCodec::HEVC)) {
        ReportError(1, "Unsupported codec");
        return;
    }
    width_ = settings.width;
    height_ = settings.height;
    timescale_ = timescale;
    audioFormat_ = audioFormat;

    const std::string path = GetFileSystem().GetFullPath(output);
    MovieWriterSettings movie;
    movie.width = settings.width;
    movie.height = settings.height;
    movie.frameRate = settings.frameRate;
    movie.videoBitrate = settings.videoBitrate;
    movie.codec = settings.codec;
    movie.audioBitrate = settings.audioBitrate;
    movie.timescale = timescale;
    // Sound only in the planar float format the audio graph delivers.
    if (audioFormat.id == kAudioFormatFloatPCM && (audioFormat.formatFlags & kAudioFormatFlagPlanar) != 0) {
        movie.audioSampleRate = audioFormat.sampleRate;
        movie.audioChannels = audioFormat.numChannels;
    }
    auto writer = std::make_unique<MovieWriter>();
    std::string error;
    if (!writer->Open(path, movie, error)) {
        ReportError(1, error);
        return;
    }
    if (!readBack_.SetSize(width_, height_)) {
        ReportError(1, "Failed to create the picture copy texture");
        return;
    }
    writer_ = std::move(writer);
    stopWorker_ = false;
    worker_ = std::thread([this] { RunWorker(); });
}

void VideoEncoderFFmpeg::AddVideoFrame(GPUTexture* texture, int64_t timestamp) {
    if (!writer_ || !texture) return;
    switch (readBack_.Enqueue(*texture, timestamp)) {
        case TextureReadBack::EnqueueResult::Queued: break;
        case TextureReadBack::EnqueueResult::NoDevice:
            ReportError(2, "no graphics device for the picture copy");
            break;
        case TextureReadBack::EnqueueResult::NoSize:
        case TextureReadBack::EnqueueResult::Unreadable:
            ReportError(2, "the picture copy cannot be read");
            break;
    }
}

void VideoEncoderFFmpeg::DrainPendingFrames() {
    if (!writer_) return;
    while (readBack_.IsFrontReady()) {
        {
            std::lock_guard<std::mutex> guard(workerMutex_);
            if (toEncode_.size() + encoding_ >= kEncoderQueueLimit) return;
        }
        Picture picture;
        picture.bgra.resize(size_t(width_) * size_t(height_) * 4);
        if (!readBack_.TakeFront(picture.bgra.data(), 0, &picture.timestamp)) {
            ReportError(2, "add video frame failed");
            continue;
        }
        {
            std::lock_guard<std::mutex> guard(workerMutex_);
            toEncode_.push_back(std::move(picture));
        }
        workerWake_.notify_one();
    }
}

void VideoEncoderFFmpeg::RunWorker() {
    std::unique_lock<std::mutex> lock(workerMutex_);
    for (;;) {
        workerWake_.wait(lock, [this] { return stopWorker_ || !toEncode_.empty(); });
        if (toEncode_.empty()) return;  // stopping, and nothing left to encode
        Picture picture = std::move(toEncode_.front());
        toEncode_.pop_front();
        ++encoding_;
        lock.unlock();
        std::string error;
        const bool written = writer_->WriteVideo(picture.bgra.data(), width_ * 4, picture.timestamp, error);
        if (!written) LogFormat(LOG_ERROR, "VideoEncoderFFmpeg: picture not written: %s", error.c_str());
        lock.lock();
        --encoding_;
        if (!written) {
            lock.unlock();
            ReportError(2, "add video frame failed");
            lock.lock();
        }
    }
}

void VideoEncoderFFmpeg::StopWorker() {
    if (!worker_.joinable()) return;
    {
        std::lock_guard<std::mutex> guard(workerMutex_);
        stopWorker_ = true;
    }
    workerWake_.notify_all();
    worker_.join();
}

void VideoEncoderFFmpeg::ReleaseReadBacks() {
    readBack_.DropPending();
    std::lock_guard<std::mutex> guard(workerMutex_);
    toEncode_.clear();
}

void VideoEncoderFFmpeg::AddAudioSamples(IMediaFrame* frame) {
    if (!writer_ || !writer_->HasAudio() || !frame) return;
    const int32_t channels = audioFormat_.numChannels;
    auto* bytes = static_cast<const float*>(frame->Lock());
    if (!bytes) return;
    const int64_t timestamp = frame->GetTimestamp();
    const int32_t samples = audioFormat_.bytesPerFrame / (channels * 4);
    const float* planes[8] = {};
    for (int32_t c = 0; c < channels && c < 8; ++c) planes[c] = bytes + size_t(c) * size_t(samples);
    std::string error;
    const bool written = writer_->WriteAudio(planes, samples, timestamp, error);
    frame->Unlock();
    if (!written) {
        LogFormat(LOG_ERROR, "VideoEncoderFFmpeg: sound not written: %s", error.c_str());
        ReportError(3, "add audio samples failed");
    }
}

int32_t VideoEncoderFFmpeg::GetPendingFrameCount() {
    std::lock_guard<std::mutex> guard(workerMutex_);
    return int32_t(readBack_.GetPendingCount() + toEncode_.size() + encoding_);
}

bool VideoEncoderFFmpeg::Finish() {
    if (!writer_) return false;
    StopWorker();  // encodes what it was given first
    ReleaseReadBacks();
    std::string error;
    const bool complete = writer_->Finish(error);
    writer_.reset();
    if (!complete) ReportError(2, "Failed to finish writing: " + error);
    return complete;
}

void InstallFFmpegVideoEncoder() {
    SetVideoEncoderFactory([] { return std::make_unique<VideoEncoderFFmpeg>(); });
}

}  // namespace lorimo::platform
