#include "engine/image/PNG.h"

#include <png.h>

#include <algorithm>
#include <csetjmp>
#include <cstring>
#include <new>

#include "engine/image/StreamIO.h"
#include "foundation/FileSystem.h"
#include "foundation/Log.h"
#include "foundation/Stream.h"

// libpng reports errors by longjmp. Every function here that calls into libpng arms its own
// return point first, so an error never jumps into a frame that has already returned. Frames
// that libpng may jump over (the read and write callbacks) hold no objects with destructors.

namespace lorimo::image {
namespace {

constexpr int kChunkSize = 4096;

// Adam7 geometry: start row, start column, row step, column step of passes 0 to 6.
constexpr int kAdam7[7][4] = {{0, 0, 8, 8}, {0, 4, 8, 8}, {4, 0, 8, 4}, {0, 2, 4, 4},
                              {2, 0, 4, 2}, {0, 1, 2, 2}, {1, 0, 2, 1}};

[[noreturn]] void ErrorPNG(png_structp png, png_const_charp message) {
    LogFormat(LOG_ERROR, "PNG error: %s", message);
    png_longjmp(png, 1);
}

[[noreturn]] void ErrorLibPNG(png_structp png, png_const_charp message) {
    LogFormat(LOG_ERROR, "libpng error: %s", message);
    png_longjmp(png, 1);
}

void IgnoreWarning(png_structp, png_const_charp) {}

void ReadFromReader(png_structp png, png_bytep data, size_t length) {
    auto* reader = static_cast<ByteReader*>(png_get_io_ptr(png));
    if (!ReadFully(*reader, data, static_cast<int64_t>(length))) png_error(png, "unexpected end of file");
}

void WriteToWriter(png_structp png, png_bytep data, size_t length) {
    auto* writer = static_cast<ByteWriter*>(png_get_io_ptr(png));
    // A short write would leave a broken file behind a successful result: make it an error.
    if (writer->Write(data, static_cast<int64_t>(length)) != static_cast<int64_t>(length))
        png_error(png, "write failed");
}

void FlushNothing(png_structp) {}

PixelFormat FormatFromColorType(int colorType, bool hasTransparency) {
    const bool color = (colorType & PNG_COLOR_MASK_COLOR) != 0;
    const bool alpha = (colorType & PNG_COLOR_MASK_ALPHA) != 0 || hasTransparency;
    if (color) return alpha ? PixelFormat::RGBA : PixelFormat::RGB;
    return alpha ? PixelFormat::GrayAlpha : PixelFormat::Gray;
}

// Reads up to count bytes; -1 when the first read fails.
int64_t ReadChunk(ByteReader& reader, uint8_t* buffer, int64_t count) {
    int64_t done = 0;
    while (done < count) {
        const int64_t n = reader.Read(buffer + done, count - done);
        if (n < 0) return done > 0 ? done : -1;
        if (n == 0) break;
        done += n;
    }
    return done;
}

bool InfoWithHeader(png_structp png, png_infop info, ByteReader* reader, ImageFileInfo* out) {
    if (setjmp(png_jmpbuf(png))) return false;
    png_set_read_fn(png, reader, &ReadFromReader);
    png_read_info(png, info);
    out->width = static_cast<int32_t>(png_get_image_width(png, info));
    out->height = static_cast<int32_t>(png_get_image_height(png, info));
    out->interlaced = png_get_interlace_type(png, info) == PNG_INTERLACE_ADAM7;
    out->pixelFormat = FormatFromColorType(png_get_color_type(png, info),
                                           png_get_valid(png, info, PNG_INFO_tRNS) != 0);
    out->format = ImageFileFormat::PNG;
    return true;
}

struct ProgressiveContext {
    ByteReader* reader = nullptr;
    const PNG::InfoFunction* onInfo = nullptr;
    const PNG::RowFunction* onRow = nullptr;
    png_structp png = nullptr;
    png_infop info = nullptr;
    bool stopped = false;
    bool ended = false;
    int64_t lastRead = 0;
    uint8_t buffer[kChunkSize];
};

void OnProgressiveInfo(png_structp png, png_infop info) {
    auto* ctx = static_cast<ProgressiveContext*>(png_get_progressive_ptr(png));
    png_uint_32 width = 0, height = 0;
    int bitDepth = 0, colorType = 0, interlace = 0;
    png_get_IHDR(png, info, &width, &height, &bitDepth, &colorType, &interlace, nullptr, nullptr);
    const bool hasTrns = png_get_valid(png, info, PNG_INFO_tRNS) != 0;

    if (colorType == PNG_COLOR_TYPE_PALETTE) png_set_palette_to_rgb(png);
    if (colorType == PNG_COLOR_TYPE_GRAY && bitDepth < 8) png_set_expand_gray_1_2_4_to_8(png);
    if (hasTrns) png_set_tRNS_to_alpha(png);
    if (bitDepth == 16) png_set_strip_16(png);
    if (colorType == PNG_COLOR_TYPE_GRAY || colorType == PNG_COLOR_TYPE_GRAY_ALPHA) png_set_gray_to_rgb(png);
    if ((colorType & PNG_COLOR_MASK_ALPHA) == 0 && !hasTrns) png_set_add_alpha(png, 0xff, PNG_FILLER_AFTER);
    png_set_alpha_mode(png, PNG_ALPHA_PNG, PNG_DEFAULT_sRGB);
    png_read_update_info(png, info);

    ImageFileInfo out;
    out.width = static_cast<int32_t>(width);
    out.height = static_cast<int32_t>(height);
    out.interlaced = interlace == PNG_INTERLACE_ADAM7;
    out.pixelFormat = FormatFromColorType(colorType, hasTrns);
    out.format = ImageFileFormat::PNG;
    out.orientation = Orientation::None;
    if (!(*ctx->onInfo)(out)) {
        ctx->stopped = true;
        png_process_data_pause(png, 0);
    }
}

void OnProgressiveRow(png_structp png, png_bytep row, png_uint_32 rowNumber, int pass) {
    auto* ctx = static_cast<ProgressiveContext*>(png_get_progressive_ptr(png));
    if (row == nullptr || ctx->stopped) return;
    if (!(*ctx->onRow)(pass, static_cast<int>(rowNumber), row)) {
        ctx->stopped = true;
        png_process_data_pause(png, 0);
    }
}

void OnProgressiveEnd(png_structp png, png_infop) {
    auto* ctx = static_cast<ProgressiveContext*>(png_get_progressive_ptr(png));
    ctx->ended = true;
}

// Feeds chunks until the image ends, a callback stops it, or the input fails.
bool FeedProgressive(ProgressiveContext* ctx) {
    if (setjmp(png_jmpbuf(ctx->png))) return false;
    for (;;) {
        png_process_data(ctx->png, ctx->info, ctx->buffer, static_cast<size_t>(ctx->lastRead));
        if (ctx->ended || ctx->stopped) return true;
        if (ctx->lastRead < 0) {
            LogMessage(LOG_ERROR, kLogChannel, "Error while reading PNG image file");
            return false;
        }
        if (ctx->lastRead < kChunkSize) {
            LogMessage(LOG_ERROR, kLogChannel, "End of file reached (unexpectedly) while reading PNG image file");
            return false;
        }
        ctx->lastRead = ReadChunk(*ctx->reader, ctx->buffer, kChunkSize);
        if (ctx->lastRead < 0) {
            LogMessage(LOG_ERROR, kLogChannel, "Error while reading PNG image file");
            return false;
        }
    }
}

void ReleaseWriter(PNG::Writer& writer) {
    if (writer.png != nullptr) png_destroy_write_struct(&writer.png, &writer.info);
    writer.png = nullptr;
    writer.info = nullptr;
}

bool RowInner(PNG::Writer* writer, const uint8_t* row) {
    if (setjmp(png_jmpbuf(writer->png))) return false;
    png_write_row(writer->png, const_cast<png_bytep>(row));
    return true;
}

bool FinishInner(PNG::Writer* writer) {
    if (setjmp(png_jmpbuf(writer->png))) return false;
    png_write_flush(writer->png);
    png_write_end(writer->png, writer->info);
    return true;
}

bool FlushInner(PNG::Writer* writer) {
    if (setjmp(png_jmpbuf(writer->png))) return false;
    png_write_flush(writer->png);
    return true;
}

bool InitInner(png_structp png, png_infop info, ByteWriter* out, int32_t width, int32_t height,
               PixelFormat format, bool fast, int32_t flushInterval) {
    if (setjmp(png_jmpbuf(png))) return false;
    png_set_write_fn(png, out, &WriteToWriter, &FlushNothing);
    int colorType = PNG_COLOR_TYPE_RGB_ALPHA;
    switch (format) {
        case PixelFormat::Gray: colorType = PNG_COLOR_TYPE_GRAY; break;
        case PixelFormat::GrayAlpha: colorType = PNG_COLOR_TYPE_GRAY_ALPHA; break;
        case PixelFormat::RGB: colorType = PNG_COLOR_TYPE_RGB; break;
        default: break;
    }
    png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8, colorType,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_set_sRGB(png, info, PNG_sRGB_INTENT_PERCEPTUAL);
    if (fast) {
        png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_NONE);
        png_set_compression_level(png, 3);
    } else {
        png_set_compression_level(png, 6);
    }
    if (flushInterval != 0) png_set_flush(png, flushInterval);
    png_write_info(png, info);
    if (format != PixelFormat::GrayAlpha && format != PixelFormat::RGBA) png_set_filler(png, 0, PNG_FILLER_AFTER);
    return true;
}

// Whole decode through the progressive reader, each pass's pixels placed at their image position.
bool LoadInterlacedByRows(const uint8_t* bytes, int64_t count, ImageAllocPadding padding, ImageFile& file);

}  // namespace

