#include "engine/platform/linux/media/VideoPlayback.h"

#include <algorithm>
#include <cmath>
#include <mutex>

#include "engine/platform/linux/media/MovieDecoder.h"
#include "engine/platform/linux/media/SoundTap.h"
#include "engine/runtime/Engine.h"
#include "engine/runtime/PixelBuffer.h"
#include "foundation/Log.h"

namespace lorimo::platform {

VideoPlayer::VideoPlayer(VideoPlayback* owner) : owner_(owner) {}

VideoPlayer::~VideoPlayer() {
    if (opening_) opening_->cancelled.store(true);
    decoder_.reset();  // its thread feeds the tap
    decoderNode_.reset();
    tap_.reset();
}

void VideoPlayer::QueueLoad(const std::string& path) {
    path_ = path;
    owner_->QueueLoad(this);
}

int VideoPlayer::AddLoadListener(LoadListener listener) {
    if (!listener) return 0;
    if (loaded_ || failed_) {
        listener(this, loaded_ && !failed_);
        return 0;
    }
    const int id = nextListenerId_++;
    listeners_.emplace_back(id, std::move(listener));
    return id;
}

void VideoPlayer::RemoveLoadListener(int id) {
    for (size_t i = 0; i < listeners_.size(); ++i) {
        if (listeners_[i].first != id) continue;
        std::swap(listeners_[i], listeners_.back());
        listeners_.pop_back();
        return;
    }
}

void VideoPlayer::Load() {
    if (opening_) opening_->cancelled.store(true);
    decoder_.reset();
    loaded_ = failed_ = false;
    opening_ = std::make_shared<MovieOpening>();
    opening_->path = path_;
    owner_->Open(opening_);
}

void VideoPlayer::Opened(std::unique_ptr<MovieDecoder> decoder) {
    const MovieTrackInfo& info = decoder->GetInfo();
    const int w = info.width, h = info.height;
    auto is = [&](double a, double b, double c, double d) {
        return info.a == a && info.b == b && info.c == c && info.d == d;
    };
    if (is(0, 1, -1, 0)) {
        width_ = h, height_ = w, row0_ = {0, 1, 0}, row1_ = {-1, 0, 1};
    } else if (is(-1, 0, 0, -1)) {
        width_ = w, height_ = h, row0_ = {-1, 0, 1}, row1_ = {0, -1, 1};
    } else if (is(0, -1, 1, 0)) {
        width_ = h, height_ = w, row0_ = {0, -1, 1}, row1_ = {1, 0, 0};
    } else {
        width_ = w, height_ = h, row0_ = {1, 0, 0}, row1_ = {0, 1, 0};
    }

    MovieDecoder::SoundSink sink;
    AudioGraph* graph = owner_->GetAudioGraph();
    if (info.hasAudio && graph) {
        auto tap = std::make_shared<TapContext>(graph, info.audioSampleRate);
        std::weak_ptr<TapContext> weak = tap;
        decoderNode_ = std::make_unique<AudioDecoderNode>(std::shared_ptr<AudioMixerInputSlot>(tap, &tap->slot),
                                                          [weak](bool muted) {
                                                              if (auto context = weak.lock()) context->SetMuted(muted);
                                                          });
        tap_ = tap;
        sink = [tap](const float* left, const float* right, size_t n) { tap->Process(left, right, n); };
    }
    decoder->Start(std::move(sink));
    decoder_ = std::move(decoder);
}

void VideoPlayer::Fail(const std::string& reason) {
    LogFormat(LOG_ERROR, "VideoPlayer: Failed to load video %s: %s", path_.c_str(), reason.c_str());
    failed_ = true;
    std::vector<std::pair<int, LoadListener>> listeners;
    listeners.swap(listeners_);
    for (auto& entry : listeners) entry.second(this, false);
}

void VideoPlayer::UpdateLoadState() {
    if (loaded_ || failed_) return;
    if (opening_) {
        std::unique_ptr<MovieDecoder> decoder;
        std::string error;
        {
            std::lock_guard<std::mutex> guard(opening_->mutex);
            if (!opening_->done) return;
            decoder = std::move(opening_->decoder);
            error = opening_->error;
        }
        opening_.reset();
        if (!decoder) {
            // A movie that cannot be opened is a failed load: its listeners hear it.
            Fail(error);
            return;
        }
        Opened(std::move(decoder));
    }
    if (!decoder_) return;
    if (decoder_->HasFailed()) {
        Fail(decoder_->GetError());
        return;
    }
    if (!decoder_->IsReady()) return;
    loaded_ = true;
    std::vector<std::pair<int, LoadListener>> listeners;
    listeners.swap(listeners_);
    for (auto& entry : listeners) entry.second(this, true);
}

bool VideoPlayer::UpdateTexture(GPUTexture* destination, bool flag, bool force) {
    (void)flag;  // the GL copy has no option for it
    if (!decoder_ || !destination) return false;
    if (!IsPlaying() && !force) return false;
    PixelBuffer* picture = decoder_->TakeDuePicture(force);
    if (!picture) return false;
    const bool drawn = DrawPixelBufferToTexture(*destination, row0_, row1_, picture);
    picture->Release();
    if (!drawn) LogMessage(LOG_WARN, kLogChannel, "Failed to get pixel buffer");
    return drawn;
}

void VideoPlayer::Play() {
    if (decoder_) decoder_->Play();
}

void VideoPlayer::Pause() {
    if (decoder_) decoder_->Pause();
}

bool VideoPlayer::IsPlaying() {
    return decoder_ && decoder_->IsPlaying() && decoder_->GetPositionMs() < decoder_->GetInfo().durationMs;
}

void VideoPlayer::SeekTo(int timeMs) {
    if (decoder_) decoder_->Seek(timeMs);
}

int VideoPlayer::GetCurrentTime() { return decoder_ ? int(decoder_->GetPositionMs()) : 0; }

bool VideoPlayer::IsAtEnd() { return GetDuration() == GetCurrentTime(); }

int VideoPlayer::GetDuration() { return decoder_ ? int(decoder_->GetInfo().durationMs) : 0; }

void VideoPlayer::SetVolume(float volume) {
    if (decoderNode_ && tap_) tap_->volume.store(volume);
}

float VideoPlayer::GetVolume() { return decoderNode_ && tap_ ? tap_->volume.load() : 0.0f; }

VideoPlayback::VideoPlayback(std::function<AudioGraph*()> graph) : graph_(std::move(graph)) {}

VideoPlayback::~VideoPlayback() {
    pendingLoads_.clear();
    players_.clear();
    {
        std::lock_guard<std::mutex> guard(openMutex_);
        stopOpener_ = true;
        toOpen_.clear();
    }
    openWake_.notify_all();
    if (opener_.joinable()) opener_.join();  // a movie being opened is finished and dropped
}

void VideoPlayback::Open(std::shared_ptr<MovieOpening> opening) {
    {
        std::lock_guard<std::mutex> guard(openMutex_);
        toOpen_.push_back(std::move(opening));
    }
    if (!opener_.joinable()) opener_ = std::thread([this] { RunOpener(); });
    openWake_.notify_one();
}

void VideoPlayback::RunOpener() {
    std::unique_lock<std::mutex> lock(openMutex_);
    for (;;) {
        openWake_.wait(lock, [this] { return stopOpener_ || !toOpen_.empty(); });
        if (stopOpener_) return;
        std::shared_ptr<MovieOpening> opening = std::move(toOpen_.front());
        toOpen_.pop_front();
        if (opening->cancelled.load()) continue;
        lock.unlock();
        std::string error;
        std::unique_ptr<MovieDecoder> decoder = MovieDecoder::Open(opening->path, error);
        {
            std::lock_guard<std::mutex> guard(opening->mutex);
            opening->decoder = std::move(decoder);
            opening->error = std::move(error);
            opening->done = true;
        }
        // A cancelled opening's movie goes with the last reference (this one or the player's).
        opening.reset();
        lock.lock();
    }
}

AudioGraph* VideoPlayback::GetAudioGraph() const {
    if (graph_) return graph_();
    Engine& engine = GetEngine();
    return engine.IsAudioInitialized() ? engine.GetAudioGraph() : nullptr;
}

void VideoPlayback::Update(double nowMs) {
    (void)nowMs;
    if (!pendingLoads_.empty()) {
        VideoPlayer* player = pendingLoads_.back();
        pendingLoads_.pop_back();
        player->Load();
    }
    for (size_t i = 0; i < players_.size(); ++i) players_[i]->UpdateLoadState();
}

IVideoPlayer* VideoPlayback::CreatePlayer() {
    players_.push_back(std::make_unique<VideoPlayer>(this));
    return players_.back().get();
}

void VideoPlayback::DestroyPlayer(IVideoPlayer* player) {
    auto found = std::find_if(players_.begin(), players_.end(), [&](const auto& p) { return p.get() == player; });
    if (found == players_.end()) return;
    std::swap(*found, players_.back());
    std::unique_ptr<VideoPlayer> gone = std::move(players_.back());
    players_.pop_back();
    auto pending = std::find(pendingLoads_.begin(), pendingLoads_.end(), gone.get());
    if (pending != pendingLoads_.end()) {
        std::swap(*pending, pendingLoads_.back());
        pendingLoads_.pop_back();
    }
}

void InstallFFmpegVideoPlayback() {
    SetVideoPlaybackBackendFactory([] { return std::make_unique<VideoPlayback>(); });
}

}  // namespace lorimo::platform
