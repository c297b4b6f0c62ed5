#include "engine/image/tests/TestSupport.h"

// jpeglib.h needs size_t and FILE declared first.
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <gif_lib.h>
#include <jpeglib.h>
#include <png.h>

#include "foundation/Log.h"

namespace lorimo::image::test {

std::string ToString(const RGBA& p) {
    return "(" + std::to_string(p.r) + ", " + std::to_string(p.g) + ", " + std::to_string(p.b) + ", " +
           std::to_string(p.a) + ")";
}

RGBA Pattern(int x, int y) {
    return {static_cast<uint8_t>((x * 37 + y * 11) & 255), static_cast<uint8_t>((x * 5 + y * 29) & 255),
            static_cast<uint8_t>((x * 13 ^ y * 7) & 255), static_cast<uint8_t>((x * 19 + y * 23 + 40) & 255)};
}

int64_t ChunkedReader::Read(void* buffer, int64_t count) {
    const int64_t left = static_cast<int64_t>(bytes_.size()) - position_;
    int64_t k = count < chunk_ ? count : chunk_;
    if (k > left) k = left;
    if (k <= 0) return 0;
    std::memcpy(buffer, bytes_.data() + position_, static_cast<size_t>(k));
    position_ += k;
    return k;
}

int64_t ChunkedReader::Seek(int64_t position) {
    position_ = position < 0 ? 0 : (position > Size() ? Size() : position);
    return position_;
}

int64_t FailingWriter::Write(const void*, int64_t count) {
    if (written + count > limit_) {
        const int64_t k = limit_ - written;
        written = limit_;
        return k;
    }
    written += count;
    return count;
}

namespace {

RGBA PaletteEntry(int i) {
    return {static_cast<uint8_t>(i * 16), static_cast<uint8_t>(255 - i * 16), static_cast<uint8_t>((i * 40) & 255), 255};
}
int PaletteIndex(int x, int y) { return (x + 2 * y) % 16; }
uint8_t TrnsAlpha(int i) { return static_cast<uint8_t>(i * 17); }

void WriteVector(png_structp png, png_bytep data, size_t length) {
    auto* out = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + length);
}
void NoFlush(png_structp) {}

}  // namespace

RGBA ExpectedPNG(PngModel model, int x, int y) {
    const RGBA p = Pattern(x, y);
    switch (model) {
        case PngModel::Gray1: {
            const uint8_t v = ((x + y) & 1) ? 255 : 0;
            return {v, v, v, 255};
        }
        case PngModel::Gray8:
        case PngModel::Gray16: return {p.r, p.r, p.r, 255};
        case PngModel::GrayAlpha8: return {p.r, p.r, p.r, p.a};
        case PngModel::RGB8:
        case PngModel::RGB16: return {p.r, p.g, p.b, 255};
        case PngModel::RGBA8: return p;
        case PngModel::Palette: return PaletteEntry(PaletteIndex(x, y));
        case PngModel::PaletteTrns: {
            RGBA e = PaletteEntry(PaletteIndex(x, y));
            e.a = TrnsAlpha(PaletteIndex(x, y));
            return e;
        }
    }
    return {};
}

