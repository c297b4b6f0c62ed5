// Writes the seed corpora of the image fuzz targets with the tests' own file writers: a few small
// files of each kind, with truncated and oversized variants, one folder a target.
//
//   build/test/engine/image/image_fuzz_seeds engine/image/fuzz/corpus

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/image/testing/VIGWriter.h"
#include "engine/image/tests/TestSupport.h"
#include "foundation/Stream.h"

using namespace lorimo::image::test;

namespace {

std::filesystem::path gRoot;

void Write(const std::string& target, const std::string& name, const std::vector<uint8_t>& bytes) {
    const std::filesystem::path folder = gRoot / target;
    std::filesystem::create_directories(folder);
    std::ofstream(folder / name, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

std::vector<uint8_t> Cut(std::vector<uint8_t> bytes, size_t keep) {
    bytes.resize(std::min(keep, bytes.size()));
    return bytes;
}

// The same file with its header's size fields claiming width × height.
std::vector<uint8_t> PNGClaiming(std::vector<uint8_t> png, uint32_t width, uint32_t height) {
    for (int i = 0; i < 4; ++i) {
        png[16 + i] = static_cast<uint8_t>(width >> (24 - 8 * i));
        png[20 + i] = static_cast<uint8_t>(height >> (24 - 8 * i));
    }
    return png;  // the header checksum no longer matches: the fuzzer learns both
}

std::vector<uint8_t> TGA(uint8_t type, uint16_t w, uint16_t h, uint8_t depth, const std::vector<uint8_t>& data) {
    std::vector<uint8_t> b = {0, 0, type, 0, 0, 0, 0, 0, 0, 0, 0, 0, uint8_t(w & 0xFF), uint8_t(w >> 8),
                              uint8_t(h & 0xFF), uint8_t(h >> 8), depth, 0x20};
    b.insert(b.end(), data.begin(), data.end());
    return b;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <corpus folder>\n", argv[0]);
        return 2;
    }
    gRoot = argv[1];

    const std::pair<const char*, PngModel> models[] = {
        {"gray1", PngModel::Gray1},  {"gray16", PngModel::Gray16}, {"grayalpha", PngModel::GrayAlpha8},
        {"rgb16", PngModel::RGB16},  {"rgba", PngModel::RGBA8},    {"palette_trns", PngModel::PaletteTrns}};
    for (const auto& [name, model] : models) {
        Write("png", std::string(name) + ".png", MakePNG(7, 5, model, false));
        Write("png", std::string(name) + "_adam7.png", MakePNG(9, 7, model, true));
    }
    const auto rgba = MakePNG(16, 12, PngModel::RGBA8, false);
    Write("png", "cut_in_data.png", Cut(rgba, rgba.size() - 20));
    Write("png", "cut_in_header.png", Cut(rgba, 30));
    Write("png", "claims_huge.png", PNGClaiming(rgba, 60000, 60000));

    Write("jpeg", "rgb.jpg", MakeJPEG(24, 16, 3, {}, 80));
    Write("jpeg", "gray.jpg", MakeJPEG(16, 16, 1, {}, 80));
    Write("jpeg", "exif.jpg", MakeJPEG(16, 8, 3, {MakeExif(true, {{0x0112, 3, 1, 6}})}, 70));
    const auto jpeg = MakeJPEG(32, 32, 3, {}, 90);
    Write("jpeg", "cut_in_scan.jpg", Cut(jpeg, jpeg.size() - 100));
    Write("jpeg", "cut_in_header.jpg", Cut(jpeg, 100));

    GifOptions plain;
    Write("gif", "plain.gif", MakeGIF(plain));
    GifOptions interlaced;
    interlaced.interlaced = true;
    interlaced.transparentIndex = 3;
    Write("gif", "interlaced.gif", MakeGIF(interlaced));
    GifOptions local;
    local.localMap = true;
    local.grey = true;
    local.screenWidth = 12;
    local.screenHeight = 10;
    Write("gif", "local_map.gif", MakeGIF(local));
    const auto gif = MakeGIF(plain);
    Write("gif", "cut.gif", Cut(gif, gif.size() - 6));

    Write("tga", "rgb24.tga", TGA(2, 2, 2, 24, std::vector<uint8_t>(12, 0x40)));
    Write("tga", "rgba32.tga", TGA(2, 2, 1, 32, {1, 2, 3, 4, 5, 6, 7, 8}));
    Write("tga", "gray8.tga", TGA(3, 3, 1, 8, {1, 2, 3}));
    Write("tga", "rle24.tga", TGA(10, 4, 1, 24, {0x83, 1, 2, 3}));
    Write("tga", "cut.tga", TGA(2, 4, 4, 32, std::vector<uint8_t>(20, 7)));

    Write("deinterlace", "adam7.png", MakePNG(9, 7, PngModel::RGBA8, true));
    Write("deinterlace", "adam7_palette.png", MakePNG(5, 9, PngModel::PaletteTrns, true));
    Write("deinterlace", "interlaced.gif", MakeGIF(interlaced));
    const auto adam7 = MakePNG(12, 12, PngModel::RGB8, true);
    Write("deinterlace", "adam7_cut.png", Cut(adam7, adam7.size() - 30));

    Write("planted_crash", "crash", {'C', 'R', 'A', 'S', 'H'});

    // VIG files of every version and block form, a cut one, and the stream form of job results.
    namespace vig = lorimo::image::testing;
    using lorimo::image::VIGFile;
    for (uint16_t version = 0; version <= 2; ++version) {
        for (int form = 0; form < 4; ++form) {
            const auto file = vig::SampleVIG(version, form & 1, form & 2, version == 2 && form == 3);
            Write("vig", "v" + std::to_string(version) + "_form" + std::to_string(form) + ".vig", vig::WriteVIG(file));
        }
    }
    const auto sample = vig::WriteVIG(vig::SampleVIG(2, true, true, false));
    Write("vig", "cut.vig", Cut(sample, sample.size() / 2));
    {
        auto file = vig::SampleVIG(1, false, false, true);
        std::vector<uint8_t> stream;
        lorimo::VectorStreamWrapper out(stream);
        lorimo::image::VIGInfoLoadJobOutput info;
        info.header = file.header;
        info.paletteOffsets = file.paletteOffsets;
        info.colors = file.colors;
        info.frames = file.frames;
        info.success = true;
        VIGFile::WriteInfo(out, info);
        Write("vig", "info_result.bin", stream);
        stream.clear();
        lorimo::image::VIGImageLoadJobOutput image;
        image.header = file.images[1].header;
        image.pixels = file.images[1].pixels;
        image.success = true;
        lorimo::VectorStreamWrapper imageOut(stream);
        VIGFile::WriteImageResult(imageOut, image);
        Write("vig", "image_result.bin", stream);
    }
    return 0;
}
