#include "engine/vector/loader/SWFImageExport.h"

#include <memory>
#include <utility>

#include "engine/image/ByteIO.h"
#include "engine/image/ImageData.h"
#include "engine/image/ImageLoader.h"
#include "engine/image/ImageOps.h"
#include "engine/image/JPEG.h"
#include "engine/image/PNG.h"
#include "foundation/ExclusiveTempFile.h"
#include "foundation/FileSystem.h"
#include "foundation/Log.h"
#include "foundation/PathContainment.h"

namespace lorimo::xvg {

namespace {

constexpr size_t kFileBufferSize = 4096;

// Buffers encoder output in 4096-byte blocks into an exclusive temporary file; the first failed
// write fails every later one.
class TempFileByteWriter final : public image::ByteWriter {
public:
    explicit TempFileByteWriter(ExclusiveTempFile& file) : file_(file) { buffer_.reserve(kFileBufferSize); }
    int64_t Write(const void* data, int64_t count) override {
        if (failed_ || count < 0) return -1;
        const uint8_t* bytes = static_cast<const uint8_t*>(data);
        buffer_.insert(buffer_.end(), bytes, bytes + count);
        if (buffer_.size() >= kFileBufferSize) Flush();
        return failed_ ? -1 : count;
    }
    bool Flush() {
        if (!failed_ && !buffer_.empty() && !file_.Write(buffer_.data(), buffer_.size())) failed_ = true;
        buffer_.clear();
        return !failed_;
    }

private:
    ExclusiveTempFile& file_;
    std::vector<uint8_t> buffer_;
    bool failed_ = false;
};

// Replaces the file with the bytes (temporary file and rename); true only when all landed.
bool WriteAll(const Path& path, const std::vector<uint8_t>& bytes) {
    if (path.GetString().empty()) return false;
    const int64_t written = GetFileSystem().WriteFile(path, bytes.data(), bytes.size());
    return written >= 0 && static_cast<uint64_t>(written) == bytes.size();
}

image::ImageFileFormat FormatOfExtension(const char* extension) {
    const std::string e(extension);
    if (e == "jpg") return image::ImageFileFormat::JPEG;
    if (e == "gif") return image::ImageFileFormat::GIF;
    return image::ImageFileFormat::PNG;
}

}  // namespace

SWFImageExporter::SWFImageExporter(const SWFLoadOptions& options, std::unordered_map<int32_t, SWFImageDef>& images)
    : options_(options), images_(images) {}

Path SWFImageExporter::MakeImagePath(int32_t id, const char* extension) const {
    const std::string name = std::to_string(id) + "." + extension;
    Path path = options_.imageFolder;
    if (!IsSafeRelativeName(name)) return Path(PathLocation::NONE);
    path.Append(name);
    const std::string folder = options_.imageFolder.GetString();
    if (!folder.empty() && !IsPathWithin(folder, path.GetString())) return Path(PathLocation::NONE);
    return path;
}

bool SWFImageExporter::IsUsableExistingFile(const Path& path, image::ImageFileFormat format, int32_t width,
                                            int32_t height, image::ImageFileInfo& info) const {
    FileSystem& fs = GetFileSystem();
    if (!fs.Exists(path)) return false;
    info = image::ImageFileInfo();
    const bool usable = PathResolvesWithin(fs.GetFullPath(options_.imageFolder), fs.GetFullPath(path)) &&
                        image::GetImageFileInfo(path, info) && info.format == format &&
                        (width < 0 || (info.width == width && info.height == height));
    if (!usable) LogFormat(LOG_WARN, "SWFLoader::Load Replacing unusable image file %s", path.GetString());
    return usable;
}

SWFLoadError SWFImageExporter::MeasureInto(int32_t id, const Path& path) {
    image::ImageFileInfo info;
    if (!image::GetImageFileInfo(path, info)) {
        LogFormat(LOG_ERROR, "SWFLoader::Load Couldn't get image info from %s'", path.GetString());
        return SWFLoadError::IOError;
    }
    images_[id] = SWFImageDef{path, info.width, info.height};
    return SWFLoadError::None;
}

void SWFImageExporter::SetJPEGTables(const swf::JPEGTABLES& tag, swf::SWFStream& reader) {
    jpegTables_ = tag.ReadData(reader);
}

SWFLoadError SWFImageExporter::ExportDefineBits(const swf::DEFINEBITS& tag, swf::SWFStream& reader) {
    const int32_t id = tag.id;
    if (!options_.loadContent) {
        images_[id] = GetJPEGImageDef(tag.ReadJPEGData(reader, jpegTables_));
        return SWFLoadError::None;
    }
    const Path path = MakeImagePath(id, "jpg");
    image::ImageFileInfo info;
    if (!IsUsableExistingFile(path, image::ImageFileFormat::JPEG, -1, -1, info) &&
        !WriteAll(path, tag.ReadJPEGData(reader, jpegTables_))) {
        LogFormat(LOG_ERROR, "SWFLoader::Load Couldn't save jpeg %d to %s'", id, path.GetString());
        return SWFLoadError::IOError;
    }
    return MeasureInto(id, path);
}

SWFLoadError SWFImageExporter::ExportDefineBitsJPEG(const swf::DEFINEBITSJPEG& tag, swf::SWFStream& reader) {
    const int32_t id = tag.id;
    const bool hasAlpha = tag.HasAlpha();
    const char* extension = nullptr;
    switch (tag.format) {
        case swf::ImageFormat::JPEG: extension = hasAlpha ? "png" : "jpg"; break;
        case swf::ImageFormat::PNG: extension = "png"; break;
        case swf::ImageFormat::GIF: extension = "gif"; break;
        default: return SWFLoadError::Unsupported;
    }
    if (!options_.loadContent) {
        images_[id] = GetJPEGImageDef(tag.ReadImageData(reader));
        return SWFLoadError::None;
    }
    const Path path = MakeImagePath(id, extension);
    image::ImageFileInfo info;
    if (!IsUsableExistingFile(path, FormatOfExtension(extension), -1, -1, info)) {
        const std::vector<uint8_t> data = tag.ReadImageData(reader);
        if (!hasAlpha) {
            if (!WriteAll(path, data)) {
                LogFormat(LOG_ERROR, "SWFLoader::Load Couldn't save %d to %s'", id, path.GetString());
                return SWFLoadError::IOError;
            }
        } else {
            const Path jpegPath = MakeImagePath(id, "jpg");
            if (!WriteAll(jpegPath, data)) {
                LogFormat(LOG_ERROR, "SWFLoader::Load Couldn't save %d to %s'", id, jpegPath.GetString());
                return SWFLoadError::IOError;
            }
            // The tag's reader stands at the compressed alpha plane.
            BufferedStreamReader buffered(&reader);
            ZStreamReader alpha(&buffered);
            if (!SavePNGFromJpegWithAlpha(jpegPath, path, alpha)) return SWFLoadError::Unsupported;
            GetFileSystem().Delete(jpegPath);
        }
    }
    return MeasureInto(id, path);
}

CoroutineContext<SWFLoadError> SWFImageExporter::ExportLosslessImage(const swf::DEFINEBITSLOSSLESS& tag,
                                                                     swf::SWFStream& reader) {
    const int32_t id = tag.id;
    const int32_t width = tag.width, height = tag.height;
    if (!options_.loadContent) {
        images_[id] = SWFImageDef{Path(PathLocation::NONE), width, height};
        co_return SWFLoadError::None;
    }
    // The size comes from the file: a few bytes can declare 65535 x 65535 pixels, whose rows the
    // writer would produce (from an exhausted source) for minutes. Such images are refused like
    // every other image beyond the image size limit.
    if (int64_t{width} * height * 4 > image::GetMaxImageBytes()) {
        LogFormat(LOG_ERROR, "SWFLoader::Load Image %d of %d x %d pixels is too large", id, width, height);
        co_return SWFLoadError::Unsupported;
    }
    const Path path = MakeImagePath(id, "png");
    if (path.GetString().empty()) co_return SWFLoadError::IOError;
    image::ImageFileInfo info;
    if (!IsUsableExistingFile(path, image::ImageFileFormat::PNG, width, height, info)) {
        auto buffered = std::make_unique<BufferedStreamReader>(&reader);
        auto inflated = std::make_unique<ZStreamReader>(buffered.get());
        auto bitmap = std::make_unique<swf::LosslessBitmapStream>(inflated.get(), tag.width, tag.height, tag.format,
                                                                 tag.hasAlpha,
                                                                 tag.format == 3 ? tag.maxColIndex + 1 : 0);
        const bool written = co_await WriteLosslessPNG(*bitmap, path, width, height, tag.hasAlpha != 0);
        if (!written) co_return SWFLoadError::IOError;
    }
    images_[id] = SWFImageDef{path, width, height};
    co_return SWFLoadError::None;
}

CoroutineContext<bool> WriteLosslessPNG(swf::LosslessBitmapStream& bitmap, const Path& file, int32_t width,
                                        int32_t height, bool hasAlpha) {
    FileSystem& fs = GetFileSystem();
    const Path target = file;
    fs.CreateParentDirectory(target);
    ExclusiveTempFile temp(fs.GetFullPath(target));
    if (!temp.Open()) co_return false;
    TempFileByteWriter out(temp);
    {
        const image::PixelFormat format = hasAlpha ? image::PixelFormat::RGBA : image::PixelFormat::RGB;
        const int64_t channels = hasAlpha ? 4 : 3;
        image::PNG::Writer writer;
        if (!writer.Init(out, width, height, format, false, 0)) co_return false;
        image::ImageDataPtr row = image::AllocateImage(width, 1, format, image::ImageAllocPadding::Even);
        if (!row) co_return false;
        int64_t sinceFlush = 0;
        for (int32_t y = 0; y < height; ++y) {
            // A row the bitmap cannot complete is written as the buffer then holds it.
            bitmap.ReadRow(row->Pixels(), width * 4);
            if (hasAlpha) image::PremultiplyAlpha(*row);
            if (!image::PNG::WriteImageRow(writer, row->Pixels())) co_return false;
            sinceFlush += int64_t{width} * channels;
            if (sinceFlush >= kLosslessYieldBytes) {
                co_await CoroutineYield{};  // no suspension when the chain runs synchronously
                writer.Flush();
                sinceFlush = 0;
            }
        }
        if (!image::PNG::WriteImageFinish(writer)) co_return false;
    }
    if (!out.Flush()) co_return false;
    co_return temp.Commit();
}

bool SavePNGFromJpegWithAlpha(const Path& jpegFile, const Path& pngFile, IStreamReader& alpha) {
    FileSystem& fs = GetFileSystem();
    std::unique_ptr<File> file = fs.Open(jpegFile, FS_READ);
    if (!file) {
        LogFormat(LOG_ERROR, "SavePNGFromJpegWithAlpha: Could not open %s", fs.GetFullPath(jpegFile));
        return false;
    }
    const image::JPEGLoader loader;
    if (!loader.CanLoad(*file)) {
        LogFormat(LOG_ERROR, "SavePNGFromJpegWithAlpha: Invalid JPEG %s", fs.GetFullPath(jpegFile));
        return false;
    }
    image::ImageFile decoded;
    if (!loader.LoadImage(*file, decoded, image::ImageAllocPadding::None) || !decoded.data) {
        LogFormat(LOG_ERROR, "SavePNGFromJpegWithAlpha: Could not load JPEG %s", fs.GetFullPath(jpegFile));
        return false;
    }
    file.reset();
    image::ImageData& pixels = *decoded.data;
    bool alphaLeft = true;
    for (int32_t y = 0; y < pixels.height && alphaLeft; ++y) {
        uint8_t* row = pixels.Row(y);
        for (int32_t x = 0; x < pixels.width; ++x) {
            uint8_t value = 0;
            if (alpha.Read(&value, 1) != 1) {
                alphaLeft = false;
                break;
            }
            row[x * 4 + 3] = value;
        }
    }
    pixels.pixelFormat = static_cast<int32_t>(image::PixelFormat::RGBA);
    image::PremultiplyAlpha(pixels);
    if (!image::PNG::WriteImageFile(pngFile, pixels.width, pixels.height, pixels.stride, pixels.Pixels(),
                                    image::PixelFormat::RGBA, false)) {
        LogFormat(LOG_ERROR, "SavePNGFromJpegWithAlpha: Could not save %s", fs.GetFullPath(pngFile));
        return false;
    }
    return true;
}

SWFImageDef GetJPEGImageDef(const std::vector<uint8_t>& bytes) {
    image::MemoryReader reader(bytes.data(), static_cast<int64_t>(bytes.size()));
    image::ImageFileInfo info;
    SWFImageDef def;
    if (bytes.empty() || !image::JPEG::Reader(reader, image::JPEG::kInfoBufferLimit).GetImageInfo(info)) {
        LogFormat(LOG_ERROR, "SWFLoader.cpp::GetJPEGImageDef: Could not read image from swf");
        return def;
    }
    def.width = info.width;
    def.height = info.height;
    return def;
}

}  // namespace lorimo::xvg