namespace PNG {

bool GetImageInfo(ByteReader& reader, ImageFileInfo& info) {
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, &ErrorPNG, &IgnoreWarning);
    if (png == nullptr) {
        LogMessage(LOG_ERROR, kLogChannel, "PNG::GetImageInfo: couldn't allocate PNG read struct");
        return false;
    }
    png_infop pngInfo = png_create_info_struct(png);
    if (pngInfo == nullptr) {
        LogMessage(LOG_ERROR, kLogChannel, "PNG::GetImageInfo: couldn't allocate PNG info struct");
        png_destroy_read_struct(&png, nullptr, nullptr);
        return false;
    }
    const bool ok = InfoWithHeader(png, pngInfo, &reader, &info);
    if (!ok) LogMessage(LOG_ERROR, kLogChannel, "PNG::GetImageInfo: longjmp called from within libpng");
    png_destroy_read_struct(&png, &pngInfo, nullptr);
    return ok;
}

bool LoadImage(const uint8_t* bytes, int64_t count, ImageAllocPadding padding, ImageFile& file) {
    if (count < 0 || (bytes == nullptr && count > 0)) {
        LogMessage(LOG_ERROR, kLogChannel, "PNGLoader::LoadImage: invalid input");
        return false;
    }
    // libpng's simplified reader scrambles Adam7-interlaced 16-bit files when it scales them to
    // 8 bits; those go through the row reader instead.
    if (count >= 33 && png_sig_cmp(bytes, 0, 8) == 0 && bytes[24] == 16 && bytes[28] == 1)
        return LoadInterlacedByRows(bytes, count, padding, file);
    png_image image;
    std::memset(&image, 0, sizeof(image));
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, bytes, static_cast<size_t>(count))) {
        LogFormat(LOG_ERROR, "PNGLoader::LoadImage: %s", image.message);
        png_image_free(&image);
        return false;
    }
    file.info.width = static_cast<int32_t>(image.width);
    file.info.height = static_cast<int32_t>(image.height);
    file.info.pixelFormat = static_cast<PixelFormat>((image.format & 3) + 1);
    file.info.format = ImageFileFormat::PNG;
    if (image.width > INT32_MAX || image.height > INT32_MAX ||
        ImageBlockSize(image.width, image.height, padding) < 0) {
        LogFormat(LOG_ERROR, "PNGLoader::LoadImage: image too large (%u x %u)", image.width, image.height);
        png_image_free(&image);
        return false;
    }
    file.data = AllocateImage(file.info.width, file.info.height, file.info.pixelFormat, padding);
    if (!file.data) {
        png_image_free(&image);
        return false;
    }
    image.format = PNG_FORMAT_RGBA;
    if (!png_image_finish_read(&image, nullptr, file.data->Pixels(), file.data->stride, nullptr)) {
        LogFormat(LOG_ERROR, "PNGLoader::LoadImage: %s", image.message);
        png_image_free(&image);
        return false;
    }
    png_image_free(&image);
    return file.data != nullptr;
}

