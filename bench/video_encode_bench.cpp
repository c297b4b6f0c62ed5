// One second of 1080p30 H.264 with the recorder's settings (every picture a key frame, Baseline,
// 20 Mbit/s, real-time tuning): the movie writer fed BGRA pictures, beside the ffmpeg program
// encoding the same amount of its own test pattern with the same options.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/platform/linux/media/MovieWriter.h"

namespace {

constexpr int kWidth = 1920;
constexpr int kHeight = 1080;
constexpr int kFrames = 30;

std::string OutputPath(const char* name) {
    return (std::filesystem::temp_directory_path() / name).string();
}

void BM_MovieWriter1080p30(benchmark::State& state) {
    std::vector<std::vector<uint8_t>> pictures(2, std::vector<uint8_t>(size_t(kWidth) * kHeight * 4));
    for (size_t i = 0; i < pictures[0].size(); ++i) {
        pictures[0][i] = uint8_t((i * 7) >> 4);
        pictures[1][i] = uint8_t((i * 13) >> 5);
    }
    const std::string path = OutputPath("lorimo-bench-writer.mp4");
    for (auto _ : state) {
        lorimo::platform::MovieWriter writer;
        lorimo::platform::MovieWriterSettings settings;
        settings.width = kWidth;
        settings.height = kHeight;
        std::string error;
        if (!writer.Open(path, settings, error)) {
            state.SkipWithError(error.c_str());
            break;
        }
        for (int i = 0; i < kFrames; ++i)
            writer.WriteVideo(pictures[size_t(i % 2)].data(), kWidth * 4, int64_t(i) * 1000000000 / 30, error);
        writer.Finish(error);
    }
    std::filesystem::remove(path);
    state.SetItemsProcessed(state.iterations() * kFrames);
}
BENCHMARK(BM_MovieWriter1080p30)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_FFmpegProgram1080p30(benchmark::State& state) {
    const std::string path = OutputPath("lorimo-bench-ffmpeg.mp4");
    const std::string command =
        "ffmpeg -loglevel error -y -f lavfi -i testsrc2=size=1920x1080:rate=30 -frames:v 30 -pix_fmt yuv420p "
        "-c:v libx264 -preset veryfast -tune zerolatency -profile:v baseline -coder cavlc -g 1 -bf 0 -b:v 20M "
        "-f mp4 " + path;
    for (auto _ : state) {
        if (std::system(command.c_str()) != 0) {
            state.SkipWithError("the ffmpeg program is not available");
            break;
        }
    }
    std::filesystem::remove(path);
    state.SetItemsProcessed(state.iterations() * kFrames);
}
BENCHMARK(BM_FFmpegProgram1080p30)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
