#include "engine/platform/linux/media/tests/TestMovies.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
}

#include <algorithm>
#include <cmath>
#include <cstring>

namespace lorimo::platform::testing {
namespace {

bool Drain(AVCodecContext* codec, AVStream* stream, AVFormatContext* format, AVFrame* frame) {
    if (avcodec_send_frame(codec, frame) < 0) return false;
    AVPacket* packet = av_packet_alloc();
    bool ok = true;
    while (avcodec_receive_packet(codec, packet) >= 0) {
        av_packet_rescale_ts(packet, codec->time_base, stream->time_base);
        packet->stream_index = stream->index;
        if (av_interleaved_write_frame(format, packet) < 0) ok = false;
    }
    av_packet_free(&packet);
    return ok;
}

}  // namespace

bool MakeTestMovie(const std::string& path, const TestMovieOptions& o) {
    AVFormatContext* format = nullptr;
    if (avformat_alloc_output_context2(&format, nullptr, "mp4", path.c_str()) < 0) return false;

    const AVCodec* mpeg4 = avcodec_find_encoder(AV_CODEC_ID_MPEG4);
    AVCodecContext* video = avcodec_alloc_context3(mpeg4);
    video->width = o.width;
    video->height = o.height;
    video->pix_fmt = AV_PIX_FMT_YUV420P;
    video->time_base = AVRational{1, o.frameRate};
    video->framerate = AVRational{o.frameRate, 1};
    video->gop_size = 10;
    video->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    video->qmin = video->qmax = 2;
    avcodec_open2(video, mpeg4, nullptr);
    AVStream* videoStream = avformat_new_stream(format, nullptr);
    videoStream->time_base = video->time_base;
    avcodec_parameters_from_context(videoStream->codecpar, video);
    if (o.portrait) {
        auto* matrix = reinterpret_cast<int32_t*>(
            av_stream_new_side_data(videoStream, AV_PKT_DATA_DISPLAYMATRIX, 9 * sizeof(int32_t)));
        const int32_t m[9] = {0, 1 << 16, 0, -(1 << 16), 0, 0, 0, 0, 1 << 30};
        std::memcpy(matrix, m, sizeof(m));
    }

    AVCodecContext* audio = nullptr;
    AVStream* audioStream = nullptr;
    if (o.sampleRate > 0) {
        const AVCodec* aac = avcodec_find_encoder(AV_CODEC_ID_AAC);
        audio = avcodec_alloc_context3(aac);
        audio->sample_fmt = AV_SAMPLE_FMT_FLTP;
        audio->sample_rate = o.sampleRate;
        av_channel_layout_default(&audio->ch_layout, 2);
        audio->bit_rate = 128000;
        audio->time_base = AVRational{1, o.sampleRate};
        audio->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
        avcodec_open2(audio, aac, nullptr);
        audioStream = avformat_new_stream(format, nullptr);
        audioStream->time_base = audio->time_base;
        avcodec_parameters_from_context(audioStream->codecpar, audio);
    }
    if (avio_open(&format->pb, path.c_str(), AVIO_FLAG_WRITE) < 0 || avformat_write_header(format, nullptr) < 0)
        return false;

    bool ok = true;
    AVFrame* frame = av_frame_alloc();
    frame->format = AV_PIX_FMT_YUV420P;
    frame->width = o.width;
    frame->height = o.height;
    av_frame_get_buffer(frame, 0);
    AVFrame* sound = av_frame_alloc();
    int64_t samplesDone = 0;
    if (audio) {
        sound->format = AV_SAMPLE_FMT_FLTP;
        sound->nb_samples = audio->frame_size;
        sound->sample_rate = o.sampleRate;
        av_channel_layout_copy(&sound->ch_layout, &audio->ch_layout);
        av_frame_get_buffer(sound, 0);
    }
    const int frames = int(std::lround(o.seconds * o.frameRate));
    const int64_t totalSamples = int64_t(o.seconds * o.sampleRate);
    for (int i = 0; i < frames; ++i) {
        av_frame_make_writable(frame);
        // Left half red (Y 81, Cb 90, Cr 240), right half blue (Y 41, Cb 240, Cr 110), video range.
        for (int y = 0; y < o.height; ++y)
            for (int x = 0; x < o.width; ++x) frame->data[0][y * frame->linesize[0] + x] = x < o.width / 2 ? 81 : 41;
        for (int y = 0; y < o.height / 2; ++y)
            for (int x = 0; x < o.width / 2; ++x) {
                const bool left = x < o.width / 4;
                frame->data[1][y * frame->linesize[1] + x] = left ? 90 : 240;
                frame->data[2][y * frame->linesize[2] + x] = left ? 240 : 110;
            }
        frame->pts = i;
        ok = Drain(video, videoStream, format, frame) && ok;
        // Sound up to the end of this picture.
        const int64_t soundUntil = audio ? std::min<int64_t>(totalSamples, int64_t(i + 1) * o.sampleRate / o.frameRate) : 0;
        while (audio && samplesDone + audio->frame_size <= soundUntil) {
            av_frame_make_writable(sound);
            for (int s = 0; s < audio->frame_size; ++s) {
                const float v = o.toneAmplitude *
                                float(std::sin(2 * M_PI * o.toneHz * double(samplesDone + s) / o.sampleRate));
                reinterpret_cast<float*>(sound->data[0])[s] = v;
                reinterpret_cast<float*>(sound->data[1])[s] = v;
            }
            sound->pts = samplesDone;
            samplesDone += audio->frame_size;
            ok = Drain(audio, audioStream, format, sound) && ok;
        }
    }
    Drain(video, videoStream, format, nullptr);
    if (audio) Drain(audio, audioStream, format, nullptr);
    ok = av_write_trailer(format) >= 0 && ok;
    avio_closep(&format->pb);
    av_frame_free(&frame);
    av_frame_free(&sound);
    avcodec_free_context(&video);
    avcodec_free_context(&audio);
    avformat_free_context(format);
    return ok;
}

bool MakeSoundChangeMovie(const std::string& path, const std::string& container,
                          const std::vector<SoundSegment>& segments) {
    if (segments.empty()) return false;
    AVFormatContext* format = nullptr;
    if (avformat_alloc_output_context2(&format, nullptr, container.c_str(), path.c_str()) < 0) return false;
    const AVCodec* mp2 = avcodec_find_encoder(AV_CODEC_ID_MP2);
    bool ok = mp2 != nullptr;

    // Every segment's encoder is opened first: the stream is described by the first.
    std::vector<AVCodecContext*> encoders;
    for (const SoundSegment& segment : segments) {
        AVCodecContext* c = avcodec_alloc_context3(mp2);
        c->sample_fmt = AV_SAMPLE_FMT_S16;
        c->sample_rate = segment.sampleRate;
        av_channel_layout_default(&c->ch_layout, segment.channels);
        c->bit_rate = 128000;
        c->time_base = AVRational{1, segment.sampleRate};
        ok = avcodec_open2(c, mp2, nullptr) >= 0 && ok;
        encoders.push_back(c);
    }
    AVStream* soundStream = avformat_new_stream(format, nullptr);
    if (ok) avcodec_parameters_from_context(soundStream->codecpar, encoders[0]);
    soundStream->time_base = AVRational{1, segments[0].sampleRate};

    double total = 0;
    for (const SoundSegment& segment : segments) total += segment.seconds;
    AVCodecContext* video = nullptr;
    AVStream* videoStream = nullptr;
    if (container == "mpegts") {
        video = avcodec_alloc_context3(avcodec_find_encoder(AV_CODEC_ID_MPEG4));
        video->width = 32;
        video->height = 16;
        video->pix_fmt = AV_PIX_FMT_YUV420P;
        video->time_base = AVRational{1, 10};
        video->framerate = AVRational{10, 1};
        video->gop_size = 10;
        ok = avcodec_open2(video, video->codec, nullptr) >= 0 && ok;
        videoStream = avformat_new_stream(format, nullptr);
        videoStream->time_base = video->time_base;
        avcodec_parameters_from_context(videoStream->codecpar, video);
    }
    const bool opened = ok && avio_open(&format->pb, path.c_str(), AVIO_FLAG_WRITE) >= 0;
    const bool started = opened && avformat_write_header(format, nullptr) >= 0;
    ok = ok && started;

    if (ok && video) {
        AVFrame* frame = av_frame_alloc();
        frame->format = AV_PIX_FMT_YUV420P;
        frame->width = video->width;
        frame->height = video->height;
        av_frame_get_buffer(frame, 0);
        const int frames = int(std::lround(total * 10));
        for (int i = 0; i < frames && ok; ++i) {
            av_frame_make_writable(frame);
            for (int plane = 0; plane < 3; ++plane)
                std::memset(frame->data[plane], plane == 0 ? 16 + 8 * (i % 20) : 128,
                            size_t(frame->linesize[plane]) * size_t(plane == 0 ? frame->height : frame->height / 2));
            frame->pts = i;
            ok = Drain(video, videoStream, format, frame);
        }
        Drain(video, videoStream, format, nullptr);
        av_frame_free(&frame);
    }

    double start = 0;
    for (size_t i = 0; i < segments.size() && ok; ++i) {
        const SoundSegment& segment = segments[i];
        AVCodecContext* c = encoders[i];
        AVFrame* sound = av_frame_alloc();
        sound->format = AV_SAMPLE_FMT_S16;
        sound->nb_samples = c->frame_size;
        sound->sample_rate = segment.sampleRate;
        av_channel_layout_copy(&sound->ch_layout, &c->ch_layout);
        av_frame_get_buffer(sound, 0);
        const int64_t samples = int64_t(segment.seconds * segment.sampleRate);
        const int64_t first = int64_t(std::llround(start * segment.sampleRate));
        const float hz[2] = {segment.leftHz, segment.rightHz};
        for (int64_t done = 0; done + c->frame_size <= samples && ok; done += c->frame_size) {
            av_frame_make_writable(sound);
            auto* out = reinterpret_cast<int16_t*>(sound->data[0]);
            for (int n = 0; n < c->frame_size; ++n)
                for (int ch = 0; ch < segment.channels; ++ch) {
                    const double t = double(done + n) / segment.sampleRate;
                    const double v = hz[ch] > 0 ? 0.5 * std::sin(2 * M_PI * hz[ch] * t) : 0.0;
                    out[n * segment.channels + ch] = int16_t(std::lround(v * 32767));
                }
            sound->pts = first + done;
            // Each encoder counts in its own rate; the stream counts in the first segment's.
            AVPacket* packet = av_packet_alloc();
            ok = avcodec_send_frame(c, sound) >= 0;
            while (ok && avcodec_receive_packet(c, packet) >= 0) {
                av_packet_rescale_ts(packet, c->time_base, soundStream->time_base);
                packet->stream_index = soundStream->index;
                ok = av_interleaved_write_frame(format, packet) >= 0;
            }
            av_packet_free(&packet);
        }
        av_frame_free(&sound);
        start += segment.seconds;
    }
    if (started) ok = av_write_trailer(format) >= 0 && ok;
    if (opened) avio_closep(&format->pb);
    for (AVCodecContext*& c : encoders) avcodec_free_context(&c);
    avcodec_free_context(&video);
    avformat_free_context(format);
    return ok;
}

}  // namespace lorimo::platform::testing
