#include "engine/platform/linux/media/tests/MovieProbe.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libswscale/swscale.h>
}

#include <algorithm>
#include <cmath>

namespace lorimo::platform::testing {
namespace {

std::vector<uint8_t> CentreRGB(const AVFrame* frame) {
    SwsContext* sws = sws_getContext(frame->width, frame->height, AVPixelFormat(frame->format), frame->width,
                                     frame->height, AV_PIX_FMT_RGB24, SWS_POINT, nullptr, nullptr, nullptr);
    std::vector<uint8_t> rgb(size_t(frame->width) * size_t(frame->height) * 3);
    uint8_t* dst[1] = {rgb.data()};
    int dstStride[1] = {frame->width * 3};
    sws_scale(sws, frame->data, frame->linesize, 0, frame->height, dst, dstStride);
    sws_freeContext(sws);
    const size_t at = (size_t(frame->height / 2) * size_t(frame->width) + size_t(frame->width / 2)) * 3;
    return {rgb[at], rgb[at + 1], rgb[at + 2]};
}

}  // namespace

MovieInfo ProbeMovie(const std::string& path) {
    MovieInfo info;
    AVFormatContext* format = nullptr;
    if (avformat_open_input(&format, path.c_str(), nullptr, nullptr) < 0) return info;
    avformat_find_stream_info(format, nullptr);
    info.opened = true;
    AVCodecContext* decoders[16] = {};
    for (unsigned i = 0; i < format->nb_streams && i < 16; ++i) {
        const AVStream* stream = format->streams[i];
        const AVCodecParameters* par = stream->codecpar;
        const AVCodec* codec = avcodec_find_decoder(par->codec_id);
        if (par->codec_type == AVMEDIA_TYPE_VIDEO) {
            info.videoCodec = avcodec_get_name(par->codec_id);
            info.width = par->width;
            info.height = par->height;
            if (stream->avg_frame_rate.den) info.frameRate = av_q2d(stream->avg_frame_rate);
        } else if (par->codec_type == AVMEDIA_TYPE_AUDIO) {
            info.audioCodec = avcodec_get_name(par->codec_id);
            info.sampleRate = par->sample_rate;
            info.channels = par->ch_layout.nb_channels;
        }
        if (codec) {
            decoders[i] = avcodec_alloc_context3(codec);
            avcodec_parameters_to_context(decoders[i], par);
            avcodec_open2(decoders[i], codec, nullptr);
        }
    }
    AVPacket* packet = av_packet_alloc();
    AVFrame* frame = av_frame_alloc();
    int64_t audioSamples = 0;
    double squares = 0;
    int64_t squareCount = 0;
    auto drain = [&](unsigned index) {
        AVCodecContext* decoder = decoders[index];
        while (avcodec_receive_frame(decoder, frame) >= 0) {
            if (decoder->codec_type == AVMEDIA_TYPE_VIDEO) {
                const int64_t pts = frame->best_effort_timestamp;
                info.videoTimes.push_back(double(pts) * av_q2d(format->streams[index]->time_base));
                info.lastRGB = CentreRGB(frame);
                if (info.firstRGB.empty()) info.firstRGB = info.lastRGB;
            } else if (decoder->codec_type == AVMEDIA_TYPE_AUDIO) {
                audioSamples += frame->nb_samples;
                if (frame->format == AV_SAMPLE_FMT_FLTP)
                    for (int c = 0; c < frame->ch_layout.nb_channels; ++c)
                        for (int s = 0; s < frame->nb_samples; ++s) {
                            const double v = reinterpret_cast<float*>(frame->data[c])[s];
                            squares += v * v;
                            ++squareCount;
                            info.audioPeak = std::max(info.audioPeak, std::fabs(v));
                        }
            }
            av_frame_unref(frame);
        }
    };
    while (av_read_frame(format, packet) >= 0) {
        const unsigned index = unsigned(packet->stream_index);
        if (index < 16 && decoders[index] && avcodec_send_packet(decoders[index], packet) >= 0) drain(index);
        av_packet_unref(packet);
    }
    for (unsigned i = 0; i < format->nb_streams && i < 16; ++i) {
        if (!decoders[i]) continue;
        avcodec_send_packet(decoders[i], nullptr);
        drain(i);
        avcodec_free_context(&decoders[i]);
    }
    if (squareCount > 0) info.audioRms = std::sqrt(squares / double(squareCount));
    if (info.sampleRate > 0) info.audioDuration = double(audioSamples) / info.sampleRate;
    av_frame_free(&frame);
    av_packet_free(&packet);
    avformat_close_input(&format);
    return info;
}

}  // namespace lorimo::platform::testing
