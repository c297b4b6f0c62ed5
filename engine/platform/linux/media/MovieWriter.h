#pragma once
// An MPEG-4 movie written with FFmpeg: H.264 (libx264) or HEVC (libx265) pictures handed in as
// BGRA bytes, and AAC sound handed in as planar float samples. Pictures and sound may come from
// two threads. The movie is written to an exclusive temporary file beside its path and renamed
// over the path only by a successful Finish: a recording that fails part-way (or is abandoned)
// leaves whatever file was there, and no temporary.

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

namespace lorimo::platform {

struct MovieWriterSettings {
    int32_t width = 0;
    int32_t height = 0;
    int32_t frameRate = 30;
    int32_t videoBitrate = 20000000;
    int32_t codec = 0;  // 0 H.264, 1 HEVC
    // Sound: none when the rate or the channel count is 0.
    int32_t audioSampleRate = 0;
    int32_t audioChannels = 0;
    int32_t audioBitrate = 64000;
    // Ticks a second of the timestamps handed in.
    int64_t timescale = 1000000000;
};

class MovieWriter {
public:
    MovieWriter();
    ~MovieWriter();  // an unfinished movie is removed
    MovieWriter(const MovieWriter&) = delete;
    MovieWriter& operator=(const MovieWriter&) = delete;

    // Creates the movie (MPEG-4 whatever its extension) and its streams; nothing at the path
    // changes before Finish. `error` says why not.
    bool Open(const std::string& path, const MovieWriterSettings& settings, std::string& error);
    // `stride` bytes per row; the picture is the settings' size.
    bool WriteVideo(const uint8_t* bgra, int32_t stride, int64_t timestamp, std::string& error);
    // `planes[c]` holds `samples` floats of channel c. The first call places the sound on the
    // timeline; later calls continue it without gaps.
    bool WriteAudio(const float* const* planes, int32_t samples, int64_t timestamp, std::string& error);
    // Encodes what the codecs still hold, writes the index, and puts the movie at its path.
    bool Finish(std::string& error);

    bool HasAudio() const;
    bool IsOpen() const;

private:
    struct State;
    std::unique_ptr<State> state_;
    std::mutex muxMutex_;  // the muxer, shared by both streams
    std::mutex videoMutex_;
    std::mutex audioMutex_;
};

// FFmpeg's text for an error number.
std::string FFmpegErrorText(int error);
// FFmpeg's own console lines are kept to errors (the codecs report their statistics otherwise).
void QuietFFmpegLog();

}  // namespace lorimo::platform