bool ProgressiveRead(ByteReader& reader, const InfoFunction& onInfo, const RowFunction& onRow) {
    auto ctx = std::make_unique<ProgressiveContext>();
    ctx->reader = &reader;
    ctx->onInfo = &onInfo;
    ctx->onRow = &onRow;
    ctx->lastRead = ReadChunk(reader, ctx->buffer, kChunkSize);
    if (ctx->lastRead < 8 || png_sig_cmp(ctx->buffer, 0, 8) != 0) {
        LogMessage(LOG_ERROR, kLogChannel, "Not a PNG file: incorrect signature.");
        return false;
    }
    ctx->png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, &ErrorLibPNG, &IgnoreWarning);
    if (ctx->png == nullptr) return false;
    ctx->info = png_create_info_struct(ctx->png);
    if (ctx->info == nullptr) {
        png_destroy_read_struct(&ctx->png, nullptr, nullptr);
        return false;
    }
    png_set_progressive_read_fn(ctx->png, ctx.get(), &OnProgressiveInfo, &OnProgressiveRow, &OnProgressiveEnd);
    const bool ok = FeedProgressive(ctx.get());
    png_destroy_read_struct(&ctx->png, &ctx->info, nullptr);
    return ok;
}

Writer::~Writer() {
    if (IsOpen()) WriteImageFinish(*this);
}

