#pragma once
// A movie file decoded on a worker thread against a playback clock of its own. Pictures become
// PixelBuffers that wait in a short queue until the clock reaches them; the sound is converted to
// planar float stereo at the movie's own rate and handed to a sink as the clock reaches it.

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

struct AVFrame;

namespace lorimo::platform {

class PixelBuffer;

struct MovieTrackInfo {
    bool hasVideo = false;
    bool hasAudio = false;
    int32_t width = 0;  // the coded picture, before any orientation
    int32_t height = 0;
    // Matrix part (a, b, c, d) of the video track's display transform; all zero without video,
    // the identity when the track has none.
    double a = 0, b = 0, c = 0, d = 0;
    int64_t durationMs = 0;
    int32_t audioSampleRate = 0;
};

class MovieDecoder {
public:
    // Two planes of `n` samples (left, right) at the movie's rate (the info's rate, whatever rate
    // later sound comes in).
    using SoundSink = std::function<void(const float* left, const float* right, size_t n)>;
    // Monotonic milliseconds.
    using Clock = double (*)();

    // Sound rates outside this range are not played (a file's rate sizes the conversion buffers).
    static constexpr int32_t kMinSoundRate = 1000;
    static constexpr int32_t kMaxSoundRate = 384000;
    // Pictures of more pixels than this (8K is 33 million) are not decoded.
    static constexpr int64_t kMaxPicturePixels = int64_t(8192) * 8192;

    // Null, with FFmpeg's reason, when the file cannot be opened or has neither pictures nor sound.
    // The playback clock runs on `clock` (the monotonic clock when null).
    static std::unique_ptr<MovieDecoder> Open(const std::string& path, std::string& error, Clock clock = nullptr);
    ~MovieDecoder();

    const MovieTrackInfo& GetInfo() const { return info_; }
    // Starts decoding; without a sink the sound is not decoded.
    void Start(SoundSink sink);

    // Ready once the first picture (or, without pictures, the first sound) is decoded; failed when
    // the stream breaks before that.
    bool IsReady() const { return ready_.load(); }
    bool HasFailed() const { return failed_.load(); }
    // Every packet has been read and decoded (until a seek starts reading again).
    bool HasEnded() const;
    std::string GetError();

    void Play();
    void Pause();
    bool IsPlaying() const { return playing_.load(); }
    void Seek(int64_t positionMs);
    // The clock, within [0, duration].
    int64_t GetPositionMs() const;

    // The newest picture that the clock has reached and that was not taken before (one reference
    // for the caller); with `first`, also the next picture before the clock. Null when none.
    PixelBuffer* TakeDuePicture(bool first);

private:
    MovieDecoder() = default;
    struct Streams;
    struct Picture {
        PixelBuffer* buffer = nullptr;
        int64_t ptsMs = 0;
    };

    void Run();
    bool DecodePacket(bool flushing);
    void ReceivePicture(int64_t ptsMs, int64_t skipBefore);
    void ReceiveSound(int64_t ptsMs, int64_t skipBefore, int64_t serial);
    void ClearPictures();
    // Converter set up for the frame's sound format (set up again when the format changes).
    bool PrepareConverter(const AVFrame* frame, size_t& flushed);
    // With the lock: drops pictures the clock has passed; true when another one fits.
    bool PruneAndCheckRoom();
    int64_t ClockLocked() const;

    int64_t NowMs() const { return int64_t(clock_()); }

    MovieTrackInfo info_;
    Clock clock_ = nullptr;
    std::unique_ptr<Streams> streams_;
    SoundSink sink_;

    mutable std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<Picture> pictures_;
    int64_t clockBaseMs_ = 0;        // position when the clock last started or was set
    int64_t clockBaseSteadyMs_ = 0;  // steady time of that moment
    int64_t seekMs_ = -1;            // a seek waiting for the worker
    int64_t seekSerial_ = 0;
    int64_t skipBeforeMs_ = -1;      // after a seek: pictures and sound before this are dropped
    bool stop_ = false;
    bool ended_ = false;             // every packet read
    std::string error_;
    std::atomic<bool> playing_{false};
    std::atomic<bool> ready_{false};
    std::atomic<bool> failed_{false};
    std::thread worker_;
};

}  // namespace lorimo::platform
