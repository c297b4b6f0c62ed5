#pragma once
// Pictures and sound travel between engine components as reference-counted frames pushed into
// ports; a port also carries the format of its stream so that the receiver can size its buffers
// before the first frame arrives.
//
// Producer: create a frame (one reference), set its timestamp, call the receiver's OnVideoFrame /
// OnAudioFrame, then Release. A receiver that keeps the frame past the call takes a reference
// with AddRef. Memory frames are read between Lock and Unlock; a null from Lock means no data.

#include <cstdint>

namespace lorimo {

namespace platform {
class GPUTexture;
class PixelBuffer;
}  // namespace platform

class IMediaFrame {
public:
    virtual void AddRef() = 0;
    virtual void Release() = 0;
    virtual int64_t GetTimestamp() = 0;
    virtual void SetTimestamp(int64_t timestamp) = 0;
    // The wrapped platform object (a GPU texture or a pixel buffer); null for a memory frame.
    virtual void* GetNativeHandle() = 0;
    // Exclusive access to the frame's bytes; null when it has none or they are already locked.
    virtual void* Lock() = 0;
    virtual void Unlock() = 0;

protected:
    // Frames are deleted by their last Release only.
    virtual ~IMediaFrame() = default;
};

enum class MediaType : int32_t { Audio = 0, Video = 1 };

// Receivers treat every value other than BGRA8 as RGBA.
enum class PixelFormat : int32_t { RGBA8 = 1, BGRA8 = 2 };

enum class FrameStorage : int32_t {
    Memory = 0,       // bytes through Lock
    Texture = 1,      // a platform::GPUTexture from GetNativeHandle
    PixelBuffer = 3,  // a platform::PixelBuffer from GetNativeHandle
};

// Length and bytes: a zeroed block of `length` bytes (a negative length counts as 0); with
// `bytes`, those bytes are copied in.
IMediaFrame* CreateMemoryBufferMediaFrame(int length);
IMediaFrame* CreateMemoryBufferMediaFrame(int length, const void* bytes);
// The texture is not retained: its creator keeps it alive while the frame can be used.
IMediaFrame* CreateTextureMediaFrame(platform::GPUTexture* texture);
// The pixel buffer is retained by the frame until the frame's last Release.
IMediaFrame* CreatePixelBufferMediaFrame(platform::PixelBuffer* pixelBuffer);

struct FrameSize {
    int32_t width = 0;
    int32_t height = 0;
};

struct VideoFrameFormat {
    PixelFormat pixelFormat = PixelFormat{0};
    FrameStorage storage = FrameStorage::Memory;
    int32_t tag = 0;  // set by producers (3: texture streams of screen share and recording), read by none
    FrameSize size;
    int32_t frameRateNumerator = 0;  // 0/1 when the producer does not know the rate
    int32_t frameRateDenominator = 0;
};

inline constexpr int32_t kAudioFormatFloatPCM = 2;
inline constexpr uint32_t kAudioFormatFlagPlanar = 1;

struct AudioFormat {
    int32_t id = 0;
    int32_t sampleRate = 0;
    int32_t numChannels = 0;
    int32_t samplesPerFrame = 0;
    int32_t bytesPerFrame = 0;
    uint32_t formatFlags = 0;  // bit 0: planar (channel 0's samples, then channel 1's, ...)
};

struct MediaFormat {
    MediaType type = MediaType::Audio;
    union {
        VideoFrameFormat video;
        AudioFormat audio;
    };
    MediaFormat() : video() {}
};

class IMediaPort {
public:
    virtual const MediaFormat* GetFormat() const { return &format_; }
    // Holds its place for receivers; every port answers 0.
    virtual int PortQuery() = 0;

protected:
    IMediaPort() = default;
    ~IMediaPort() = default;
    MediaFormat format_;
};

class VideoPort : public IMediaPort {
public:
    virtual void OnVideoFrame(IMediaFrame* frame) = 0;
    void SetFormat(const VideoFrameFormat& format) {
        format_.type = MediaType::Video;
        format_.video = format;
    }
    const VideoFrameFormat* GetVideoFormat() const { return &GetFormat()->video; }

protected:
    ~VideoPort() = default;
};

class AudioPort : public IMediaPort {
public:
    virtual void OnAudioFrame(IMediaFrame* frame) = 0;
    void SetFormat(const AudioFormat& format) {
        format_.type = MediaType::Audio;
        format_.audio = format;
    }
    const AudioFormat* GetAudioFormat() const { return &GetFormat()->audio; }

protected:
    ~AudioPort() = default;
};

}  // namespace lorimo