std::vector<uint8_t> MakePNG(int width, int height, PngModel model, bool interlaced) {
    std::vector<uint8_t> out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        std::abort();
    }
    png_set_write_fn(png, &out, &WriteVector, &NoFlush);
    int colorType = PNG_COLOR_TYPE_GRAY, depth = 8, channels = 1;
    switch (model) {
        case PngModel::Gray1: depth = 1; break;
        case PngModel::Gray8: break;
        case PngModel::Gray16: depth = 16; break;
        case PngModel::GrayAlpha8: colorType = PNG_COLOR_TYPE_GRAY_ALPHA, channels = 2; break;
        case PngModel::RGB8: colorType = PNG_COLOR_TYPE_RGB, channels = 3; break;
        case PngModel::RGB16: colorType = PNG_COLOR_TYPE_RGB, channels = 3, depth = 16; break;
        case PngModel::RGBA8: colorType = PNG_COLOR_TYPE_RGB_ALPHA, channels = 4; break;
        case PngModel::Palette:
        case PngModel::PaletteTrns: colorType = PNG_COLOR_TYPE_PALETTE; break;
    }
    png_set_IHDR(png, info, width, height, depth, colorType, interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    // libpng's simplified reader takes 16-bit data without colour information for linear light;
    // the sRGB chunk says the samples are plain sRGB values.
    if (depth == 16) png_set_sRGB(png, info, PNG_sRGB_INTENT_PERCEPTUAL);
    if (colorType == PNG_COLOR_TYPE_PALETTE) {
        png_color palette[16];
        png_byte trns[16];
        for (int i = 0; i < 16; ++i) {
            const RGBA e = PaletteEntry(i);
            palette[i] = {e.r, e.g, e.b};
            trns[i] = TrnsAlpha(i);
        }
        png_set_PLTE(png, info, palette, 16);
        if (model == PngModel::PaletteTrns) png_set_tRNS(png, info, trns, 16, nullptr);
    }
    png_write_info(png, info);
    const size_t rowBytes = static_cast<size_t>(width) * channels * (depth == 16 ? 2 : 1) + 8;
    std::vector<std::vector<uint8_t>> rows(static_cast<size_t>(height), std::vector<uint8_t>(rowBytes, 0));
    for (int y = 0; y < height; ++y) {
        uint8_t* r = rows[static_cast<size_t>(y)].data();
        for (int x = 0; x < width; ++x) {
            const RGBA p = Pattern(x, y);
            switch (model) {
                case PngModel::Gray1:
                    if ((x + y) & 1) r[x / 8] |= static_cast<uint8_t>(0x80 >> (x % 8));
                    break;
                case PngModel::Gray8: r[x] = p.r; break;
                case PngModel::Gray16: r[2 * x] = r[2 * x + 1] = p.r; break;
                case PngModel::GrayAlpha8: r[2 * x] = p.r, r[2 * x + 1] = p.a; break;
                case PngModel::RGB8: r[3 * x] = p.r, r[3 * x + 1] = p.g, r[3 * x + 2] = p.b; break;
                case PngModel::RGB16:
                    r[6 * x] = r[6 * x + 1] = p.r;
                    r[6 * x + 2] = r[6 * x + 3] = p.g;
                    r[6 * x + 4] = r[6 * x + 5] = p.b;
                    break;
                case PngModel::RGBA8: r[4 * x] = p.r, r[4 * x + 1] = p.g, r[4 * x + 2] = p.b, r[4 * x + 3] = p.a; break;
                case PngModel::Palette:
                case PngModel::PaletteTrns: r[x] = static_cast<uint8_t>(PaletteIndex(x, y)); break;
            }
        }
    }
    std::vector<png_bytep> pointers;
    for (auto& row : rows) pointers.push_back(row.data());
    png_write_image(png, pointers.data());
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return out;
}

std::vector<uint8_t> MakeJPEG(int width, int height, int components, const std::vector<std::vector<uint8_t>>& app1,
                              int quality) {
    jpeg_compress_struct cinfo;
    jpeg_error_mgr err;
    cinfo.err = jpeg_std_error(&err);
    jpeg_create_compress(&cinfo);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&cinfo, &buffer, &size);
    cinfo.image_width = width;
    cinfo.image_height = height;
    cinfo.input_components = components;
    cinfo.in_color_space = components == 3 ? JCS_RGB : JCS_GRAYSCALE;
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, quality, TRUE);
    jpeg_start_compress(&cinfo, TRUE);
    for (const auto& payload : app1)
        jpeg_write_marker(&cinfo, JPEG_APP0 + 1, payload.data(), static_cast<unsigned>(payload.size()));
    std::vector<uint8_t> row(static_cast<size_t>(width) * components);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            if (components == 3) {
                row[3 * x] = static_cast<uint8_t>(x * 8);
                row[3 * x + 1] = static_cast<uint8_t>(y * 8);
                row[3 * x + 2] = 100;
            } else {
                row[x] = static_cast<uint8_t>(x * 8 + y * 2);
            }
        }
        JSAMPROW rows[1] = {row.data()};
        jpeg_write_scanlines(&cinfo, rows, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    std::vector<uint8_t> out(buffer, buffer + size);
    std::free(buffer);
    return out;
}

