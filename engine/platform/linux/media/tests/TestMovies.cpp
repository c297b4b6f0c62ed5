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

}  // namespace lorimo::platform::testing
