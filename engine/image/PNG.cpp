#include "engine/image/PNG.h"

#include <png.h>

#include <algorithm>
#include <cctype>
#include <cmath>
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

PixelFormat FormatFromColorType(int colorType, bool hasTransparency) {
    const bool color = (colorType & PNG_COLOR_MASK_COLOR) != 0;
    const bool alpha = (colorType & PNG_COLOR_MASK_ALPHA) != 0 || hasTransparency;
    if (color) return alpha ? PixelFormat::RGBA : PixelFormat::RGB;
    return alpha ? PixelFormat::GrayAlpha : PixelFormat::Gray;
}

// Whole-image loads name themselves in their error lines; the name travels as libpng's error pointer.
[[noreturn]] void ErrorWithContext(png_structp png, png_const_charp message) {
    LogFormat(LOG_ERROR, "%s: %s", static_cast<const char*>(png_get_error_ptr(png)), message);
    png_longjmp(png, 1);
}

// Ancillary chunks (text, profiles) and their decompressed contents are held to this many bytes,
// so a chunk header cannot make libpng allocate gigabytes before it finds the data missing.
constexpr png_alloc_size_t kMaxChunkBytes = png_alloc_size_t{8} << 20;
// Deflate turns at most 258 bytes into 2 bits: no compressed stream expands more than this.
constexpr double kMaxDeflateRatio = 1032.0;

void LimitReader(png_structp png) {
    png_set_chunk_malloc_max(png, kMaxChunkBytes);
    png_set_chunk_cache_max(png, 1000);
}

uint32_t ReadBE32(const uint8_t* p) {
    return uint32_t{p[0]} << 24 | uint32_t{p[1]} << 16 | uint32_t{p[2]} << 8 | uint32_t{p[3]};
}

// What a walk over a file's chunk headers found.
struct ChunkLayout {
    bool haveHeader = false;
    uint32_t width = 0;
    uint32_t height = 0;
    int bitDepth = 0;
    int colorType = 0;
    int64_t idatBytes = 0;  // image data present in the file
};

// Reads count bytes at offset (from the signature); false when they are not all there.
using ReadAtFunction = std::function<bool(int64_t offset, uint8_t* out, int64_t count)>;
// How many of the count bytes from offset the file holds.
using AvailableFunction = std::function<int64_t(int64_t offset, int64_t count)>;

// Walks the chunk headers of a file, up to IEND or, with headerOnly, the first IDAT. A chunk that
// claims more data than the file has left is refused before libpng sees it. Image data is read as
// a stream and may be cut: libpng reports that when it gets there.
bool CheckChunks(const ReadAtFunction& readAt, const AvailableFunction& available, bool headerOnly, const char* who,
                 ChunkLayout& layout) {
    int64_t position = 8;
    for (;;) {
        uint8_t head[8];
        if (available(position, 8) < 8 || !readAt(position, head, 8)) return true;
        const int64_t length = ReadBE32(head);
        const bool idat = std::memcmp(head + 4, "IDAT", 4) == 0;
        const int64_t held = length > 0x7fffffff ? 0 : available(position + 8, length);
        if (length > 0x7fffffff || (!idat && held < length)) {
            char type[5];
            for (int i = 0; i < 4; ++i) type[i] = std::isalpha(head[4 + i]) ? static_cast<char>(head[4 + i]) : '?';
            type[4] = 0;
            LogFormat(LOG_ERROR, "%s: chunk %s claims %lld bytes, past the end of the file", who,
                      static_cast<const char*>(type), static_cast<long long>(length));
            return false;
        }
        if (idat) {
            if (headerOnly) return true;
            layout.idatBytes += held;
        } else if (std::memcmp(head + 4, "IHDR", 4) == 0 && length >= 13) {
            uint8_t ihdr[13];
            if (readAt(position + 8, ihdr, 13)) {
                layout.haveHeader = true;
                layout.width = ReadBE32(ihdr);
                layout.height = ReadBE32(ihdr + 4);
                layout.bitDepth = ihdr[8];
                layout.colorType = ihdr[9];
            }
        } else if (std::memcmp(head + 4, "IEND", 4) == 0) {
            return true;
        }
        position += 12 + length;
    }
    return true;
}