std::vector<uint8_t> MakeExif(bool little, const std::vector<ExifEntry>& entries) {
    std::vector<uint8_t> b = {'E', 'x', 'i', 'f', 0, 0};
    auto put16 = [&](uint16_t v) {
        if (little) b.push_back(v & 0xFF), b.push_back(v >> 8);
        else b.push_back(v >> 8), b.push_back(v & 0xFF);
    };
    auto put32 = [&](uint32_t v) {
        if (little) for (int i = 0; i < 4; ++i) b.push_back(static_cast<uint8_t>(v >> (8 * i)));
        else for (int i = 3; i >= 0; --i) b.push_back(static_cast<uint8_t>(v >> (8 * i)));
    };
    b.push_back(little ? 'I' : 'M');
    b.push_back(little ? 'I' : 'M');
    put16(42);
    put32(8);
    put16(static_cast<uint16_t>(entries.size()));
    for (const auto& e : entries) {
        put16(e.tag);
        put16(e.type);
        put32(e.count);
        put16(e.value);  // a 16-bit value sits in the first two bytes of the value field
        put16(0);
    }
    put32(0);
    return b;
}

namespace {

int WriteGifVector(GifFileType* gif, const GifByteType* data, int length) {
    auto* out = static_cast<std::vector<uint8_t>*>(gif->UserData);
    out->insert(out->end(), data, data + length);
    return length;
}

}  // namespace

RGBA GifPaletteColor(const GifOptions& o, int index) {
    if (index == o.transparentIndex) return {0, 0, 0, 0};
    const auto v = static_cast<uint8_t>(index * 16);
    if (o.grey) return {v, v, v, 255};
    return {v, static_cast<uint8_t>(255 - index * 16), static_cast<uint8_t>((index * 40) & 255), 255};
}

std::vector<uint8_t> MakeGIF(const GifOptions& o) {
    std::vector<uint8_t> out;
    int error = 0;
    GifFileType* gif = EGifOpen(&out, &WriteGifVector, &error);
    std::vector<GifColorType> colors(static_cast<size_t>(o.colors));
    for (int i = 0; i < o.colors; ++i) {
        const auto v = static_cast<uint8_t>(i * 16);
        colors[i] = o.grey ? GifColorType{v, v, v}
                           : GifColorType{v, static_cast<uint8_t>(255 - i * 16), static_cast<uint8_t>((i * 40) & 255)};
    }
    ColorMapObject* map = GifMakeMapObject(o.colors, colors.data());
    EGifSetGifVersion(gif, true);
    EGifPutScreenDesc(gif, o.screenWidth ? o.screenWidth : o.width, o.screenHeight ? o.screenHeight : o.height, 8, 0,
                      o.localMap ? nullptr : map);
    if (o.transparentIndex >= 0) {
        GraphicsControlBlock gcb{};
        gcb.DisposalMode = DISPOSAL_UNSPECIFIED;
        gcb.TransparentColor = o.transparentIndex;
        GifByteType ext[4];
        EGifGCBToExtension(&gcb, ext);
        EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, 4, ext);
    }
    EGifPutImageDesc(gif, 0, 0, o.width, o.height, o.interlaced, o.localMap ? map : nullptr);
    std::vector<GifPixelType> line(static_cast<size_t>(o.width));
    auto putRow = [&](int y) {
        for (int x = 0; x < o.width; ++x) line[x] = static_cast<GifPixelType>((x + 3 * y) % o.colors);
        EGifPutLine(gif, line.data(), o.width);
    };
    if (o.interlaced) {
        const int passes[4][2] = {{0, 8}, {4, 8}, {2, 4}, {1, 2}};
        for (const auto& p : passes)
            for (int y = p[0]; y < o.height; y += p[1]) putRow(y);
    } else {
        for (int y = 0; y < o.height; ++y) putRow(y);
    }
    EGifCloseFile(gif, &error);
    GifFreeMapObject(map);
    return out;
}

}  // namespace lorimo::image::test