bool WriteImageInit(png_ptr_t& png, info_ptr_t& info, ByteWriter& out, int32_t width, int32_t height,
                    PixelFormat format, bool fast, int32_t flushInterval) {
    png = nullptr;
    info = nullptr;
    png_structp p = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, &ErrorPNG, &IgnoreWarning);
    if (p == nullptr) {
        LogMessage(LOG_ERROR, kLogChannel, "PNG::WriteImageInit: couldn't allocate PNG write struct");
        return false;
    }
    png_infop i = png_create_info_struct(p);
    if (i == nullptr) {
        LogMessage(LOG_ERROR, kLogChannel, "PNG::WriteImageInit: couldn't allocate png info struct");
        png_destroy_write_struct(&p, nullptr);
        return false;
    }
    if (!InitInner(p, i, &out, width, height, format, fast, flushInterval)) {
        png_destroy_write_struct(&p, &i);
        return false;
    }
    png = p;
    info = i;
    return true;
}

bool Writer::Init(ByteWriter& out, int32_t w, int32_t h, PixelFormat format, bool fast, int32_t flushRows) {
    if (IsOpen()) WriteImageFinish(*this);
    output = &out;
    width = w;
    height = h;
    pixelFormat = format;
    rowBuffer.reset();
    if (format == PixelFormat::Gray || format == PixelFormat::GrayAlpha) {
        if (w < 0) return false;
        rowBuffer.reset(new (std::nothrow) uint8_t[static_cast<size_t>(w) * 2 + 1]);
        if (!rowBuffer) return false;
    }
    flushInterval = flushRows;
    rowsSinceFlush = 0;
    return WriteImageInit(png, info, out, w, h, format, fast, flushRows);
}

bool Writer::Flush() {
    if (!IsOpen()) {
        LogMessage(LOG_ERROR, kLogChannel, "PNG::WriteImageFinish: empty png structure");
        return false;
    }
    // A second flush with nothing new to compress is a zlib buffer error in libpng.
    if (rowsSinceFlush == 0) return true;
    if (!FlushInner(this)) {
        ReleaseWriter(*this);
        return false;
    }
    rowsSinceFlush = 0;
    return true;
}