// A file whose image data could not hold its declared picture even at deflate's best ratio is
// refused before any row is allocated or decoded.
bool DataCanHoldImage(const ChunkLayout& layout, const char* who) {
    if (!layout.haveHeader) return true;
    int channels = 1;
    switch (layout.colorType) {
        case PNG_COLOR_TYPE_RGB: channels = 3; break;
        case PNG_COLOR_TYPE_GRAY_ALPHA: channels = 2; break;
        case PNG_COLOR_TYPE_RGB_ALPHA: channels = 4; break;
        default: break;
    }
    // Rows of the plain layout, each with its filter byte: interlaced files only need more.
    const double rowBytes = std::ceil(static_cast<double>(layout.width) * channels * layout.bitDepth / 8.0);
    const double raw = static_cast<double>(layout.height) * (1.0 + rowBytes);
    if (raw <= kMaxDeflateRatio * static_cast<double>(layout.idatBytes + 1)) return true;
    LogFormat(LOG_ERROR, "%s: the file is too small for its declared %u x %u image", who, layout.width, layout.height);
    return false;
}

// Checks a file held by a reader from its current position, which it restores. Where the reader
// does not know its size, what a chunk claims is held to the bytes that can be read for it.
bool CheckReader(ByteReader& reader, bool headerOnly, const char* who) {
    const int64_t start = reader.Tell();
    const int64_t size = reader.Size();
    if (start < 0) return true;
    ChunkLayout layout;
    const ReadAtFunction readAt = [&](int64_t offset, uint8_t* out, int64_t count) {
        return reader.Seek(start + offset) == start + offset && ReadFully(reader, out, count);
    };
    std::vector<uint8_t> scratch;
    const AvailableFunction available = [&](int64_t offset, int64_t count) -> int64_t {
        if (size >= 0) return std::clamp<int64_t>(size - start - offset, 0, count);
        if (reader.Seek(start + offset) != start + offset) return 0;
        scratch.resize(static_cast<size_t>(std::min<int64_t>(count, kChunkSize)));
        int64_t done = 0;
        while (done < count) {
            const int64_t n = reader.Read(scratch.data(), std::min<int64_t>(count - done, kChunkSize));
            if (n <= 0) break;
            done += n;
        }
        return done;
    };
    const bool ok = CheckChunks(readAt, available, headerOnly, who, layout) &&
                    (headerOnly || DataCanHoldImage(layout, who));
    if (reader.Seek(start) != start) return false;
    return ok;
}

// The one conversion every PNG read uses, whole or row by row: 8-bit RGBA, palettes and
// transparency expanded, 16-bit samples scaled to 8 bits without gamma conversion of untagged
// files. Returns the file's own description; the caller updates libpng's info afterwards.
ImageFileInfo SetRGBA8Transforms(png_structp png, png_infop info) {
    png_uint_32 width = 0, height = 0;
    int bitDepth = 0, colorType = 0, interlace = 0;
    png_get_IHDR(png, info, &width, &height, &bitDepth, &colorType, &interlace, nullptr, nullptr);
    const bool hasTrns = png_get_valid(png, info, PNG_INFO_tRNS) != 0;

    if (colorType == PNG_COLOR_TYPE_PALETTE) png_set_palette_to_rgb(png);
    if (colorType == PNG_COLOR_TYPE_GRAY && bitDepth < 8) png_set_expand_gray_1_2_4_to_8(png);
    if (hasTrns) png_set_tRNS_to_alpha(png);
    if (bitDepth == 16) png_set_scale_16(png);
    if (colorType == PNG_COLOR_TYPE_GRAY || colorType == PNG_COLOR_TYPE_GRAY_ALPHA) png_set_gray_to_rgb(png);
    if ((colorType & PNG_COLOR_MASK_ALPHA) == 0 && !hasTrns) png_set_add_alpha(png, 0xff, PNG_FILLER_AFTER);
    png_set_alpha_mode(png, PNG_ALPHA_PNG, PNG_DEFAULT_sRGB);

    ImageFileInfo out;
    out.width = width > INT32_MAX ? -1 : static_cast<int32_t>(width);
    out.height = height > INT32_MAX ? -1 : static_cast<int32_t>(height);
    out.interlaced = interlace == PNG_INTERLACE_ADAM7;
    out.pixelFormat = FormatFromColorType(colorType, hasTrns);
    out.format = ImageFileFormat::PNG;
    out.orientation = Orientation::None;
    return out;
}

