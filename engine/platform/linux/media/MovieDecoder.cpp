#include "engine/platform/linux/media/MovieDecoder.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/display.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

#include <algorithm>
#include <chrono>
#include <cstring>
#include <vector>

#include "engine/platform/linux/media/MovieWriter.h"
#include "engine/runtime/PixelBuffer.h"
#include "foundation/Clock.h"
#include "foundation/Log.h"

namespace lorimo::platform {
namespace {

constexpr size_t kMaxPictures = 4;
// Sound is handed on at most this far ahead of the clock.
constexpr int64_t kSoundLeadMs = 100;

}  // namespace

struct MovieDecoder::Streams {
    AVFormatContext* format = nullptr;
    int videoIndex = -1;
    int audioIndex = -1;
    AVCodecContext* video = nullptr;
    AVCodecContext* audio = nullptr;
    SwsContext* sws = nullptr;
    SwrContext* swr = nullptr;
    // The sound format the converter was set up for, and the rate it converts to.
    AVChannelLayout swrLayout{};
    int swrRate = 0;
    int swrFormat = -1;
    int soundRate = 0;
    AVPacket* packet = nullptr;
    AVFrame* frame = nullptr;
    std::vector<float> left, right;

    ~Streams() {
        if (sws) sws_freeContext(sws);
        if (swr) swr_free(&swr);
        av_channel_layout_uninit(&swrLayout);
        avcodec_free_context(&video);
        avcodec_free_context(&audio);
        av_packet_free(&packet);
        av_frame_free(&frame);
        if (format) avformat_close_input(&format);
    }

