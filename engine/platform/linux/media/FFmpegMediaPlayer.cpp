#include "engine/platform/linux/media/FFmpegMediaPlayer.h"

#include <chrono>

#include "engine/platform/linux/LinuxHost.h"
#include "engine/platform/linux/media/MovieDecoder.h"
#include "engine/platform/linux/media/SoundTap.h"
#include "engine/runtime/Engine.h"
#include "foundation/Log.h"

namespace lorimo::platform {

FFmpegMediaPlayer::FFmpegMediaPlayer(int32_t type, std::function<AudioGraph*()> graph)
    : MediaPlayer(type), graph_(std::move(graph)) {
    if (!graph_) graph_ = [] {
        Engine& engine = GetEngine();
        return engine.IsAudioInitialized() ? engine.GetAudioGraph() : nullptr;
    };
    watcher_ = std::thread([this] { Watch(); });
}

FFmpegMediaPlayer::~FFmpegMediaPlayer() {
    {
        std::lock_guard<std::mutex> guard(mutex_);
        stopWatcher_ = true;
    }
    wake_.notify_all();
    watcher_.join();
    decoder_.reset();
    if (tap_) tap_->SetMuted(true);
}

void FFmpegMediaPlayer::Load(const std::string& path, int32_t startTimeMs) {
    std::lock_guard<std::mutex> guard(mutex_);
    decoder_.reset();
    if (tap_) tap_->SetMuted(true);
    tap_.reset();
    paused_ = false;
    std::string error;
    std::unique_ptr<MovieDecoder> decoder = MovieDecoder::Open(path, error);
    if (!decoder) {
        LogFormat(LOG_ERROR, "MediaPlayer: cannot load %s: %s", path.c_str(), error.c_str());
        return;
    }
    MovieDecoder::SoundSink sink;
    AudioGraph* graph = graph_();
    if (decoder->GetInfo().hasAudio && graph) {
        tap_ = std::make_shared<TapContext>(graph, decoder->GetInfo().audioSampleRate);
        tap_->volume.store(volume_);
        sink = [tap = tap_](const float* left, const float* right, size_t n) { tap->Process(left, right, n); };
    }
    if (startTimeMs > 0) decoder->Seek(startTimeMs);
    decoder->Start(std::move(sink));
    decoder_ = std::move(decoder);
}

void FFmpegMediaPlayer::Play() {
    std::lock_guard<std::mutex> guard(mutex_);
    if (!decoder_) return;
    if (tap_ && tap_->muted.load()) tap_->SetMuted(false);
    decoder_->Play();
    paused_ = false;
}

void FFmpegMediaPlayer::Pause() {
    std::lock_guard<std::mutex> guard(mutex_);
    if (!decoder_) return;
    decoder_->Pause();
    paused_ = true;
}

void FFmpegMediaPlayer::Stop() {
    std::lock_guard<std::mutex> guard(mutex_);
    if (!decoder_) return;
    decoder_->Pause();
    decoder_->Seek(0);
    paused_ = false;
    if (tap_) tap_->SetMuted(true);
}

void FFmpegMediaPlayer::SeekTo(int32_t timeMs) {
    std::lock_guard<std::mutex> guard(mutex_);
    if (decoder_) decoder_->Seek(timeMs);
}

int32_t FFmpegMediaPlayer::GetDuration() {
    std::lock_guard<std::mutex> guard(mutex_);
    return decoder_ ? int32_t(decoder_->GetInfo().durationMs) : 0;
}

int32_t FFmpegMediaPlayer::GetPosition() {
    std::lock_guard<std::mutex> guard(mutex_);
    return decoder_ ? int32_t(decoder_->GetPositionMs()) : 0;
}

bool FFmpegMediaPlayer::IsPlaying() {
    std::lock_guard<std::mutex> guard(mutex_);
    return decoder_ && decoder_->IsPlaying() && decoder_->GetPositionMs() < decoder_->GetInfo().durationMs;
}

bool FFmpegMediaPlayer::HasEnded() {
    std::lock_guard<std::mutex> guard(mutex_);
    return decoder_ && !looping_.load() && decoder_->GetInfo().durationMs > 0 &&
           decoder_->GetPositionMs() >= decoder_->GetInfo().durationMs;
}

void FFmpegMediaPlayer::SetVolume(float volume) {
    std::lock_guard<std::mutex> guard(mutex_);
    volume_ = volume;
    if (tap_) tap_->volume.store(volume);
}

void FFmpegMediaPlayer::Watch() {
    std::unique_lock<std::mutex> lock(mutex_);
    while (!stopWatcher_) {
        wake_.wait_for(lock, std::chrono::milliseconds(20));
        if (stopWatcher_ || !decoder_ || !looping_.load() || !decoder_->IsPlaying()) continue;
        const int64_t duration = decoder_->GetInfo().durationMs;
        if (duration > 0 && decoder_->GetPositionMs() >= duration) decoder_->Seek(0);
    }
}

void InstallFFmpegMediaPlayer() {
    LinuxHost::SetMediaPlayerFactory(
        [](int32_t engineType, int32_t) { return std::make_unique<FFmpegMediaPlayer>(engineType); });
}

}  // namespace lorimo::platform
