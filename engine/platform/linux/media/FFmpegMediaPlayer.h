#pragma once
// The host's media player on Linux (the viewer's sound channels): a file's sound decoded with
// FFmpeg and played through a playback stream of the audio graph's output device. A watcher
// thread starts a looping player over when it reaches the end.

#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "engine/runtime/AudioGraph.h"
#include "engine/runtime/Host.h"

namespace lorimo::platform {

class MovieDecoder;
struct TapContext;

class FFmpegMediaPlayer final : public MediaPlayer {
public:
    // `graph` gives the initialised audio graph (or null: the player stays silent); by default the
    // engine's.
    explicit FFmpegMediaPlayer(int32_t type, std::function<AudioGraph*()> graph = nullptr);
    ~FFmpegMediaPlayer() override;

    void Load(const std::string& path, int32_t startTimeMs) override;
    void Play() override;
    void Pause() override;
    void Stop() override;
    void SeekTo(int32_t timeMs) override;
    int32_t GetDuration() override;
    int32_t GetPosition() override;
    bool IsPlaying() override;
    bool IsPaused() override { return paused_; }
    bool IsLooping() override { return looping_.load(); }
    bool HasEnded() override;
    void SetVolume(float volume) override;
    void SetLooping(bool looping) override { looping_.store(looping); }
    void Show() override { visible_ = true; }
    void Hide() override { visible_ = false; }
    bool IsVisible() override { return visible_; }

private:
    void Watch();

    std::function<AudioGraph*()> graph_;
    std::mutex mutex_;  // the decoder, against the watcher
    std::unique_ptr<MovieDecoder> decoder_;
    std::shared_ptr<TapContext> tap_;
    float volume_ = 1.0f;
    bool paused_ = false;
    bool visible_ = false;
    std::atomic<bool> looping_{false};
    bool stopWatcher_ = false;
    std::condition_variable wake_;
    std::thread watcher_;
};

// Makes FFmpegMediaPlayer what the Linux host creates.
void InstallFFmpegMediaPlayer();

}  // namespace lorimo::platform
