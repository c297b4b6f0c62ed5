#include "engine/platform/linux/media/MovieWriter.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/audio_fifo.h>
#include <libavutil/channel_layout.h>
#include <libavutil/opt.h>
#include <libswscale/swscale.h>
}

#include <algorithm>
#include <vector>

#include "foundation/Log.h"

namespace lorimo::platform {

std::string FFmpegErrorText(int error) {
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(error, text, sizeof(text));
    return text;
}

void QuietFFmpegLog() {
    static const bool once = [] {
        av_log_set_level(AV_LOG_ERROR);
        return true;
    }();
    (void)once;
}

namespace {

// Video timestamps in 90 kHz ticks, the usual MPEG clock: fine enough for any frame rate.
constexpr AVRational kVideoTimeBase{1, 90000};

struct CodecDeleter {
    void operator()(AVCodecContext* c) const { avcodec_free_context(&c); }
};
struct FrameDeleter {
    void operator()(AVFrame* f) const { av_frame_free(&f); }
};
struct PacketDeleter {
    void operator()(AVPacket* p) const { av_packet_free(&p); }
};

}  // namespace

struct MovieWriter::State {
    MovieWriterSettings settings;
    AVFormatContext* format = nullptr;
    bool headerWritten = false;
    bool finished = false;

    std::unique_ptr<AVCodecContext, CodecDeleter> video;
    AVStream* videoStream = nullptr;
    std::unique_ptr<AVFrame, FrameDeleter> videoFrame;
    SwsContext* sws = nullptr;
    int64_t lastVideoPts = AV_NOPTS_VALUE;

    std::unique_ptr<AVCodecContext, CodecDeleter> audio;
    AVStream* audioStream = nullptr;
    AVAudioFifo* fifo = nullptr;
    std::unique_ptr<AVFrame, FrameDeleter> audioFrame;
    int64_t nextAudioPts = AV_NOPTS_VALUE;  // of the first sample in the fifo

