#include "engine/image/JPEG.h"

// jpeglib.h needs size_t and FILE declared first.
#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <csetjmp>

#include <jerror.h>
#include <jpeglib.h>

#include "foundation/FileSystem.h"
#include "foundation/Log.h"

// libjpeg reports errors through error_exit, which jumps back to the return point armed by the
// function that called into libjpeg. Those functions and the source callbacks keep no objects
// with destructors in their frames, so nothing is skipped by the jump.

namespace lorimo::image {

OrientationMatrix OrientationTransform(Orientation orientation) {
    switch (orientation) {
        case Orientation::NormalMirrored: return {-1, 0, 0, 1};
        case Orientation::Rotate180: return {-1, 0, 0, -1};
        case Orientation::Rotate180Mirrored: return {1, 0, 0, -1};
        case Orientation::Rotate90Mirrored: return {0, 1, 1, 0};
        case Orientation::Rotate90: return {0, 1, -1, 0};
        case Orientation::Rotate270Mirrored: return {0, -1, -1, 0};
        case Orientation::Rotate270: return {0, -1, 1, 0};
        default: return {1, 0, 0, 1};
    }
}

OrientationMatrix InverseOrientationTransform(Orientation orientation) {
    switch (orientation) {
        case Orientation::Rotate90: return {0, -1, 1, 0};
        case Orientation::Rotate270: return {0, 1, -1, 0};
        default: return OrientationTransform(orientation);
    }
}

namespace JPEG {
namespace {

struct ErrorManager {
    jpeg_error_mgr pub;
    jmp_buf jump;
    void (*defaultEmit)(j_common_ptr, int) = nullptr;
    // The entropy decoder met a marker while it still needed data: the rest of the scan is not
    // in the file.
    bool hitMarker = false;
};

void OutputMessage(j_common_ptr cinfo) {
    char text[JMSG_LENGTH_MAX];
    (*cinfo->err->format_message)(cinfo, text);
    LogFormat(LOG_WARN, "JPEG: %s", static_cast<const char*>(text));
}

[[noreturn]] void ErrorExit(j_common_ptr cinfo) {
    (*cinfo->err->output_message)(cinfo);
    longjmp(reinterpret_cast<ErrorManager*>(cinfo->err)->jump, 1);
}

void EmitMessage(j_common_ptr cinfo, int level) {
    auto* err = reinterpret_cast<ErrorManager*>(cinfo->err);
    if (level < 0 && err->pub.msg_code == JWRN_HIT_MARKER) err->hitMarker = true;
    err->defaultEmit(cinfo, level);
}

void InstallErrorManager(ErrorManager& err) {
    jpeg_std_error(&err.pub);
    err.pub.output_message = &OutputMessage;
    err.pub.error_exit = &ErrorExit;
    err.defaultEmit = err.pub.emit_message;
    err.pub.emit_message = &EmitMessage;
}

// Source manager over a ByteReader that is not memory-backed.
struct ReaderSource {
    jpeg_source_mgr pub;
    ByteReader* reader;
    JOCTET* buffer;
    int64_t bufferSize;
    int64_t startPosition;
};


const JOCTET kFakeEOI[2] = {0xFF, JPEG_EOI};

void InitSource(j_decompress_ptr cinfo) {
    auto* src = reinterpret_cast<ReaderSource*>(cinfo->src);
    src->pub.next_input_byte = nullptr;
    src->pub.bytes_in_buffer = 0;
}

boolean FillInputBuffer(j_decompress_ptr cinfo) {
    auto* src = reinterpret_cast<ReaderSource*>(cinfo->src);
    const int64_t before = src->reader->Tell();
    int64_t n = src->reader->Read(src->buffer, src->bufferSize);
    if (n <= 0) {
        if (before <= src->startPosition) ERREXIT(cinfo, JERR_INPUT_EMPTY);
        WARNMS(cinfo, JWRN_JPEG_EOF);
        src->pub.next_input_byte = kFakeEOI;
        src->pub.bytes_in_buffer = 2;
        return TRUE;
    }
    src->pub.next_input_byte = src->buffer;
    src->pub.bytes_in_buffer = static_cast<size_t>(n);
    return TRUE;
}

void SkipInputData(j_decompress_ptr cinfo, long count) {
    auto* src = reinterpret_cast<ReaderSource*>(cinfo->src);
    if (count <= 0) return;
    const auto want = static_cast<size_t>(count);
    if (want > src->pub.bytes_in_buffer) {
        const int64_t extra = static_cast<int64_t>(want - src->pub.bytes_in_buffer);
        src->reader->Seek(src->reader->Tell() + extra);
        src->pub.next_input_byte = nullptr;
        src->pub.bytes_in_buffer = 0;
    } else {
        src->pub.next_input_byte += want;
        src->pub.bytes_in_buffer -= want;
    }
}

void TermSource(j_decompress_ptr) {}

PixelFormat FormatOf(const jpeg_decompress_struct& cinfo) {
    return cinfo.num_components == 3 ? PixelFormat::RGB : PixelFormat::Gray;
}

uint16_t Get16(const uint8_t* p, bool little) {
    return little ? static_cast<uint16_t>(p[0] | (p[1] << 8)) : static_cast<uint16_t>((p[0] << 8) | p[1]);
}
uint32_t Get32(const uint8_t* p, bool little) {
    return little ? (uint32_t{p[0]} | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16 | uint32_t{p[3]} << 24)
                  : (uint32_t{p[0]} << 24 | uint32_t{p[1]} << 16 | uint32_t{p[2]} << 8 | uint32_t{p[3]});
}

void WarnMalformed() { LogMessage(LOG_WARN, kLogChannel, "Malformed TIFF header"); }

}  // namespace

Orientation ReadExifOrientation(const uint8_t* data, int64_t length, Orientation current) {
    if (data == nullptr || length < 6 || std::memcmp(data, "Exif\0\0", 6) != 0) return current;
    const uint8_t* tiff = data + 6;
    const int64_t size = length - 6;
    // Every offset below is checked against the block before it is read.
    auto inside = [size](int64_t offset, int64_t count) { return offset >= 0 && count <= size && offset <= size - count; };
    if (!inside(0, 2)) return current;
    bool little;
    if (tiff[0] == 'I' && tiff[1] == 'I')
        little = true;
    else if (tiff[0] == 'M' && tiff[1] == 'M')
        little = false;
    else
        return current;
    if (!inside(2, 2) || Get16(tiff + 2, little) != 42) {
        WarnMalformed();
        return current;
    }
    if (!inside(4, 4)) {
        WarnMalformed();
        return current;
    }
    const int64_t ifd = Get32(tiff + 4, little);
    if (!inside(ifd, 2)) {
        WarnMalformed();
        return current;
    }
    const int count = Get16(tiff + ifd, little);
    for (int i = 0; i < count; ++i) {
        const int64_t entry = ifd + 2 + 12 * static_cast<int64_t>(i);
        if (!inside(entry, 2)) {
            WarnMalformed();
            return current;
        }
        if (Get16(tiff + entry, little) != 0x0112) continue;
        if (!inside(entry, 10)) {
            WarnMalformed();
            return current;
        }
        if (Get16(tiff + entry + 2, little) != 3) {
            WarnMalformed();
            return current;
        }
        if (Get32(tiff + entry + 4, little) != 1)
            LogMessage(LOG_WARN, kLogChannel, "More than one orientation block detected");
        const uint16_t value = Get16(tiff + entry + 8, little);
        if (value >= 1 && value <= 8) current = static_cast<Orientation>(value);
    }
    return current;
}

struct DecodeState {
    jpeg_decompress_struct cinfo;
    ErrorManager err;
    ReaderSource source;
    ByteReader* input = nullptr;
    const uint8_t* memory = nullptr;  // memory-backed input, decoded in place
    int64_t memorySize = 0;
    std::unique_ptr<JOCTET[]> sourceBuffer;
    std::unique_ptr<uint8_t[]> row;
    bool created = false;
};

namespace {

void Attach(DecodeState* s) {
    s->cinfo.err = &s->err.pub;
    jpeg_create_decompress(&s->cinfo);
    s->created = true;
    // Whole-image buffers (progressive and multi-scan files) are held to the image limit;
    // beyond it libjpeg fails instead of asking for more.
    s->cinfo.mem->max_memory_to_use = static_cast<long>(GetMaxImageBytes());
    if (s->memory != nullptr || s->sourceBuffer == nullptr) {
        jpeg_mem_src(&s->cinfo, s->memory, static_cast<unsigned long>(s->memorySize));
    } else {
        s->cinfo.src = &s->source.pub;
    }
    s->err.hitMarker = false;
}

// The scan's data ran out: the entropy decoder met a marker (the file's end, real or made up by
// the source) while it still needed data, so the rows from here on would only be made up.
bool ScanDataEnded(const DecodeState* s) { return s->err.hitMarker; }

void Destroy(DecodeState* s) {
    if (s->created) jpeg_destroy_decompress(&s->cinfo);
    s->created = false;
}

bool ReadInner(DecodeState* s, ImageLoaderCallbacks* callbacks) {
    if (setjmp(s->err.jump)) return false;
    Attach(s);
    jpeg_save_markers(&s->cinfo, JPEG_APP0 + 1, 0xFFFF);
    jpeg_read_header(&s->cinfo, TRUE);
    ImageFileInfo info;
    info.width = static_cast<int32_t>(s->cinfo.image_width);
    info.height = static_cast<int32_t>(s->cinfo.image_height);
    info.interlaced = false;
    info.pixelFormat = FormatOf(s->cinfo);
    info.format = ImageFileFormat::JPEG;
    info.orientation = Orientation::None;
    for (jpeg_saved_marker_ptr m = s->cinfo.marker_list; m != nullptr; m = m->next) {
        if (m->marker != JPEG_APP0 + 1 || m->data_length < 6) continue;
        if (std::memcmp(m->data, "Exif\0\0", 6) != 0) continue;
        info.orientation = ReadExifOrientation(m->data, m->data_length, info.orientation);
        break;
    }
    if (!callbacks->OnImageInfo(info)) return true;
    // libjpeg-turbo writes RGBA itself (grey files too), so rows need no widening afterwards.
    s->cinfo.out_color_space = JCS_EXT_RGBA;
    jpeg_start_decompress(&s->cinfo);
    const JDIMENSION width = s->cinfo.output_width;
    s->row.reset(new (std::nothrow) uint8_t[static_cast<size_t>(width) * 4 + 4]());
    if (!s->row) ERREXIT1(&s->cinfo, JERR_OUT_OF_MEMORY, 0);
    while (s->cinfo.output_scanline < s->cinfo.output_height) {
        JSAMPROW rows[1] = {s->row.get()};
        jpeg_read_scanlines(&s->cinfo, rows, 1);
        // Rows past the end of the data would only be made up: stop there instead of decoding
        // every row the header declares.
        if (ScanDataEnded(s)) {
            LogFormat(LOG_ERROR, "JPEG: image data ends at row %u of %u", s->cinfo.output_scanline - 1,
                      s->cinfo.output_height);
            return false;
        }
        if (!callbacks->OnRow(s->row.get())) return true;
    }
    jpeg_finish_decompress(&s->cinfo);
    return true;
}

enum class LoadResult { Failed, NoImage, Loaded };

LoadResult LoadInner(DecodeState* s, ImageFile* file, ImageAllocPadding padding) {
    if (setjmp(s->err.jump)) return LoadResult::Failed;
    Attach(s);
    jpeg_read_header(&s->cinfo, TRUE);
    s->cinfo.out_color_space = JCS_EXT_RGBA;
    jpeg_calc_output_dimensions(&s->cinfo);
    file->info.width = static_cast<int32_t>(s->cinfo.output_width);
    file->info.height = static_cast<int32_t>(s->cinfo.output_height);
    file->info.pixelFormat = FormatOf(s->cinfo);
    file->info.format = ImageFileFormat::JPEG;
    // Checked before libjpeg allocates its own buffers for the image.
    file->data = AllocateImage(file->info.width, file->info.height, file->info.pixelFormat, padding);
    if (!file->data) return LoadResult::NoImage;
    jpeg_start_decompress(&s->cinfo);
    ImageData* image = file->data.get();
    // Several rows a call let libjpeg-turbo hand out a whole band of upsampled rows at once.
    constexpr int kBatch = 16;
    JSAMPROW rows[kBatch];
    while (s->cinfo.output_scanline < s->cinfo.output_height) {
        const JDIMENSION first = s->cinfo.output_scanline;
        const JDIMENSION count = std::min<JDIMENSION>(kBatch, s->cinfo.output_height - first);
        for (JDIMENSION i = 0; i < count; ++i) rows[i] = image->Row(static_cast<int32_t>(first + i));
        jpeg_read_scanlines(&s->cinfo, rows, count);
    }
    jpeg_finish_decompress(&s->cinfo);
    return LoadResult::Loaded;
}

}  // namespace

Reader::Reader(ByteReader& input, int64_t bufferLimit) : state_(std::make_unique<DecodeState>()) {
    DecodeState& s = *state_;
    InstallErrorManager(s.err);
    s.input = &input;
    int64_t count = 0;
    s.memory = input.PeekRemaining(&count);
    s.memorySize = count;
    if (s.memory == nullptr) {
        int64_t remaining = input.Size() - input.Tell();
        int64_t size = remaining < bufferLimit ? remaining : bufferLimit;
        if (size < 1) size = 1;
        s.sourceBuffer.reset(new (std::nothrow) JOCTET[static_cast<size_t>(size)]);
        s.source.pub.init_source = &InitSource;
        s.source.pub.fill_input_buffer = &FillInputBuffer;
        s.source.pub.skip_input_data = &SkipInputData;
        s.source.pub.resync_to_restart = &jpeg_resync_to_restart;
        s.source.pub.term_source = &TermSource;
        s.source.pub.next_input_byte = nullptr;
        s.source.pub.bytes_in_buffer = 0;
        s.source.reader = &input;
        s.source.buffer = s.sourceBuffer.get();
        s.source.bufferSize = size;
        s.source.startPosition = input.Tell();
    }
}

Reader::~Reader() { Destroy(state_.get()); }

bool Reader::Read(ImageLoaderCallbacks& callbacks) {
    const bool ok = ReadInner(state_.get(), &callbacks);
    Destroy(state_.get());
    return ok;
}

bool Reader::GetImageInfo(ImageFileInfo& info) {
    InlineImageLoaderCallbacks callbacks(
        [&info](const ImageFileInfo& read) {
            info = read;
            return false;
        },
        [](const uint8_t*) { return false; });
    return Read(callbacks);
}

bool Reader::LoadImage(ImageFile& file, ImageAllocPadding padding) {
    const LoadResult result = LoadInner(state_.get(), &file, padding);
    Destroy(state_.get());
    if (result == LoadResult::NoImage)
        LogFormat(LOG_ERROR, "JPEG::Reader::LoadImage: cannot allocate a %d x %d image", file.info.width,
                  file.info.height);
    return result == LoadResult::Loaded && file.data != nullptr;
}

namespace {

constexpr size_t kDestChunk = 65536;

// Destination manager that appends to a byte vector.
struct VectorDestination {
    jpeg_destination_mgr pub;
    std::vector<uint8_t>* bytes;
    JOCTET chunk[kDestChunk];
};

// No exception may cross libjpeg's C frames.
bool Append(VectorDestination* dest, size_t count) {
    try {
        dest->bytes->insert(dest->bytes->end(), dest->chunk, dest->chunk + count);
    } catch (...) {
        return false;
    }
    return true;
}

void InitDestination(j_compress_ptr cinfo) {
    auto* dest = reinterpret_cast<VectorDestination*>(cinfo->dest);
    dest->pub.next_output_byte = dest->chunk;
    dest->pub.free_in_buffer = kDestChunk;
}

boolean EmptyOutputBuffer(j_compress_ptr cinfo) {
    auto* dest = reinterpret_cast<VectorDestination*>(cinfo->dest);
    if (!Append(dest, kDestChunk)) ERREXIT1(cinfo, JERR_OUT_OF_MEMORY, 1);
    dest->pub.next_output_byte = dest->chunk;
    dest->pub.free_in_buffer = kDestChunk;
    return TRUE;
}

void TermDestination(j_compress_ptr cinfo) {
    auto* dest = reinterpret_cast<VectorDestination*>(cinfo->dest);
    if (!Append(dest, kDestChunk - dest->pub.free_in_buffer)) ERREXIT1(cinfo, JERR_OUT_OF_MEMORY, 1);
}

struct EncodeState {
    jpeg_compress_struct cinfo;
    ErrorManager err;
    VectorDestination dest;
    std::unique_ptr<uint8_t[]> row;
    bool created = false;
};

bool EncodeInner(EncodeState* s, int32_t width, int32_t height, int32_t stride, const uint8_t* pixels, int quality) {
    if (setjmp(s->err.jump)) return false;
    s->cinfo.err = &s->err.pub;
    jpeg_create_compress(&s->cinfo);
    s->created = true;
    s->dest.pub.init_destination = &InitDestination;
    s->dest.pub.empty_output_buffer = &EmptyOutputBuffer;
    s->dest.pub.term_destination = &TermDestination;
    s->cinfo.dest = &s->dest.pub;
    s->cinfo.image_width = static_cast<JDIMENSION>(width);
    s->cinfo.image_height = static_cast<JDIMENSION>(height);
    s->cinfo.input_components = 3;
    s->cinfo.in_color_space = JCS_RGB;
    jpeg_set_defaults(&s->cinfo);
    jpeg_set_quality(&s->cinfo, quality, TRUE);
    jpeg_start_compress(&s->cinfo, TRUE);
    uint8_t* row = s->row.get();
    for (int32_t y = 0; y < height; ++y) {
        const uint8_t* src = pixels + static_cast<int64_t>(y) * stride;
        for (int32_t x = 0; x < width; ++x) {
            row[3 * x] = src[4 * x];
            row[3 * x + 1] = src[4 * x + 1];
            row[3 * x + 2] = src[4 * x + 2];
        }
        JSAMPROW rows[1] = {row};
        jpeg_write_scanlines(&s->cinfo, rows, 1);
    }
    jpeg_finish_compress(&s->cinfo);
    return true;
}

}  // namespace

EncodeResult EncodeImage(int32_t width, int32_t height, int32_t stride, const uint8_t* pixels, int quality) {
    EncodeResult result;
    if (width <= 0 || height <= 0 || width > JPEG_MAX_DIMENSION || height > JPEG_MAX_DIMENSION || pixels == nullptr) {
        LogFormat(LOG_ERROR, "JPEG::EncodeImage: invalid image %d x %d", width, height);
        return result;
    }
    auto s = std::make_unique<EncodeState>();
    InstallErrorManager(s->err);
    // Room for a typical encode up front, so that the output rarely has to grow.
    int64_t prealloc = ((static_cast<int64_t>(height) + 7) * (static_cast<int64_t>(width) * 3 + 21)) / 2 + 4096;
    if (prealloc > GetMaxImageBytes()) prealloc = GetMaxImageBytes();
    s->row.reset(new (std::nothrow) uint8_t[static_cast<size_t>(width) * 3]());
    if (!s->row) {
        LogMessage(LOG_ERROR, kLogChannel, "JPEG::EncodeImage: out of memory");
        return result;
    }
    result.bytes.reserve(static_cast<size_t>(prealloc));
    s->dest.bytes = &result.bytes;
    const bool ok = EncodeInner(s.get(), width, height, stride, pixels, quality);
    if (s->created) jpeg_destroy_compress(&s->cinfo);
    if (!ok) result.bytes.clear();
    result.failed = !ok;
    return result;
}

bool WriteImageFile(const Path& path, int32_t width, int32_t height, int32_t stride, const uint8_t* pixels,
                    int quality) {
    const EncodeResult encoded = EncodeImage(width, height, stride, pixels, quality);
    if (encoded.failed) return false;
    const auto size = static_cast<int64_t>(encoded.bytes.size());
    return GetFileSystem().WriteFile(path, encoded.bytes.data(), static_cast<uint64_t>(size)) == size;
}

}  // namespace JPEG
}  // namespace lorimo::image
