#include "engine/platform/linux/media/VideoEncoderFFmpeg.h"

#include <cstring>

#include "engine/platform/linux/gl/GL.h"
#include "engine/platform/linux/gl/GLDevice.h"
#include "engine/platform/linux/gl/GPUTexture.h"
#include "foundation/FileSystem.h"
#include "foundation/Log.h"

namespace lorimo::platform {

struct VideoEncoderFFmpeg::ReadBack {
    GLuint buffer = 0;  // pixel-pack buffer holding one BGRA picture
    GPUFence fence;
    int64_t timestamp = 0;
    ~ReadBack() {
        if (buffer != 0 && GetGLDevice().EnsureCurrent()) glDeleteBuffers(1, &buffer);
    }
};

VideoEncoderFFmpeg::VideoEncoderFFmpeg() = default;

VideoEncoderFFmpeg::~VideoEncoderFFmpeg() {
    StopWorker();
    writer_.reset();
    ReleaseReadBacks();
    staging_.reset();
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
    if (!staging_ || staging_->GetWidth() != width_ || staging_->GetHeight() != height_) {
        staging_.reset(GPUTexture::Create(GPUTextureFormat::BGRA8, width_, height_));
        if (!staging_) {
            ReportError(1, "Failed to create the picture copy texture");
            return;
        }
    }
    writer_ = std::move(writer);
    stopWorker_ = false;
    worker_ = std::thread([this] { RunWorker(); });
}

void VideoEncoderFFmpeg::AddVideoFrame(GPUTexture* texture, int64_t timestamp) {
    if (!writer_ || !texture) return;
    GLDevice& device = GetGLDevice();
    if (!device.EnsureCurrent()) {
        ReportError(2, "no graphics device for the picture copy");
        return;
    }
    device.CopyTexture(*staging_, *texture);

    std::unique_ptr<ReadBack> readBack;
    if (!spareReadBacks_.empty()) {
        readBack = std::move(spareReadBacks_.back());
        spareReadBacks_.pop_back();
    } else {
        readBack = std::make_unique<ReadBack>();
        glGenBuffers(1, &readBack->buffer);
        glBindBuffer(GL_PIXEL_PACK_BUFFER, readBack->buffer);
        glBufferData(GL_PIXEL_PACK_BUFFER, GLsizeiptr(width_) * height_ * 4, nullptr, GL_STREAM_READ);
        glBindBuffer(GL_PIXEL_PACK_BUFFER, 0);
    }
    if (!device.BindTextureFramebuffer(*staging_)) {
        ReportError(2, "the picture copy cannot be read");
        return;
    }
    glBindBuffer(GL_PIXEL_PACK_BUFFER, readBack->buffer);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glPixelStorei(GL_PACK_ROW_LENGTH, 0);
    glReadPixels(0, 0, width_, height_, GL_BGRA, GL_UNSIGNED_BYTE, nullptr);
    glBindBuffer(GL_PIXEL_PACK_BUFFER, 0);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    readBack->fence = GPUFence::Insert();
    glFlush();
    readBack->timestamp = timestamp;
    readBacks_.push_back(std::move(readBack));
}

void VideoEncoderFFmpeg::DrainPendingFrames() {
    if (!writer_) return;
    while (!readBacks_.empty() && readBacks_.front()->fence.HasPassed()) {
        {
            std::lock_guard<std::mutex> guard(workerMutex_);
            if (toEncode_.size() + encoding_ >= kEncoderQueueLimit) return;
        }
        std::unique_ptr<ReadBack> readBack = std::move(readBacks_.front());
        readBacks_.pop_front();
        Picture picture;
        picture.timestamp = readBack->timestamp;
        picture.bgra.resize(size_t(width_) * size_t(height_) * 4);
        glBindBuffer(GL_PIXEL_PACK_BUFFER, readBack->buffer);
        const void* mapped = glMapBufferRange(GL_PIXEL_PACK_BUFFER, 0, GLsizeiptr(picture.bgra.size()), GL_MAP_READ_BIT);
        bool ok = mapped != nullptr;
        if (ok) std::memcpy(picture.bgra.data(), mapped, picture.bgra.size());
        if (mapped) glUnmapBuffer(GL_PIXEL_PACK_BUFFER);
        glBindBuffer(GL_PIXEL_PACK_BUFFER, 0);
        readBack->fence = GPUFence();
        spareReadBacks_.push_back(std::move(readBack));
        if (!ok) {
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
    readBacks_.clear();
    spareReadBacks_.clear();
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
    return int32_t(readBacks_.size() + toEncode_.size() + encoding_);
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
