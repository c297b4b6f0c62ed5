#pragma once
// GIF files for the renderer tests, written with giflib's encoder, and a CPU reference of how the
// canvas of an animated GIF looks after each frame: frame 0 on a cleared canvas; before each
// later frame the previous frame's disposal (method 2 fills its rectangle with the background
// colour, or transparent black when that frame has a transparent index; method 3 puts back what
// was under it; every other method keeps it); then the frame's pixels replace the canvas, except
// those of its transparent index and those past its palette, which leave the canvas as it is.

#include <gif_lib.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

namespace lorimo::render::test {

struct TestGIFFrame {
    int left = 0, top = 0, width = 0, height = 0;
    bool control = true;  // writes a graphics control block
    int disposalMethod = 0;
    int delay = 10;  // hundredths of a second
    int transparent = -1;
    bool interlaced = false;
    std::vector<uint8_t> localPalette;  // RGB triplets, empty: none
    std::vector<uint8_t> indices;       // width x height, display order
};

struct TestGIF {
    int width = 0, height = 0;
    int background = 0;
    std::vector<uint8_t> globalPalette;  // RGB triplets, empty: none
    std::vector<TestGIFFrame> frames;
};

// A palette of n distinct opaque colours (n a power of two from 2 to 256), shifted by `seed`.
inline std::vector<uint8_t> TestPalette(int n, int seed) {
    std::vector<uint8_t> rgb;
    for (int i = 0; i < n; ++i)
        rgb.insert(rgb.end(), {uint8_t((i * 53 + seed * 17) & 0xFF), uint8_t((i * 97 + seed * 31) & 0xFF),
                               uint8_t((i * 29 + 101 + seed) & 0xFF)});
    return rgb;
}

// A frame whose indices follow a fixed pattern below `range`.
inline TestGIFFrame PatternFrame(int left, int top, int width, int height, int range, int seed) {
    TestGIFFrame f;
    f.left = left, f.top = top, f.width = width, f.height = height;
    for (int k = 0; k < width * height; ++k) f.indices.push_back(uint8_t((k * 7 + seed * 3 + k / width) % range));
    return f;
}

namespace detail {
inline ColorMapObject* MakeMap(const std::vector<uint8_t>& rgb) {
    if (rgb.empty()) return nullptr;
    int count = int(rgb.size() / 3);
    int size = 2;
    while (size < count) size *= 2;
    std::vector<GifColorType> colors(size_t(size), GifColorType{0, 0, 0});
    for (int i = 0; i < count; ++i)
        colors[size_t(i)] = GifColorType{rgb[size_t(i * 3)], rgb[size_t(i * 3 + 1)], rgb[size_t(i * 3 + 2)]};
    return GifMakeMapObject(size, colors.data());
}
}  // namespace detail

// Writes the file; false when giflib refuses.
inline bool WriteTestGIF(const TestGIF& gif, const std::string& file) {
    int error = 0;
    GifFileType* out = EGifOpenFileName(file.c_str(), false, &error);
    if (!out) return false;
    bool ok = true;
    ColorMapObject* global = detail::MakeMap(gif.globalPalette);
    EGifSetGifVersion(out, true);
    ok = EGifPutScreenDesc(out, gif.width, gif.height, 8, gif.background, global) == GIF_OK;
    GifFreeMapObject(global);
    for (const TestGIFFrame& f : gif.frames) {
        if (!ok) break;
        if (f.control) {
            GraphicsControlBlock gcb{f.disposalMethod, false, f.delay, f.transparent};
            GifByteType bytes[4];
            EGifGCBToExtension(&gcb, bytes);
            ok = EGifPutExtension(out, GRAPHICS_EXT_FUNC_CODE, 4, bytes) == GIF_OK;
        }
        ColorMapObject* local = detail::MakeMap(f.localPalette);
        // giflib forgets, without freeing it, the previous frame's local map when a frame has none.
        if (!local && out->Image.ColorMap) {
            GifFreeMapObject(out->Image.ColorMap);
            out->Image.ColorMap = nullptr;
        }
        ok = ok && EGifPutImageDesc(out, f.left, f.top, f.width, f.height, f.interlaced, local) == GIF_OK;
        GifFreeMapObject(local);
        std::vector<GifPixelType> row(size_t(std::max(1, f.width)));
        auto putRow = [&](int y) {
            std::copy(f.indices.begin() + y * f.width, f.indices.begin() + (y + 1) * f.width, row.begin());
            return EGifPutLine(out, row.data(), f.width) == GIF_OK;
        };
        if (!f.interlaced) {
            for (int y = 0; ok && y < f.height; ++y) ok = putRow(y);
        } else {
            const int passes[4][2] = {{0, 8}, {4, 8}, {2, 4}, {1, 2}};
            for (const auto& p : passes)
                for (int y = p[0]; ok && y < f.height; y += p[1]) ok = putRow(y);
        }
    }
    return EGifCloseFile(out, &error) == GIF_OK && ok;
}

// The canvas after each frame, premultiplied RGBA, top row first.
inline std::vector<std::vector<uint8_t>> ComposeTestGIF(const TestGIF& gif) {
    const int w = gif.width, h = gif.height;
    std::vector<uint8_t> canvas(size_t(w * h * 4), 0), saved;
    std::vector<std::vector<uint8_t>> result;
    uint8_t background[4] = {0, 0, 0, 0};
    const size_t at = size_t(gif.background) * 3;
    if (at + 2 < gif.globalPalette.size()) {
        for (size_t c = 0; c < 3; ++c) background[c] = gif.globalPalette[at + c];
        background[3] = 255;
    }
    auto forRect = [&](const TestGIFFrame& f, auto&& visit) {
        for (int y = std::max(0, f.top); y < std::min(h, f.top + f.height); ++y)
            for (int x = std::max(0, f.left); x < std::min(w, f.left + f.width); ++x) visit(x, y);
    };
    for (size_t i = 0; i < gif.frames.size(); ++i) {
        const TestGIFFrame& f = gif.frames[i];
        if (i > 0) {
            const TestGIFFrame& p = gif.frames[i - 1];
            const int method = p.control ? p.disposalMethod : 0;
            if (method == 2) {
                forRect(p, [&](int x, int y) {
                    for (int c = 0; c < 4; ++c)
                        canvas[size_t((y * w + x) * 4 + c)] = p.transparent >= 0 ? 0 : background[c];
                });
            } else if (method == 3) {
                forRect(p, [&](int x, int y) {
                    std::copy_n(&saved[size_t((y * w + x) * 4)], 4, &canvas[size_t((y * w + x) * 4)]);
                });
            }
        }
        if (f.control && f.disposalMethod == 3) saved = canvas;
        const std::vector<uint8_t>& palette = f.localPalette.empty() ? gif.globalPalette : f.localPalette;
        forRect(f, [&](int x, int y) {
            const int index = f.indices[size_t((y - f.top) * f.width + (x - f.left))];
            if (f.control && index == f.transparent) return;
            if (size_t(index) * 3 + 2 >= palette.size()) return;
            uint8_t* p = &canvas[size_t((y * w + x) * 4)];
            for (int c = 0; c < 3; ++c) p[c] = palette[size_t(index * 3 + c)];
            p[3] = 255;
        });
        result.push_back(canvas);
    }
    return result;
}

}  // namespace lorimo::render::test