    int64_t ToMs(int64_t pts, int index) const {
        if (pts == AV_NOPTS_VALUE) return 0;
        const AVStream* stream = format->streams[index];
        if (stream->start_time != AV_NOPTS_VALUE) pts -= stream->start_time;
        return av_rescale_q(pts, stream->time_base, AVRational{1, 1000});
    }
};

namespace {

AVCodecContext* OpenDecoder(const AVStream* stream) {
    const AVCodec* codec = avcodec_find_decoder(stream->codecpar->codec_id);
    if (!codec) return nullptr;
    AVCodecContext* context = avcodec_alloc_context3(codec);
    if (!context) return nullptr;
    // A picture's size is what the file says: the decoder refuses any larger than this, so that a
    // small file cannot make it allocate pictures of any size.
    context->max_pixels = MovieDecoder::kMaxPicturePixels;
    if (avcodec_parameters_to_context(context, stream->codecpar) < 0 || avcodec_open2(context, codec, nullptr) < 0) {
        avcodec_free_context(&context);
        return nullptr;
    }
    return context;
}

YCbCrMatrix MatrixOf(AVColorSpace space) {
    switch (space) {
        case AVCOL_SPC_BT709: return YCbCrMatrix::ITU_R_709_2;
        case AVCOL_SPC_BT470BG:
        case AVCOL_SPC_SMPTE170M: return YCbCrMatrix::ITU_R_601_4;
        default: return YCbCrMatrix::Unspecified;
    }
}

void CopyPlane(PixelBuffer& buffer, int32_t plane, const uint8_t* src, int srcStride) {
    const PixelBuffer::Plane* p = buffer.GetPlane(plane);
    uint8_t* dst = buffer.GetPlaneBytes(plane);
    const size_t rowBytes = size_t(p->width) * size_t(p->bytesPerElement);
    for (int32_t y = 0; y < p->height; ++y)
        std::memcpy(dst + size_t(y) * size_t(p->stride), src + ptrdiff_t(y) * srcStride, rowBytes);
}

}  // namespace

std::unique_ptr<MovieDecoder> MovieDecoder::Open(const std::string& path, std::string& error, Clock clock) {
    QuietFFmpegLog();
    std::unique_ptr<MovieDecoder> decoder(new MovieDecoder());
    decoder->clock_ = clock ? clock : &GetMonotonicTimeMs;
    auto streams = std::make_unique<Streams>();
    int result = avformat_open_input(&streams->format, path.c_str(), nullptr, nullptr);
    if (result < 0) {
        error = FFmpegErrorText(result);
        return nullptr;
    }
    result = avformat_find_stream_info(streams->format, nullptr);
    if (result < 0) {
        error = FFmpegErrorText(result);
        return nullptr;
    }
    MovieTrackInfo& info = decoder->info_;
    streams->videoIndex = av_find_best_stream(streams->format, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    streams->audioIndex = av_find_best_stream(streams->format, AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0);
    if (streams->videoIndex >= 0) {
        const AVStream* stream = streams->format->streams[streams->videoIndex];
        if (int64_t(stream->codecpar->width) * stream->codecpar->height > kMaxPicturePixels) {
            error = "the pictures are too large";
            return nullptr;
        }
        streams->video = OpenDecoder(stream);
        if (!streams->video) {
            error = "no decoder for the pictures";
            return nullptr;
        }
        info.hasVideo = true;
        info.width = stream->codecpar->width;
        info.height = stream->codecpar->height;
        info.a = info.d = 1;
        size_t size = 0;
        const uint8_t* matrix = av_stream_get_side_data(stream, AV_PKT_DATA_DISPLAYMATRIX, &size);
        if (matrix && size >= 9 * sizeof(int32_t)) {
            int32_t m[9];
            std::memcpy(m, matrix, sizeof(m));
            info.a = double(m[0]) / 65536.0;
            info.b = double(m[1]) / 65536.0;
            info.c = double(m[3]) / 65536.0;
            info.d = double(m[4]) / 65536.0;
        }
    }
    if (streams->audioIndex >= 0) {
        const AVStream* stream = streams->format->streams[streams->audioIndex];
        streams->audio = OpenDecoder(stream);
        const int rate = streams->audio ? streams->audio->sample_rate : 0;
        if (rate >= kMinSoundRate && rate <= kMaxSoundRate) {
            info.hasAudio = true;
            info.audioSampleRate = rate;
            streams->soundRate = rate;
        } else {
            avcodec_free_context(&streams->audio);
            streams->audioIndex = -1;
        }
    }
    if (!info.hasVideo && !info.hasAudio) {
        error = "no pictures and no sound in the file";
        return nullptr;
    }
    if (streams->format->duration != AV_NOPTS_VALUE)
        info.durationMs = av_rescale(streams->format->duration, 1000, AV_TIME_BASE);
    streams->packet = av_packet_alloc();
    streams->frame = av_frame_alloc();
    decoder->streams_ = std::move(streams);
    return decoder;
}

MovieDecoder::~MovieDecoder() {
    {
        std::lock_guard<std::mutex> guard(mutex_);
        stop_ = true;
    }
    wake_.notify_all();
    if (worker_.joinable()) worker_.join();
    ClearPictures();
}

void MovieDecoder::Start(SoundSink sink) {
    if (worker_.joinable()) return;
    sink_ = std::move(sink);
    if (!sink_) streams_->audioIndex = -1;
    worker_ = std::thread([this] { Run(); });
}

bool MovieDecoder::HasEnded() const {
    std::lock_guard<std::mutex> guard(mutex_);
    return ended_ && seekMs_ < 0;
}

std::string MovieDecoder::GetError() {
    std::lock_guard<std::mutex> guard(mutex_);
    return error_;
}

int64_t MovieDecoder::ClockLocked() const {
    int64_t position = clockBaseMs_;
    if (playing_.load()) position += NowMs() - clockBaseSteadyMs_;
    return std::clamp<int64_t>(position, 0, std::max<int64_t>(0, info_.durationMs));
}

int64_t MovieDecoder::GetPositionMs() const {
    std::lock_guard<std::mutex> guard(mutex_);
    return ClockLocked();
}

void MovieDecoder::Play() {
    std::lock_guard<std::mutex> guard(mutex_);
    if (playing_.load()) return;
    clockBaseSteadyMs_ = NowMs();
    playing_.store(true);
    wake_.notify_all();
}

void MovieDecoder::Pause() {
    std::lock_guard<std::mutex> guard(mutex_);
    if (!playing_.load()) return;
    clockBaseMs_ = ClockLocked();
    playing_.store(false);
}

void MovieDecoder::Seek(int64_t positionMs) {
    std::lock_guard<std::mutex> guard(mutex_);
    positionMs = std::clamp<int64_t>(positionMs, 0, std::max<int64_t>(0, info_.durationMs));
    clockBaseMs_ = positionMs;
    clockBaseSteadyMs_ = NowMs();
    seekMs_ = positionMs;
    ++seekSerial_;
    wake_.notify_all();
}

void MovieDecoder::ClearPictures() {
    for (Picture& picture : pictures_) picture.buffer->Release();
    pictures_.clear();
}

PixelBuffer* MovieDecoder::TakeDuePicture(bool first) {
    std::lock_guard<std::mutex> guard(mutex_);
    if (seekMs_ >= 0) return nullptr;  // what is queued belongs to the old position
    const int64_t now = ClockLocked();
    PixelBuffer* due = nullptr;
    while (!pictures_.empty() && pictures_.front().ptsMs <= now) {
        if (due) due->Release();
        due = pictures_.front().buffer;
        pictures_.pop_front();
    }
    if (!due && first && !pictures_.empty()) {
        due = pictures_.front().buffer;
        pictures_.pop_front();
    }
    wake_.notify_all();
    return due;
}

bool MovieDecoder::PruneAndCheckRoom() {
    // A picture is stale once the next one is due: nobody will show it any more.
    const int64_t now = ClockLocked();
    while (pictures_.size() >= 2 && pictures_[1].ptsMs <= now) {
        pictures_.front().buffer->Release();
        pictures_.pop_front();
    }
    return pictures_.size() < kMaxPictures;
}

void MovieDecoder::Run() {
    Streams& s = *streams_;
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
        // Reads on while there is room for pictures; after the end only a seek or stop wakes it.
        for (;;) {
            if (stop_ || seekMs_ >= 0) break;
            if (ended_) {
                wake_.wait(lock);
                continue;
            }
            if (PruneAndCheckRoom()) break;
            wake_.wait_for(lock, std::chrono::milliseconds(10));
        }
        if (stop_) return;
        if (seekMs_ >= 0) {
            const int64_t target = seekMs_;
            seekMs_ = -1;
            ClearPictures();
            ended_ = false;
            skipBeforeMs_ = target;
            lock.unlock();
            av_seek_frame(s.format, -1, av_rescale(target, AV_TIME_BASE, 1000), AVSEEK_FLAG_BACKWARD);
            if (s.video) avcodec_flush_buffers(s.video);
            if (s.audio) avcodec_flush_buffers(s.audio);
            lock.lock();
            continue;
        }
        lock.unlock();
        const int result = av_read_frame(s.format, s.packet);
        bool broken = false;
        if (result < 0) {
            // The end (or a file cut short): what the decoders still hold comes out, then nothing.
            av_packet_unref(s.packet);
            DecodePacket(true);
            lock.lock();
            ended_ = true;
            if (!ready_.load()) {
                error_ = "no picture could be decoded: " + FFmpegErrorText(result);
                failed_.store(true);
            }
            continue;
        }
        broken = !DecodePacket(false);
        av_packet_unref(s.packet);
        lock.lock();
        if (broken && !ready_.load()) {
            error_ = "the movie's data cannot be decoded";
            failed_.store(true);
            ended_ = true;
        }
    }
}

// Decodes the packet in s.packet (or, flushing, what the decoders hold). The lock is not held.
bool MovieDecoder::DecodePacket(bool flushing) {
    Streams& s = *streams_;
    const int64_t serial = [this] {
        std::lock_guard<std::mutex> guard(mutex_);
        return seekSerial_;
    }();
    auto decodeFrom = [&](AVCodecContext* codec, int index) -> bool {
        if (!codec) return true;
        if (!flushing && s.packet->stream_index != index) return true;
        if (avcodec_send_packet(codec, flushing ? nullptr : s.packet) < 0 && !flushing) return false;
        for (;;) {
            const int r = avcodec_receive_frame(codec, s.frame);
            if (r == AVERROR(EAGAIN) || r == AVERROR_EOF) return true;
            if (r < 0) return false;
            const int64_t ptsMs = s.ToMs(s.frame->best_effort_timestamp, index);
            int64_t skipBefore;
            {
                std::lock_guard<std::mutex> guard(mutex_);
                if (stop_ || seekSerial_ != serial) {
                    av_frame_unref(s.frame);
                    return true;
                }
                skipBefore = skipBeforeMs_;
            }
            if (codec == s.video)
                ReceivePicture(ptsMs, skipBefore);
            else
                ReceiveSound(ptsMs, skipBefore, serial);
            av_frame_unref(s.frame);
        }
    };
    const bool videoOk = decodeFrom(s.video, s.videoIndex);
    const bool audioOk = s.audioIndex >= 0 ? decodeFrom(s.audio, s.audioIndex) : true;
    return videoOk && audioOk;
}

void MovieDecoder::ReceivePicture(int64_t ptsMs, int64_t skipBefore) {
    Streams& s = *streams_;
    AVFrame* frame = s.frame;
    uint32_t layout = 0;
    const bool full = frame->color_range == AVCOL_RANGE_JPEG;
    const bool even = frame->width % 2 == 0 && frame->height % 2 == 0;
    if (even && frame->format == AV_PIX_FMT_YUV420P) layout = full ? kPixelFormat420PlanarFull : kPixelFormat420PlanarVideo;
    else if (even && frame->format == AV_PIX_FMT_YUVJ420P) layout = kPixelFormat420PlanarFull;
    else if (even && frame->format == AV_PIX_FMT_NV12) layout = full ? kPixelFormat420BiplanarFull : kPixelFormat420BiplanarVideo;
    PixelBuffer* buffer = nullptr;
    if (layout != 0) {
        buffer = PixelBuffer::Create(layout, frame->width, frame->height);
        if (!buffer) return;
        for (int32_t plane = 0; plane < buffer->GetPlaneCount(); ++plane)
            CopyPlane(*buffer, plane, frame->data[plane], frame->linesize[plane]);
    } else {
        // Any other layout (or an odd size) is converted to even-sized planar 4:2:0.
        const int32_t width = std::max(2, frame->width & ~1), height = std::max(2, frame->height & ~1);
        buffer = PixelBuffer::Create(kPixelFormat420PlanarVideo, width, height);
        if (!buffer) return;
        s.sws = sws_getCachedContext(s.sws, frame->width, frame->height, AVPixelFormat(frame->format), width, height,
                                     AV_PIX_FMT_YUV420P, SWS_BILINEAR, nullptr, nullptr, nullptr);
        if (!s.sws) {
            buffer->Release();
            return;
        }
        uint8_t* dst[3];
        int dstStride[3];
        for (int plane = 0; plane < 3; ++plane) {
            dst[plane] = buffer->GetPlaneBytes(plane);
            dstStride[plane] = buffer->GetPlane(plane)->stride;
        }
        sws_scale(s.sws, frame->data, frame->linesize, 0, frame->height, dst, dstStride);
    }
    buffer->SetMatrix(MatrixOf(frame->colorspace));

    std::unique_lock<std::mutex> lock(mutex_);
    // Before a seek's target only the latest picture is kept (it is what the target shows).
    if (skipBefore >= 0 && ptsMs < skipBefore) ClearPictures();
    else if (skipBefore >= 0) skipBeforeMs_ = -1;
    pictures_.push_back({buffer, ptsMs});
    ready_.store(true);
    // Waits for room: pictures leave as they are taken, or as the clock passes them.
    while (!stop_ && seekMs_ < 0 && !PruneAndCheckRoom()) wake_.wait_for(lock, std::chrono::milliseconds(10));
}

bool MovieDecoder::PrepareConverter(const AVFrame* frame, size_t& flushed) {
    Streams& s = *streams_;
    flushed = 0;
    if (s.swr && frame->sample_rate == s.swrRate && frame->format == s.swrFormat &&
        av_channel_layout_compare(&frame->ch_layout, &s.swrLayout) == 0)
        return true;
    if (s.swr) {
        // What the old converter still holds comes out first, at the old format.
        const int rest = swr_get_out_samples(s.swr, 0);
        if (rest > 0) {
            s.left.resize(size_t(rest));
            s.right.resize(size_t(rest));
            uint8_t* out[2] = {reinterpret_cast<uint8_t*>(s.left.data()), reinterpret_cast<uint8_t*>(s.right.data())};
            flushed = size_t(std::max(swr_convert(s.swr, out, rest, nullptr, 0), 0));
        }
        swr_free(&s.swr);
    }
    av_channel_layout_uninit(&s.swrLayout);
    s.swrRate = 0;
    s.swrFormat = -1;
    if (frame->sample_rate < kMinSoundRate || frame->sample_rate > kMaxSoundRate || frame->ch_layout.nb_channels < 1)
        return false;
    // A layout that names no channels is taken as the usual one for its channel count.
    AVChannelLayout in{};
    if (frame->ch_layout.order == AV_CHANNEL_ORDER_UNSPEC)
        av_channel_layout_default(&in, frame->ch_layout.nb_channels);
    else if (av_channel_layout_copy(&in, &frame->ch_layout) < 0)
        return false;
    AVChannelLayout stereo;
    av_channel_layout_default(&stereo, 2);
    const bool made = swr_alloc_set_opts2(&s.swr, &stereo, AV_SAMPLE_FMT_FLTP, s.soundRate, &in,
                                          AVSampleFormat(frame->format), frame->sample_rate, 0, nullptr) >= 0 &&
                      swr_init(s.swr) >= 0;
    av_channel_layout_uninit(&in);
    if (!made) {
        if (s.swr) swr_free(&s.swr);
        return false;
    }
    if (av_channel_layout_copy(&s.swrLayout, &frame->ch_layout) < 0) {
        swr_free(&s.swr);
        return false;
    }
    s.swrRate = frame->sample_rate;
    s.swrFormat = frame->format;
    return true;
}

void MovieDecoder::ReceiveSound(int64_t ptsMs, int64_t skipBefore, int64_t serial) {
    Streams& s = *streams_;
    AVFrame* frame = s.frame;
    if (skipBefore >= 0 && ptsMs + 100 < skipBefore) return;
    // Layout, rate and sample format may change from one frame to the next (joined files, a
    // broadcast switching programmes): the converter follows, and the sink keeps the first rate.
    size_t flushed = 0;
    if (!PrepareConverter(frame, flushed)) {
        static LogOnce once(LOG_ERROR, kLogChannel, "MovieDecoder: the sound cannot be converted");
        if (flushed == 0) return;
    }
    int converted = 0;
    if (s.swr && frame->nb_samples > 0) {
        const int capacity = swr_get_out_samples(s.swr, frame->nb_samples);
        if (capacity > 0) {
            s.left.resize(flushed + size_t(capacity));
            s.right.resize(flushed + size_t(capacity));
            uint8_t* out[2] = {reinterpret_cast<uint8_t*>(s.left.data() + flushed),
                               reinterpret_cast<uint8_t*>(s.right.data() + flushed)};
            converted = std::max(swr_convert(s.swr, out, capacity, const_cast<const uint8_t**>(frame->extended_data),
                                             frame->nb_samples),
                                 0);
        }
    }
    const size_t total = flushed + size_t(converted);
    if (total == 0) return;
    if (!ready_.load() && !info_.hasVideo) ready_.store(true);
    {
        // Handed on as the clock reaches it.
        std::unique_lock<std::mutex> lock(mutex_);
        while (!stop_ && seekSerial_ == serial && ptsMs > ClockLocked() + kSoundLeadMs)
            wake_.wait_for(lock, std::chrono::milliseconds(10));
        if (stop_ || seekSerial_ != serial) return;
    }
    sink_(s.left.data(), s.right.data(), total);
}

}  // namespace lorimo::platform