// Rows of a file that the row reader delivers: every row of a plain file, every reduced row of
// each Adam7 pass that has pixels.
int64_t ExpectedRows(int64_t width, int64_t height, bool interlaced);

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
    int64_t rowsExpected = 0;
    int64_t rowsDelivered = 0;
    int64_t lastRead = 0;
    uint8_t buffer[kChunkSize];
};

void OnProgressiveInfo(png_structp png, png_infop info) {
    auto* ctx = static_cast<ProgressiveContext*>(png_get_progressive_ptr(png));
    const ImageFileInfo out = SetRGBA8Transforms(png, info);
    png_read_update_info(png, info);
    ctx->rowsExpected = ExpectedRows(png_get_image_width(png, info), png_get_image_height(png, info), out.interlaced);
    // A stop is only noted: pausing libpng from inside its own callbacks corrupts its count of
    // buffered bytes, and the chunk being fed is all it still reads before the feed loop ends.
    if (!(*ctx->onInfo)(out)) ctx->stopped = true;
}

void OnProgressiveRow(png_structp png, png_bytep row, png_uint_32 rowNumber, int pass) {
    auto* ctx = static_cast<ProgressiveContext*>(png_get_progressive_ptr(png));
    if (row == nullptr || ctx->stopped) return;
    ++ctx->rowsDelivered;
    if (!(*ctx->onRow)(pass, static_cast<int>(rowNumber), row)) ctx->stopped = true;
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

int64_t ExpectedRows(int64_t width, int64_t height, bool interlaced) {
    if (!interlaced) return height;
    int64_t rows = 0;
    for (const auto& g : kAdam7) {
        if (width <= g[1] || height <= g[0]) continue;
        rows += (height - g[0] + g[2] - 1) / g[2];
    }
    return rows;
}

// Whole-image reading in two steps, each with its own return point: the header and the
// transforms, then (once the caller holds the image block) every row and the end of the file.
bool ReadHeaderForLoad(png_structp png, png_infop info, MemoryReader* reader, ImageFileInfo* out) {
    if (setjmp(png_jmpbuf(png))) return false;
    png_set_read_fn(png, reader, &ReadFromReader);
    png_read_info(png, info);
    *out = SetRGBA8Transforms(png, info);
    png_set_interlace_handling(png);
    png_read_update_info(png, info);
    return true;
}

bool ReadRowsForLoad(png_structp png, png_infop info, png_bytepp rows) {
    if (setjmp(png_jmpbuf(png))) return false;
    png_read_image(png, rows);
    png_read_end(png, info);
    return true;
}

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
    LimitReader(png);
    if (!CheckReader(reader, true, "PNG::GetImageInfo")) {
        png_destroy_read_struct(&png, &pngInfo, nullptr);
        return false;
    }
    const bool ok = InfoWithHeader(png, pngInfo, &reader, &info);
    if (!ok) LogMessage(LOG_ERROR, kLogChannel, "PNG::GetImageInfo: longjmp called from within libpng");
    png_destroy_read_struct(&png, &pngInfo, nullptr);
    return ok;
}

