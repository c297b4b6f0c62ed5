#include "bridge/LOVideoRecordingSession.h"

#include <cstring>
#include <limits>

#include "engine/platform/linux/gl/GLDevice.h"
#include "engine/platform/linux/gl/GPUTexture.h"
#include "engine/runtime/PixelBuffer.h"
#include "foundation/Clock.h"
#include "foundation/Log.h"

namespace lorimo::bridge {

namespace {

bool IsDeliverable(const AudioFormat& format) {
    return format.id == kAudioFormatFloatPCM && (format.formatFlags & kAudioFormatFlagPlanar) != 0 &&
           format.sampleRate > 0 && format.numChannels > 0 && format.samplesPerFrame > 0 &&
           int64_t(format.bytesPerFrame) == int64_t(format.samplesPerFrame) * format.numChannels * int64_t(sizeof(float));
}

int32_t HostTimescale() {
    static const int32_t timescale = int32_t(GetMachTimebase());
    return timescale;
}

}  // namespace

// ---- recorder ----

LOVideoRecorderImpl::VideoRecorderPort::VideoRecorderPort(LOVideoRecorderImpl& recorder, int32_t width, int32_t height)
    : recorder_(recorder) {
    VideoFrameFormat format;
    format.pixelFormat = PixelFormat::RGBA8;
    format.storage = FrameStorage::Texture;
    format.tag = 3;
    format.size = {width, height};
    format.frameRateNumerator = 30;
    format.frameRateDenominator = 1;
    SetFormat(format);
}

LOVideoRecorderImpl::AudioRecorderPort::AudioRecorderPort(LOVideoRecorderImpl& recorder, const AudioFormat& format)
    : recorder_(recorder) {
    // The format is the session's; the port's flag stays unset, as the engine's audio ports do.
    format_.type = MediaType::Audio;
    format_.audio = format;
}

LOVideoRecorderImpl::LOVideoRecorderImpl(std::weak_ptr<LOVideoRecordingSession> session, int32_t width, int32_t height,
                                         const AudioFormat& audioFormat)
    : videoPort_(*this, width, height),
      audioPort_(*this, audioFormat),
      session_(std::move(session)),
      audioFormat_(audioFormat),
      audioFormatValid_(IsDeliverable(audioFormat)) {
    if (!audioFormatValid_)
        LogFormat(LOG_ERROR, "Could not create AudioFormatDescription. Error code: %d", -1);
}

LOVideoRecorderImpl::~LOVideoRecorderImpl() {
    for (auto& [timestamp, buffer] : frames_) buffer->Release();
    frames_.clear();
}

void LOVideoRecorderImpl::OnVideoFrame(IMediaFrame* frame) {
    if (!frame) return;
    // A frame without a device texture (headless rendering) has nothing to copy.
    auto* texture = static_cast<platform::GPUTexture*>(frame->GetNativeHandle());
    if (!texture) return;
    const uint64_t timestamp = uint64_t(frame->GetTimestamp());
    std::shared_ptr<LOVideoRecordingSession> session = session_.lock();
    if (!session) return;
    platform::PixelBuffer* buffer = session->allocateVideoFrame();
    if (!buffer) return;
    const VideoFrameFormat& format = *videoPort_.GetVideoFormat();
    if (buffer->GetFormat() != platform::kPixelFormatBGRA || buffer->GetWidth() != format.size.width ||
        buffer->GetHeight() != format.size.height) {
        LogFormat(LOG_ERROR, "LOVideoRecorderImpl: the frame needs a %dx%d BGRA pixel buffer, not %dx%d of layout %08x",
                  format.size.width, format.size.height, buffer->GetWidth(), buffer->GetHeight(), buffer->GetFormat());
        buffer->Release();
        return;
    }
    if (!readBack_.SetSize(format.size.width, format.size.height) ||
        readBack_.Enqueue(*texture, int64_t(timestamp)) != platform::TextureReadBack::EnqueueResult::Queued) {
        LogMessage(LOG_ERROR, kLogChannel, "LOVideoRecorderImpl: the frame cannot be copied from the graphics device");
        buffer->Release();
        return;
    }
    frames_.emplace_back(timestamp, buffer);
}

void LOVideoRecorderImpl::FlushFrames() {
    std::shared_ptr<LOVideoRecordingSession> session = session_.lock();
    while (!frames_.empty()) {
        // Never a buffer whose copy is still under way: it would be torn or black.
        if (!readBack_.IsFrontReady() && !readBack_.WaitFront(kCopyWaitNs)) {
            LogMessage(LOG_WARN, kLogChannel, "LOVideoRecorderImpl: a frame's copy has not completed; it waits for the next flush");
            return;
        }
        auto [timestamp, buffer] = frames_.front();
        frames_.pop_front();
        const bool filled = readBack_.TakeFront(buffer->GetPlaneBytes(0), buffer->GetPlane(0)->stride, nullptr);
        if (!filled)
            LogMessage(LOG_ERROR, kLogChannel, "LOVideoRecorderImpl: a frame could not be read back; it is dropped");
        else if (session)
            session->onCaptureVideoFrame(buffer, timestamp);
        buffer->Release();
    }
}

void LOVideoRecorderImpl::OnAudioFrame(IMediaFrame* frame) {
    if (!frame) return;
    if (!audioFormatValid_) {
        LogMessage(LOG_ERROR, kLogChannel, "AudioFormatDescription is not initialized!");
        return;
    }
    auto buffer = std::make_shared<LOAudioSampleBuffer>();
    buffer->sampleRate = audioFormat_.sampleRate;
    buffer->channelCount = audioFormat_.numChannels;
    buffer->frameCount = audioFormat_.samplesPerFrame;
    buffer->samples.resize(size_t(audioFormat_.bytesPerFrame) / sizeof(float));
    const void* bytes = frame->Lock();
    if (!bytes) {
        LogMessage(LOG_ERROR, kLogChannel, "AudioRecorderPort: the sound buffer holds no samples; it is dropped");
        return;
    }
    std::memcpy(buffer->samples.data(), bytes, size_t(audioFormat_.bytesPerFrame));
    frame->Unlock();
    buffer->presentationTime = {frame->GetTimestamp(), HostTimescale()};
    if (std::shared_ptr<LOVideoRecordingSession> session = session_.lock()) session->onCaptureAudioFrame(buffer);
}

// ---- session wrapper ----

std::shared_ptr<LOVideoRecordingSession> LOVideoRecordingSession::create(nimbo::IVideoRecordingSession* session) {
    std::shared_ptr<LOVideoRecordingSession> wrapper(new LOVideoRecordingSession(session));
    if (!session) return wrapper;
    const AudioFormat format = session->GetAudioFormat();
    wrapper->videoRecorder_ = std::make_unique<LOVideoRecorderImpl>(wrapper, LOVideoRecorderImpl::kWidth,
                                                                    LOVideoRecorderImpl::kHeight, format);
    session->SetRecorder(wrapper->videoRecorder_.get());
    return wrapper;
}

LOVideoRecordingSession::~LOVideoRecordingSession() { reset(); }

void LOVideoRecordingSession::reset() {
    {
        std::lock_guard<std::mutex> guard(delegateMutex_);
        delegate_.reset();
    }
    // Detached first: once the engine no longer holds the recorder, no frame or mixer callback
    // can reach it (taking the audio port out of the graph waits for a delivery under way).
    if (videoRecordingSession_ && videoRecorder_) videoRecordingSession_->SetRecorder(nullptr);
    videoRecordingSession_ = nullptr;
    videoRecorder_.reset();
}

void LOVideoRecordingSession::start() {
    if (videoRecordingSession_) videoRecordingSession_->Start();
}

void LOVideoRecordingSession::stop() {
    if (videoRecordingSession_) videoRecordingSession_->Stop();
}

void LOVideoRecordingSession::pause() {
    if (videoRecordingSession_) videoRecordingSession_->Pause();
}

void LOVideoRecordingSession::resume() {
    if (videoRecordingSession_) videoRecordingSession_->Resume();
}

bool LOVideoRecordingSession::isEnabled() { return videoRecordingSession_ && videoRecordingSession_->IsEnabled(); }
bool LOVideoRecordingSession::isPaused() { return videoRecordingSession_ && videoRecordingSession_->IsPaused(); }
bool LOVideoRecordingSession::isStopped() { return videoRecordingSession_ && videoRecordingSession_->IsStopped(); }

void LOVideoRecordingSession::setSize(int64_t width, int64_t height) {
    if (!videoRecordingSession_) return;
    constexpr int64_t kMin = std::numeric_limits<int32_t>::min();
    constexpr int64_t kMax = std::numeric_limits<int32_t>::max();
    if (width < kMin || width > kMax || height < kMin || height > kMax) {
        LogFormat(LOG_ERROR, "LOVideoRecordingSession::setSize: %lld x %lld does not fit; the size is kept",
                  static_cast<long long>(width), static_cast<long long>(height));
        return;
    }
    const bool changes = width != videoRecordingSession_->GetWidth() || height != videoRecordingSession_->GetHeight();
    videoRecordingSession_->Resize(int32_t(width), int32_t(height));
    // A new size resets the engine session, which forgets its recorder: it is handed over again.
    if (changes && videoRecorder_) videoRecordingSession_->SetRecorder(videoRecorder_.get());
}

LOTime LOVideoRecordingSession::sourceTime() { return {int64_t(GetMachTime()), HostTimescale()}; }

int32_t LOVideoRecordingSession::timescale() { return HostTimescale(); }

std::shared_ptr<LOHostFrameCaptureDelegate> LOVideoRecordingSession::delegate() {
    std::lock_guard<std::mutex> guard(delegateMutex_);
    return delegate_.lock();
}

void LOVideoRecordingSession::setDelegate(std::weak_ptr<LOHostFrameCaptureDelegate> delegate) {
    std::lock_guard<std::mutex> guard(delegateMutex_);
    delegate_ = std::move(delegate);
}

platform::PixelBuffer* LOVideoRecordingSession::allocateVideoFrame() {
    std::shared_ptr<LOHostFrameCaptureDelegate> target = delegate();
    return target ? target->allocateVideoFrame() : nullptr;
}

void LOVideoRecordingSession::onCaptureVideoFrame(platform::PixelBuffer* buffer, uint64_t timeStamp) {
    if (std::shared_ptr<LOHostFrameCaptureDelegate> target = delegate()) target->onCaptureVideoFrame(buffer, timeStamp);
}

void LOVideoRecordingSession::onCaptureAudioFrame(const std::shared_ptr<const LOAudioSampleBuffer>& buffer) {
    if (std::shared_ptr<LOHostFrameCaptureDelegate> target = delegate()) target->onCaptureAudioFrame(buffer);
}

LOEngineGLContext LOEngineMetalDevice() {
    platform::GLDevice& device = platform::GetGLDevice();
    return {device.GetEGLDisplay(), device.GetEGLContext()};
}

}  // namespace lorimo::bridge
