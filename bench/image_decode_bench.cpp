// Decoding a large PNG and JPEG through the image library against the bare libpng and
// libjpeg-turbo calls, to show what the library's own work (checks, padding, RGBA widening)
// costs on top of the codec.

#include <benchmark/benchmark.h>

// jpeglib.h needs size_t and FILE declared first.
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <vector>

#include <jpeglib.h>
#include <png.h>

#include "engine/image/ByteIO.h"
#include "engine/image/JPEG.h"
#include "engine/image/PNG.h"

namespace {

using namespace lorimo::image;

constexpr int kSize = 2048;

std::vector<uint8_t> Picture() {
    std::vector<uint8_t> pixels(static_cast<size_t>(kSize) * kSize * 4);
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x) {
            uint8_t* p = &pixels[(static_cast<size_t>(y) * kSize + x) * 4];
            p[0] = static_cast<uint8_t>(x ^ y);
            p[1] = static_cast<uint8_t>(x * 3 + y);
            p[2] = static_cast<uint8_t>((x * y) >> 6);
            p[3] = static_cast<uint8_t>(255 - (x >> 3));
        }
    return pixels;
}

const std::vector<uint8_t>& PNGFile() {
    static const std::vector<uint8_t> bytes = [] {
        const std::vector<uint8_t> pixels = Picture();
        return PNG::EncodeImage(kSize, kSize, kSize * 4, pixels.data(), PixelFormat::RGBA, false).bytes;
    }();
    return bytes;
}

const std::vector<uint8_t>& JPEGFile() {
    static const std::vector<uint8_t> bytes = [] {
        const std::vector<uint8_t> pixels = Picture();
        return JPEG::EncodeImage(kSize, kSize, kSize * 4, pixels.data(), 90).bytes;
    }();
    return bytes;
}

void PNG_Library(benchmark::State& state) {
    const auto& file = PNGFile();
    for (auto _ : state) {
        ImageFile image;
        if (!PNG::LoadImage(file.data(), static_cast<int64_t>(file.size()), ImageAllocPadding::Even, image))
            state.SkipWithError("decode failed");
        benchmark::DoNotOptimize(image.data.get());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kSize * kSize * 4);
}
BENCHMARK(PNG_Library)->Unit(benchmark::kMillisecond);

void PNG_Bare(benchmark::State& state) {
    const auto& file = PNGFile();
    std::vector<uint8_t> pixels(static_cast<size_t>(kSize) * kSize * 4);
    for (auto _ : state) {
        png_image image;
        std::memset(&image, 0, sizeof(image));
        image.version = PNG_IMAGE_VERSION;
        png_image_begin_read_from_memory(&image, file.data(), file.size());
        image.format = PNG_FORMAT_RGBA;
        png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr);
        png_image_free(&image);
        benchmark::DoNotOptimize(pixels.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kSize * kSize * 4);
}
BENCHMARK(PNG_Bare)->Unit(benchmark::kMillisecond);

void JPEG_Library(benchmark::State& state) {
    const auto& file = JPEGFile();
    for (auto _ : state) {
        MemoryReader reader(file.data(), static_cast<int64_t>(file.size()));
        ImageFile image;
        if (!JPEG::Reader(reader, JPEG::kDecodeBufferLimit).LoadImage(image, ImageAllocPadding::Even))
            state.SkipWithError("decode failed");
        benchmark::DoNotOptimize(image.data.get());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kSize * kSize * 4);
}
BENCHMARK(JPEG_Library)->Unit(benchmark::kMillisecond);

void JPEG_Bare(benchmark::State& state) {
    const auto& file = JPEGFile();
    std::vector<uint8_t> pixels(static_cast<size_t>(kSize) * kSize * 4);
    for (auto _ : state) {
        jpeg_decompress_struct cinfo;
        jpeg_error_mgr err;
        cinfo.err = jpeg_std_error(&err);
        jpeg_create_decompress(&cinfo);
        jpeg_mem_src(&cinfo, file.data(), static_cast<unsigned long>(file.size()));
        jpeg_read_header(&cinfo, TRUE);
        cinfo.out_color_space = JCS_EXT_RGBA;  // libjpeg-turbo writes RGBA itself
        jpeg_start_decompress(&cinfo);
        while (cinfo.output_scanline < cinfo.output_height) {
            JSAMPROW row = pixels.data() + static_cast<size_t>(cinfo.output_scanline) * kSize * 4;
            jpeg_read_scanlines(&cinfo, &row, 1);
        }
        jpeg_finish_decompress(&cinfo);
        jpeg_destroy_decompress(&cinfo);
        benchmark::DoNotOptimize(pixels.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kSize * kSize * 4);
}
BENCHMARK(JPEG_Bare)->Unit(benchmark::kMillisecond);

}  // namespace