bool LoadImage(const uint8_t* bytes, int64_t count, ImageAllocPadding padding, ImageFile& file) {
    static constexpr const char* kWho = "PNGLoader::LoadImage";
    if (count < 0 || (bytes == nullptr && count > 0)) {
        LogMessage(LOG_ERROR, kLogChannel, "PNGLoader::LoadImage: invalid input");
        return false;
    }
    MemoryReader reader(bytes, count);
    if (!CheckReader(reader, false, kWho)) return false;
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, const_cast<char*>(kWho), &ErrorWithContext,
                                             &IgnoreWarning);
    if (png == nullptr) {
        LogMessage(LOG_ERROR, kLogChannel, "PNGLoader::LoadImage: couldn't allocate PNG read struct");
        return false;
    }
    png_infop info = png_create_info_struct(png);
    if (info == nullptr) {
        LogMessage(LOG_ERROR, kLogChannel, "PNGLoader::LoadImage: couldn't allocate PNG info struct");
        png_destroy_read_struct(&png, nullptr, nullptr);
        return false;
    }
    LimitReader(png);
    bool ok = ReadHeaderForLoad(png, info, &reader, &file.info);
    if (ok && (file.info.width < 0 || file.info.height < 0 ||
               ImageBlockSize(file.info.width, file.info.height, padding) < 0)) {
        LogFormat(LOG_ERROR, "PNGLoader::LoadImage: image too large (%u x %u)", png_get_image_width(png, info),
                  png_get_image_height(png, info));
        ok = false;
    }
    if (ok) {
        file.data = AllocateImage(file.info.width, file.info.height, file.info.pixelFormat, padding);
        std::unique_ptr<png_bytep[]> rows(new (std::nothrow) png_bytep[static_cast<size_t>(file.info.height) + 1]);
        ok = file.data != nullptr && rows != nullptr;
        if (ok) {
            for (int32_t y = 0; y < file.info.height; ++y) rows[y] = file.data->Row(y);
            ok = ReadRowsForLoad(png, info, rows.get());
        }
    }
    png_destroy_read_struct(&png, &info, nullptr);
    // Rows that were never decoded are never handed out.
    if (!ok) file.data.reset();
    return ok;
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
    // The first chunk was read already: the check walks from the signature and comes back.
    const int64_t afterChunk = reader.Tell();
    if (afterChunk >= ctx->lastRead) {
        const int64_t start = afterChunk - ctx->lastRead;
        if (reader.Seek(start) == start) {
            if (!CheckReader(reader, false, "PNG::ProgressiveRead")) return false;
            if (reader.Seek(afterChunk) != afterChunk) return false;
        }
    }
    ctx->png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, &ErrorLibPNG, &IgnoreWarning);
    if (ctx->png == nullptr) return false;
    ctx->info = png_create_info_struct(ctx->png);
    if (ctx->info == nullptr) {
        png_destroy_read_struct(&ctx->png, nullptr, nullptr);
        return false;
    }
    LimitReader(ctx->png);
    png_set_progressive_read_fn(ctx->png, ctx.get(), &OnProgressiveInfo, &OnProgressiveRow, &OnProgressiveEnd);
    bool ok = FeedProgressive(ctx.get());
    png_destroy_read_struct(&ctx->png, &ctx->info, nullptr);
    // libpng ends a file whose image data stops early without an error: fewer rows than the
    // image has is a failure, whoever reads them.
    if (ok && !ctx->stopped && ctx->rowsDelivered < ctx->rowsExpected) {
        LogFormat(LOG_ERROR, "PNG image data ends after %lld of %lld rows", static_cast<long long>(ctx->rowsDelivered),
                  static_cast<long long>(ctx->rowsExpected));
        ok = false;
    }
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
        // Zero-filled: a row the file never delivers must not carry old heap contents.
        s.band.reset(new (std::nothrow) uint8_t[static_cast<size_t>(bandBytes > 0 ? bandBytes : 1)]());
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
