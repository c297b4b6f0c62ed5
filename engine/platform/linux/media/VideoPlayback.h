#pragma once
// The engine's video players on Linux. A player opens a local movie with FFmpeg and decodes it on
// a worker thread against a clock of its own: pictures wait in a short queue until the clock
// reaches them and are drawn into a texture on request; the sound is converted to planar float
// (libswresample), resampled to the audio graph's rate (libresample) and pushed into the decoder
// node's mixer input, and, while that node is connected to the output device, played through a
// stream of its own.
//
// Loads are queued and started one per Update, the most recently queued first. The movie is opened
// and probed on the backend's opening thread, so that Update never waits for a file; the outcome
// reaches the load listeners on the main thread, from Update, once the first picture has been
// decoded.

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "engine/platform/linux/audio/AudioNodes.h"
#include "engine/platform/linux/gl/GLDevice.h"
#include "engine/runtime/EngineServices.h"

namespace lorimo::platform {

class VideoPlayback;
class MovieDecoder;
struct TapContext;

// A movie being opened on the opening thread for one load of one player.
struct MovieOpening {
    std::string path;
    std::atomic<bool> cancelled{false};  // the player has gone or loads something else
    std::mutex mutex;
    bool done = false;
    std::unique_ptr<MovieDecoder> decoder;  // null when it could not be opened
    std::string error;
};

class VideoPlayer final : public IVideoPlayer {
public:
    explicit VideoPlayer(VideoPlayback* owner);
    ~VideoPlayer() override;

    void QueueLoad(const std::string& path) override;
    int AddLoadListener(LoadListener listener) override;
    void RemoveLoadListener(int id) override;
    bool IsLoaded() override { return loaded_; }
    bool HasError() override { return failed_; }
    bool UpdateTexture(GPUTexture* destination, bool flag, bool force) override;
    int GetWidth() override { return width_; }
    int GetHeight() override { return height_; }
    void Play() override;
    void Pause() override;
    bool IsPlaying() override;
    void SeekTo(int timeMs) override;
    int GetCurrentTime() override;
    bool IsAtEnd() override;
    int GetDuration() override;
    void SetVolume(float volume) override;
    float GetVolume() override;
    AudioNode* GetAudioNode() override { return decoderNode_ ? decoderNode_->GetHandle() : nullptr; }

    // Run by the owner's Update: Load hands the movie to the opening thread; UpdateLoadState takes
    // an opened movie and, once its first picture is decoded, tells the listeners.
    void Load();
    void UpdateLoadState();

    const std::string& GetPath() const { return path_; }
    // Maps a destination texture coordinate to the movie's: (r0.x u + r0.y v + r0.z, r1.x u + ...).
    std::pair<CopyTransformRow, CopyTransformRow> GetTextureTransform() const { return {row0_, row1_}; }

private:
    void Fail(const std::string& reason);
    // Main thread: sets the player up for the opened movie and starts decoding.
    void Opened(std::unique_ptr<MovieDecoder> decoder);

    VideoPlayback* owner_;
    std::shared_ptr<MovieOpening> opening_;
    std::string path_;
    int nextListenerId_ = 1;
    std::vector<std::pair<int, LoadListener>> listeners_;
    std::unique_ptr<MovieDecoder> decoder_;
    int width_ = 0;
    int height_ = 0;
    CopyTransformRow row0_{0, 0, 0};
    CopyTransformRow row1_{0, 0, 0};
    std::shared_ptr<TapContext> tap_;
    std::unique_ptr<AudioDecoderNode> decoderNode_;
    bool loaded_ = false;
    bool failed_ = false;
};

class VideoPlayback final : public IVideoPlaybackBackend {
public:
    // `graph` gives the audio graph when it is initialised, else null; by default the engine's.
    explicit VideoPlayback(std::function<AudioGraph*()> graph = nullptr);
    ~VideoPlayback() override;

    void Update(double nowMs) override;
    IVideoPlayer* CreatePlayer() override;
    void DestroyPlayer(IVideoPlayer* player) override;
    void ReloadGraphicsResources() override {}

    void QueueLoad(VideoPlayer* player) { pendingLoads_.push_back(player); }
    size_t GetPendingLoadCount() const { return pendingLoads_.size(); }
    AudioGraph* GetAudioGraph() const;
    // Opens the movie on the opening thread (started on first use), in the order handed in.
    void Open(std::shared_ptr<MovieOpening> opening);

private:
    void RunOpener();

    std::function<AudioGraph*()> graph_;
    std::vector<std::unique_ptr<VideoPlayer>> players_;
    std::vector<VideoPlayer*> pendingLoads_;

    std::mutex openMutex_;
    std::condition_variable openWake_;
    std::deque<std::shared_ptr<MovieOpening>> toOpen_;
    bool stopOpener_ = false;
    std::thread opener_;
};

// Makes VideoPlayback the engine's video playback backend.
void InstallFFmpegVideoPlayback();

}  // namespace lorimo::platform
