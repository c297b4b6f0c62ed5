#include "engine/platform/linux/media/MovieWriter.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/audio_fifo.h>
#include <libavutil/channel_layout.h>
#include <libavutil/opt.h>
#include <libswscale/swscale.h>
}

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <vector>

#include "foundation/ExclusiveTempFile.h"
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

// The muxer writes through these into the temporary file. A short write is a failure.
#if LIBAVFORMAT_VERSION_MAJOR >= 61
int WriteToTemporary(void* opaque, const uint8_t* data, int size) {
#else
int WriteToTemporary(void* opaque, uint8_t* data, int size) {
#endif
    auto* file = static_cast<ExclusiveTempFile*>(opaque);
    errno = 0;
    if (size > 0 && !file->Write(data, uint64_t(size))) return AVERROR(errno != 0 ? errno : EIO);
    return size;
}

int64_t SeekInTemporary(void* opaque, int64_t offset, int whence) {
    auto* file = static_cast<ExclusiveTempFile*>(opaque);
    if (whence == AVSEEK_SIZE) {
        struct stat st {};
        return fstat(file->fd(), &st) == 0 ? int64_t(st.st_size) : AVERROR(errno);
    }
    const off_t at = lseek(file->fd(), off_t(offset), whence & ~AVSEEK_FORCE);
    return at < 0 ? AVERROR(errno) : int64_t(at);
}

constexpr int kIOBufferSize = 1 << 16;

}  // namespace

struct MovieWriter::State {
    MovieWriterSettings settings;
    AVFormatContext* format = nullptr;
    std::unique_ptr<ExclusiveTempFile> file;
    AVIOContext* io = nullptr;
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
        CloseIO();
        if (format) avformat_free_context(format);
        // Not finished, or finished without success: the temporary goes, the path is untouched.
        if (file) file->Discard();
    }
    // Flushes and frees the muxer's output; false when any write failed.
    bool CloseIO() {
        if (!io) return true;
        avio_flush(io);
        const bool ok = io->error >= 0;
        av_freep(&io->buffer);
        avio_context_free(&io);
        if (format) format->pb = nullptr;
        return ok;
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

    // Replacing a movie keeps its permissions; a new one gets the usual ones less the umask.
    mode_t mode = 0666;
    struct stat existing {};
    if (stat(path.c_str(), &existing) == 0 && S_ISREG(existing.st_mode)) mode = existing.st_mode & 0777;
    state->file = std::make_unique<ExclusiveTempFile>(path);
    if (!state->file->Open(mode)) {
        error = "cannot create the movie beside " + path + ": " + FFmpegErrorText(AVERROR(errno));
        return false;
    }
    if (mode != 0666) fchmod(state->file->fd(), mode);
    auto* buffer = static_cast<unsigned char*>(av_malloc(kIOBufferSize));
    state->io = buffer ? avio_alloc_context(buffer, kIOBufferSize, 1, state->file.get(), nullptr, &WriteToTemporary,
                                            &SeekInTemporary)
                       : nullptr;
    if (!state->io) {
        av_free(buffer);
        error = "out of memory for the movie's output";
        return false;
    }
    state->format->pb = state->io;
    state->format->flags |= AVFMT_FLAG_CUSTOM_IO;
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
    const int written = s.io ? s.io->error : 0;
    const bool closed = s.CloseIO();
    if (result >= 0) result = trailer;
    if (result >= 0 && !closed) result = written < 0 ? written : AVERROR(EIO);
    if (result >= 0 && !s.file->Sync()) result = AVERROR(errno != 0 ? errno : EIO);
    if (result >= 0 && !s.file->Commit()) {
        error = "the finished movie cannot replace " + s.file->FinalPath() + ": " + FFmpegErrorText(AVERROR(errno));
        s.file->Discard();
        return false;
    }
    if (result < 0) {
        s.file->Discard();
        error = FFmpegErrorText(result);
        return false;
    }
    return true;
}

}  // namespace lorimo::platform
