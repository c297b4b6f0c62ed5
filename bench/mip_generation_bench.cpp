// Peak memory of writing the tile files of a very large image: the progressive writer (one
// decoding pass over a bounded window of rows per level), the whole generation of a mip image
// (its persistent levels and every tile, on the job system under a headless render system)
// against decoding the whole image and halving it, which is what the bare library calls amount
// to. Each run happens in a child process so that its own peak resident size (getrusage) is
// measured.

#include <benchmark/benchmark.h>

#include <png.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <thread>
#include <string>
#include <vector>

#include "engine/image/ImageLoader.h"
#include "engine/image/MipLevels.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/images/ImageResourceManager.h"
#include "engine/render/images/MipImage.h"
#include "engine/runtime/EngineScheduler.h"
#include "engine/runtime/JobSystem.h"

namespace {

using namespace lorimo;
using namespace lorimo::image;

constexpr int kSize = 8192;

const std::string& SourceFile() {
    static const std::string path = [] {
        const std::string p = (std::filesystem::temp_directory_path() / "lorimo-mip-bench.png").string();
        FILE* f = std::fopen(p.c_str(), "wb");
        png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
        png_infop info = png_create_info_struct(png);
        png_init_io(png, f);
        png_set_compression_level(png, 1);
        png_set_IHDR(png, info, kSize, kSize, 8, PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE,
                     PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
        png_write_info(png, info);
        std::vector<uint8_t> row(size_t(kSize) * 4);
        for (int y = 0; y < kSize; ++y) {
            for (int x = 0; x < kSize; ++x) {
                row[size_t(x) * 4] = uint8_t(x ^ y);
                row[size_t(x) * 4 + 1] = uint8_t(x + y);
                row[size_t(x) * 4 + 2] = uint8_t(y >> 5);
                row[size_t(x) * 4 + 3] = 255;
            }
            png_write_row(png, row.data());
        }
        png_write_end(png, info);
        png_destroy_write_struct(&png, &info);
        std::fclose(f);
        return p;
    }();
    return path;
}

// Runs the work in a child and answers its peak resident size in MiB (−1 on failure).
template <class Work>
double PeakMiB(Work work) {
    const pid_t child = fork();
    if (child == 0) _exit(work() ? 0 : 1);
    int status = 0;
    rusage usage{};
    if (wait4(child, &status, 0, &usage) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return -1;
    return double(usage.ru_maxrss) / 1024.0;
}

void Generate(benchmark::State& state, bool progressive) {
    const Path source(PathLocation::NONE, SourceFile());
    const std::vector<TileGrid> levels = BuildMipLevels(kSize, kSize, {8, 64, 512, 0});
    double peak = 0;
    for (auto _ : state) {
        const std::string dir = (std::filesystem::temp_directory_path() / "lorimo-mip-bench-tiles").string();
        std::filesystem::remove_all(dir);
        peak = PeakMiB([&] {
            MipmapWriter writer(source, levels, ImageFileFormat::JPEG, progressive, 0,
                                [&](const Path&, int32_t l, int32_t t, ImageFileFormat f) {
                                    return GetMipmapFilePath(Path(PathLocation::NONE, dir), l, t, f);
                                });
            return writer.WriteAll();
        });
        std::filesystem::remove_all(dir);
    }
    state.counters["peak_MiB"] = peak;
}

void BM_ProgressiveWriter(benchmark::State& state) { Generate(state, true); }
void BM_SimpleWriter(benchmark::State& state) { Generate(state, false); }

// A mip image generated from the source: the progressive persistent levels, then every tile.
void BM_MipImageGenerator(benchmark::State& state) {
    const Path source(PathLocation::NONE, SourceFile());
    double peak = 0;
    for (auto _ : state) {
        const std::string dir = (std::filesystem::temp_directory_path() / "lorimo-mip-bench-cache").string();
        std::filesystem::remove_all(dir);
        peak = PeakMiB([&] {
            EngineScheduler scheduler;
            JobSystemSettings settings;
            settings.numberOfWorkers = 1;
            if (!GetJobSystem()->Start(&scheduler, settings)) return false;
            render::RenderSystem system;
            if (!system.InitHeadless(nullptr)) return false;
            render::MipImage* image =
                system.GetImageResources()->CreateMipImage("bench", source, Path(PathLocation::NONE, dir), 0);
            while (!image->IsContentReady() && !image->HasContentFailed()) {
                GetJobSystem()->Update();
                scheduler.RunPendingOperations();
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
            const bool ok = image->IsContentReady();
            system.GetImageResources()->ReleaseAll();
            system.Shutdown();
            GetJobSystem()->Stop();
            return ok;
        });
        std::filesystem::remove_all(dir);
    }
    state.counters["peak_MiB"] = peak;
}

// The bare library: the whole image decoded and halved down the chain.
void BM_WholeDecodeAndHalve(benchmark::State& state) {
    const Path source(PathLocation::NONE, SourceFile());
    double peak = 0;
    for (auto _ : state)
        peak = PeakMiB([&] {
            ImageDataPtr image = LoadImageFile(source, ImageAllocPadding::Even);
            while (image && image->width > 64) image = ResizeMipLevel(*image, (image->width + 1) / 2, (image->height + 1) / 2);
            return image != nullptr;
        });
    state.counters["peak_MiB"] = peak;
}

BENCHMARK(BM_ProgressiveWriter)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SimpleWriter)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MipImageGenerator)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WholeDecodeAndHalve)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