bool WriteImageRow(Writer& writer, const uint8_t* rgba) {
    if (!writer.IsOpen()) {
        LogMessage(LOG_ERROR, kLogChannel, "PNG::WriteImageRow: empty png structure");
        return false;
    }
    const uint8_t* row = rgba;
    if (writer.pixelFormat == PixelFormat::Gray || writer.pixelFormat == PixelFormat::GrayAlpha) {
        uint8_t* out = writer.rowBuffer.get();
        for (int32_t x = 0; x < writer.width; ++x) {
            out[2 * x] = rgba[4 * x];
            out[2 * x + 1] = rgba[4 * x + 3];
        }
        row = out;
    }
    if (!RowInner(&writer, row)) {
        ReleaseWriter(writer);
        return false;
    }
    if (++writer.rowsSinceFlush >= writer.flushInterval && writer.flushInterval > 0) writer.rowsSinceFlush = 0;
    return true;
}

bool WriteImageFinish(Writer& writer) {
    if (!writer.IsOpen()) return false;
    const bool ok = FinishInner(&writer);
    ReleaseWriter(writer);
    return ok;
}

bool WriteImage(ByteWriter& out, int32_t width, int32_t height, int32_t stride, const uint8_t* pixels,
                PixelFormat format, bool fast) {
    Writer writer;
    if (!writer.Init(out, width, height, format, fast, 0)) return false;
    for (int32_t y = 0; y < height; ++y) {
        if (!WriteImageRow(writer, pixels + static_cast<int64_t>(y) * stride)) return false;
    }
    return WriteImageFinish(writer);
}

bool Writer::Init(Stream& out, int32_t w, int32_t h, PixelFormat format, bool fast, int32_t flushInterval) {
    if (IsOpen()) WriteImageFinish(*this);
    streamOutput = std::make_unique<StreamWriter>(out);
    return Init(*streamOutput, w, h, format, fast, flushInterval);
}

bool WriteImage(Stream& out, int32_t width, int32_t height, int32_t stride, const uint8_t* pixels, PixelFormat format,
                bool fast) {
    StreamWriter writer(out);
    return WriteImage(writer, width, height, stride, pixels, format, fast);
}

bool WriteImageFile(const Path& path, int32_t width, int32_t height, int32_t stride, const uint8_t* pixels,
                    PixelFormat format, bool fast) {
    const EncodeResult encoded = EncodeImage(width, height, stride, pixels, format, fast);
    if (encoded.failed) return false;
    const auto size = static_cast<int64_t>(encoded.bytes.size());
    return GetFileSystem().WriteFile(path, encoded.bytes.data(), static_cast<uint64_t>(size)) == size;
}

EncodeResult EncodeImage(int32_t width, int32_t height, int32_t stride, const uint8_t* pixels,
                         PixelFormat format, bool fast) {
    EncodeResult result;
    if (width > 0 && height > 0) result.bytes.reserve(static_cast<size_t>(width) * static_cast<size_t>(height) * 2);
    VectorWriter out(result.bytes);
    result.failed = !WriteImage(out, width, height, stride, pixels, format, fast);
    return result;
}

}  // namespace PNG

namespace {


struct DeinterlaceState {
    ByteWriter* output = nullptr;
    int64_t budget = 0;
    bool fast = false;
    bool first = true;
    bool error = false;
    bool interlaced = true;
    int32_t width = 0;
    int32_t height = 0;
    int32_t bandStart = 0;
    int32_t bandHeight = 0;
    std::unique_ptr<uint8_t[]> band;
    PNG::Writer writer;
};

}  // namespace