    ~State() {
        if (sws) sws_freeContext(sws);
        if (fifo) av_audio_fifo_free(fifo);
        if (format) {
            if (headerWritten && !finished) av_write_trailer(format);
            if (!(format->oformat->flags & AVFMT_NOFILE)) avio_closep(&format->pb);
            avformat_free_context(format);
        }
    }
};

MovieWriter::MovieWriter() = default;
MovieWriter::~MovieWriter() = default;

bool MovieWriter::HasAudio() const { return state_ && state_->audio; }
bool MovieWriter::IsOpen() const { return state_ && state_->headerWritten && !state_->finished; }

namespace {

// Opens the video codec for the settings; HEVC asks for the Main 10 profile first and settles for
// Main when the library cannot do 10 bits.
std::unique_ptr<AVCodecContext, CodecDeleter> OpenVideoCodec(const MovieWriterSettings& s, bool globalHeader,
                                                             std::string& error) {
    const bool hevc = s.codec == 1;
    const AVCodec* codec = avcodec_find_encoder_by_name(hevc ? "libx265" : "libx264");
    if (!codec) {
        error = hevc ? "HEVC encoder (libx265) not available" : "H.264 encoder (libx264) not available";
        return nullptr;
    }
    const AVPixelFormat attempts[2] = {hevc ? AV_PIX_FMT_YUV420P10LE : AV_PIX_FMT_YUV420P, AV_PIX_FMT_YUV420P};
    int result = 0;
    for (int attempt = 0; attempt < (hevc ? 2 : 1); ++attempt) {
        std::unique_ptr<AVCodecContext, CodecDeleter> c(avcodec_alloc_context3(codec));
        c->width = s.width;
        c->height = s.height;
        c->pix_fmt = attempts[attempt];
        c->time_base = kVideoTimeBase;
        c->framerate = AVRational{std::max(1, s.frameRate), 1};
        c->bit_rate = s.videoBitrate;
        c->gop_size = 1;  // every picture a key frame
        c->max_b_frames = 0;
        if (globalHeader) c->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
        AVDictionary* options = nullptr;
        // Real-time input: no look-ahead and no reordering, so a picture leaves as it comes.
        av_dict_set(&options, "preset", "veryfast", 0);
        av_dict_set(&options, "tune", "zerolatency", 0);
        if (hevc) {
            av_dict_set(&options, "profile", attempt == 0 ? "main10" : "main", 0);
            av_dict_set(&options, "x265-params", "log-level=error", 0);
        } else {
            av_dict_set(&options, "profile", "baseline", 0);
            av_dict_set(&options, "coder", "cavlc", 0);
        }
        result = avcodec_open2(c.get(), codec, &options);
        av_dict_free(&options);
        if (result >= 0) return c;
    }
    error = "cannot open the video encoder: " + FFmpegErrorText(result);
    return nullptr;
}

}  // namespace

bool MovieWriter::Open(const std::string& path, const MovieWriterSettings& settings, std::string& error) {
    state_.reset();
    QuietFFmpegLog();
    if (settings.width < 1 || settings.height < 1 || settings.timescale < 1) {
        error = "invalid picture size";
        return false;
    }
    auto state = std::make_unique<State>();
    state->settings = settings;
    // The MPEG-4 muxer, whatever the file is called.
    int result = avformat_alloc_output_context2(&state->format, nullptr, "mp4", path.c_str());
    if (result < 0 || !state->format) {
        error = FFmpegErrorText(result);
        return false;
    }
    const bool globalHeader = (state->format->oformat->flags & AVFMT_GLOBALHEADER) != 0;

    state->video = OpenVideoCodec(settings, globalHeader, error);
    if (!state->video) return false;
    state->videoStream = avformat_new_stream(state->format, nullptr);
    state->videoStream->time_base = kVideoTimeBase;
    state->videoStream->avg_frame_rate = state->video->framerate;
    avcodec_parameters_from_context(state->videoStream->codecpar, state->video.get());
    state->videoFrame.reset(av_frame_alloc());
    state->videoFrame->format = state->video->pix_fmt;
    state->videoFrame->width = settings.width;
    state->videoFrame->height = settings.height;
    if (av_frame_get_buffer(state->videoFrame.get(), 0) < 0) {
        error = "out of memory for the picture";
        return false;
    }
    state->sws = sws_getContext(settings.width, settings.height, AV_PIX_FMT_BGRA, settings.width, settings.height,
                                state->video->pix_fmt, SWS_BILINEAR, nullptr, nullptr, nullptr);
    if (!state->sws) {
        error = "no picture conversion to the encoder's format";
        return false;
    }

    if (settings.audioSampleRate > 0 && settings.audioChannels > 0) {
        const AVCodec* aac = avcodec_find_encoder(AV_CODEC_ID_AAC);
        if (!aac) {
            error = "AAC encoder not available";
            return false;
        }
        state->audio.reset(avcodec_alloc_context3(aac));
        AVCodecContext* a = state->audio.get();
        a->sample_fmt = AV_SAMPLE_FMT_FLTP;
        a->sample_rate = settings.audioSampleRate;
        av_channel_layout_default(&a->ch_layout, settings.audioChannels);
        a->bit_rate = settings.audioBitrate;
        a->time_base = AVRational{1, settings.audioSampleRate};
        if (globalHeader) a->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
        result = avcodec_open2(a, aac, nullptr);
        if (result < 0) {
            error = "cannot open the AAC encoder: " + FFmpegErrorText(result);
            return false;
        }
        state->audioStream = avformat_new_stream(state->format, nullptr);
        state->audioStream->time_base = a->time_base;
        avcodec_parameters_from_context(state->audioStream->codecpar, a);
        state->fifo = av_audio_fifo_alloc(AV_SAMPLE_FMT_FLTP, settings.audioChannels, a->frame_size * 4);
        state->audioFrame.reset(av_frame_alloc());
        state->audioFrame->format = AV_SAMPLE_FMT_FLTP;
        state->audioFrame->nb_samples = a->frame_size;
        av_channel_layout_copy(&state->audioFrame->ch_layout, &a->ch_layout);
        state->audioFrame->sample_rate = a->sample_rate;
        if (!state->fifo || av_frame_get_buffer(state->audioFrame.get(), 0) < 0) {
            error = "out of memory for the sound";
            return false;
        }
    }

    if (!(state->format->oformat->flags & AVFMT_NOFILE)) {
        result = avio_open(&state->format->pb, path.c_str(), AVIO_FLAG_WRITE);
        if (result < 0) {
            error = FFmpegErrorText(result);
            return false;
        }
    }
    result = avformat_write_header(state->format, nullptr);
    if (result < 0) {
        error = "Failed to start writing: " + FFmpegErrorText(result);
        return false;
    }
    state->headerWritten = true;
    state_ = std::move(state);
    return true;
}

namespace {

// Sends `frame` (null: the end) to the codec and writes every packet that comes out.
int EncodeAndWrite(AVCodecContext* codec, AVStream* stream, AVFrame* frame, AVFormatContext* format,
                   std::mutex& muxMutex) {
    int result = avcodec_send_frame(codec, frame);
    if (result < 0) return result;
    std::unique_ptr<AVPacket, PacketDeleter> packet(av_packet_alloc());
    for (;;) {
        result = avcodec_receive_packet(codec, packet.get());
        if (result == AVERROR(EAGAIN) || result == AVERROR_EOF) return 0;
        if (result < 0) return result;
        av_packet_rescale_ts(packet.get(), codec->time_base, stream->time_base);
        packet->stream_index = stream->index;
        std::lock_guard<std::mutex> guard(muxMutex);
        result = av_interleaved_write_frame(format, packet.get());
        if (result < 0) return result;
    }
}

}  // namespace

bool MovieWriter::WriteVideo(const uint8_t* bgra, int32_t stride, int64_t timestamp, std::string& error) {
    std::lock_guard<std::mutex> guard(videoMutex_);
    if (!IsOpen()) {
        error = "the movie is not open";
        return false;
    }
    State& s = *state_;
    const int64_t pts = av_rescale(timestamp, kVideoTimeBase.den, s.settings.timescale);
    if (s.lastVideoPts != AV_NOPTS_VALUE && pts <= s.lastVideoPts) {
        error = "picture timestamp does not advance";
        return false;
    }
    if (av_frame_make_writable(s.videoFrame.get()) < 0) {
        error = "out of memory for the picture";
        return false;
    }
    const uint8_t* src[1] = {bgra};
    const int srcStride[1] = {stride};
    sws_scale(s.sws, src, srcStride, 0, s.settings.height, s.videoFrame->data, s.videoFrame->linesize);
    s.videoFrame->pts = pts;
    s.lastVideoPts = pts;
    const int result = EncodeAndWrite(s.video.get(), s.videoStream, s.videoFrame.get(), s.format, muxMutex_);
    if (result < 0) {
        error = FFmpegErrorText(result);
        return false;
    }
    return true;
}

bool MovieWriter::WriteAudio(const float* const* planes, int32_t samples, int64_t timestamp, std::string& error) {
    std::lock_guard<std::mutex> guard(audioMutex_);
    if (!IsOpen() || !state_->audio) {
        error = "the movie has no sound stream";
        return false;
    }
    State& s = *state_;
    if (s.nextAudioPts == AV_NOPTS_VALUE)
        s.nextAudioPts = av_rescale(timestamp, s.settings.audioSampleRate, s.settings.timescale);
    void* data[8] = {};
    for (int c = 0; c < s.settings.audioChannels && c < 8; ++c) data[c] = const_cast<float*>(planes[c]);
    if (av_audio_fifo_write(s.fifo, data, samples) < samples) {
        error = "out of memory for the sound";
        return false;
    }
    const int frameSize = s.audio->frame_size;
    while (av_audio_fifo_size(s.fifo) >= frameSize) {
        av_frame_make_writable(s.audioFrame.get());
        s.audioFrame->nb_samples = frameSize;
        av_audio_fifo_read(s.fifo, reinterpret_cast<void**>(s.audioFrame->data), frameSize);
        s.audioFrame->pts = s.nextAudioPts;
        s.nextAudioPts += frameSize;
        const int result = EncodeAndWrite(s.audio.get(), s.audioStream, s.audioFrame.get(), s.format, muxMutex_);
        if (result < 0) {
            error = FFmpegErrorText(result);
            return false;
        }
    }
    return true;
}

bool MovieWriter::Finish(std::string& error) {
    std::lock_guard<std::mutex> videoGuard(videoMutex_);
    std::lock_guard<std::mutex> audioGuard(audioMutex_);
    if (!IsOpen()) {
        error = "the movie is not open";
        return false;
    }
    State& s = *state_;
    int result = EncodeAndWrite(s.video.get(), s.videoStream, nullptr, s.format, muxMutex_);
    if (result >= 0 && s.audio) {
        // The rest of the sound, as a last (shorter) frame.
        const int rest = av_audio_fifo_size(s.fifo);
        if (rest > 0) {
            av_frame_make_writable(s.audioFrame.get());
            s.audioFrame->nb_samples = rest;
            av_audio_fifo_read(s.fifo, reinterpret_cast<void**>(s.audioFrame->data), rest);
            s.audioFrame->pts = s.nextAudioPts;
            s.nextAudioPts += rest;
            result = EncodeAndWrite(s.audio.get(), s.audioStream, s.audioFrame.get(), s.format, muxMutex_);
        }
        if (result >= 0) result = EncodeAndWrite(s.audio.get(), s.audioStream, nullptr, s.format, muxMutex_);
    }
    s.finished = true;
    int trailer;
    {
        std::lock_guard<std::mutex> guard(muxMutex_);
        trailer = av_write_trailer(s.format);
    }
    int closed = 0;
    if (!(s.format->oformat->flags & AVFMT_NOFILE)) closed = avio_closep(&s.format->pb);
    if (result >= 0) result = trailer;
    if (result >= 0) result = closed;
    if (result < 0) {
        error = FFmpegErrorText(result);
        return false;
    }
    return true;
}

}  // namespace lorimo::platform