namespace {

bool LoadInterlacedByRows(const uint8_t* bytes, int64_t count, ImageAllocPadding padding, ImageFile& file) {
    MemoryReader reader(bytes, count);
    bool allocated = false;
    const PNG::InfoFunction onInfo = [&](const ImageFileInfo& info) {
        file.info.width = info.width;
        file.info.height = info.height;
        file.info.pixelFormat = info.pixelFormat;
        file.info.format = ImageFileFormat::PNG;
        file.data = AllocateImage(info.width, info.height, info.pixelFormat, padding);
        if (!file.data) {
            LogFormat(LOG_ERROR, "PNGLoader::LoadImage: cannot allocate a %d x %d image", info.width, info.height);
            return false;
        }
        allocated = true;
        return true;
    };
    const PNG::RowFunction onRow = [&](int pass, int row, const uint8_t* rgba) {
        if (pass < 0 || pass > 6) return true;
        const int* g = kAdam7[pass];
        const int64_t y = static_cast<int64_t>(row) * g[2] + g[0];
        if (y >= file.data->height) return true;
        uint8_t* dst = file.data->Row(static_cast<int32_t>(y));
        int i = 0;
        for (int64_t x = g[1]; x < file.data->width; x += g[3], ++i) std::memcpy(dst + x * 4, rgba + i * 4, 4);
        return true;
    };
    const bool ok = PNG::ProgressiveRead(reader, onInfo, onRow);
    return ok && allocated && file.data != nullptr;
}

}  // namespace

bool DeinterlacePNG(ByteReader& input, ByteWriter& output, int64_t budget, bool fast) {
    const int64_t start = input.Tell();
    DeinterlaceState s;
    s.output = &output;
    s.budget = budget;
    s.fast = fast;

    const PNG::InfoFunction onInfo = [&s](const ImageFileInfo& info) {
        if (!s.first) return true;
        s.first = false;
        s.width = info.width;
        s.height = info.height;
        s.interlaced = info.interlaced;
        const int64_t rowBytes = static_cast<int64_t>(info.width) * 4;
        int64_t rows = rowBytes > 0 ? s.budget / rowBytes : info.height;
        if (rows > info.height) rows = info.height;
        if (rows < 1) rows = 1;
        s.bandHeight = static_cast<int32_t>(rows);
        const int64_t bandBytes = rowBytes * rows;
        s.band.reset(new (std::nothrow) uint8_t[static_cast<size_t>(bandBytes > 0 ? bandBytes : 1)]);
        if (!s.band || !s.writer.Init(*s.output, info.width, info.height, info.pixelFormat, s.fast, 0)) {
            s.error = true;
            return false;
        }
        return true;
    };
    const PNG::RowFunction onRow = [&s](int pass, int row, const uint8_t* rgba) {
        if (pass < 0 || pass > 6) return true;
        const int* geometry = kAdam7[pass];
        int startRow = geometry[0], startCol = geometry[1], rowStep = geometry[2], colStep = geometry[3];
        if (!s.interlaced) startRow = startCol = 0, rowStep = colStep = 1;
        const int64_t y = static_cast<int64_t>(row) * rowStep + startRow;
        if (y < s.bandStart || y >= static_cast<int64_t>(s.bandStart) + s.bandHeight || y >= s.height) return true;
        uint8_t* dst = s.band.get() + (y - s.bandStart) * static_cast<int64_t>(s.width) * 4;
        int i = 0;
        for (int64_t x = startCol; x < s.width; x += colStep, ++i) std::memcpy(dst + x * 4, rgba + i * 4, 4);
        return true;
    };

    bool ok = true;
    for (;;) {
        ok = PNG::ProgressiveRead(input, onInfo, onRow);
        if (!ok || s.error) {
            ok = false;
            break;
        }
        const int32_t rows = std::min(s.bandHeight, s.height - s.bandStart);
        for (int32_t r = 0; r < rows; ++r) {
            if (!PNG::WriteImageRow(s.writer, s.band.get() + static_cast<int64_t>(r) * s.width * 4)) {
                ok = false;
                break;
            }
        }
        if (!ok) break;
        s.bandStart += rows;
        if (input.Seek(start) != start) {
            ok = false;
            break;
        }
        if (s.bandStart >= s.height) break;
    }
    if (s.writer.IsOpen() && !PNG::WriteImageFinish(s.writer)) ok = false;
    return ok;
}

bool DeinterlacePNG(Stream& input, Stream& output, int64_t budget, bool fast) {
    StreamReader reader(input);
    StreamWriter writer(output);
    return DeinterlacePNG(reader, writer, budget, fast);
}

}  // namespace lorimo::image
