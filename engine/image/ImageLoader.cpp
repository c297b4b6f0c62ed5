#include "engine/image/ImageLoader.h"

#include <cstdio>
#include <cstring>

#include "engine/image/GIF.h"
#include "engine/image/JPEG.h"
#include "engine/image/PNG.h"
#include "engine/image/StreamIO.h"
#include "engine/image/TGA.h"
#include "foundation/FileSystem.h"
#include "foundation/Log.h"
#include "foundation/Stream.h"

namespace lorimo::image {
namespace {

constexpr int32_t kInfoBuffer = 1024;
constexpr int32_t kDecodeBuffer = 65536;

// Reads count signature bytes and moves the file back to the start.
bool ReadSignature(File& file, uint8_t* bytes, int32_t count) {
    int32_t done = 0;
    while (done < count) {
        const int32_t n = file.Read(bytes + done, count - done);
        if (n <= 0) break;
        done += n;
    }
    file.Seek(0, SEEK_SET);
    return done == count;
}

bool PNGProgressive(ByteReader& reader, ImageLoaderCallbacks& callbacks) {
    return PNG::ProgressiveRead(
        reader, [&](const ImageFileInfo& info) { return callbacks.OnImageInfo(info) && !info.interlaced; },
        [&](int, int, const uint8_t* rgba) { return callbacks.OnRow(rgba); });
}

// Decodes the bytes from the reader's position to its end; memory streams are not copied.
template <class Decode>
bool DecodeRemaining(Stream& stream, Decode&& decode) {
    StreamReader reader(stream);
    std::vector<uint8_t> storage;
    int64_t count = 0;
    const uint8_t* bytes = ReadRemaining(reader, storage, &count);
    if (bytes == nullptr) return false;
    return decode(bytes, count);
}

}  // namespace

// PNG

bool PNGLoader::SupportsExtension(const std::string& extension) const { return extension == "png"; }

bool PNGLoader::CanLoad(File& file) const {
    uint8_t signature[8];
    return ReadSignature(file, signature, 8) && std::memcmp(signature, "\x89PNG\r\n\x1a\n", 8) == 0;
}

bool PNGLoader::GetImageInfo(File& file, ImageFileInfo& info) const {
    FileStream stream(&file, kInfoBuffer);
    return GetImageInfo(stream, info);
}

bool PNGLoader::GetImageInfo(Stream& stream, ImageFileInfo& info) const {
    StreamReader reader(stream);
    return PNG::GetImageInfo(reader, info);
}

bool PNGLoader::LoadImage(File& file, ImageFile& image, ImageAllocPadding padding) const {
    std::unique_ptr<uint8_t[]> bytes;
    int64_t count = 0;
    if (!ReadWholeFile(file, bytes, count)) return false;
    return PNG::LoadImage(bytes.get(), count, padding, image);
}

bool PNGLoader::LoadImage(Stream& stream, ImageFile& image, ImageAllocPadding padding) const {
    return DecodeRemaining(stream, [&](const uint8_t* bytes, int64_t count) {
        return PNG::LoadImage(bytes, count, padding, image);
    });
}

bool PNGLoader::ProgressiveLoad(File& file, ImageLoaderCallbacks& callbacks) const {
    FileStream stream(&file, kDecodeBuffer);
    return ProgressiveLoad(stream, callbacks);
}

bool PNGLoader::ProgressiveLoad(Stream& stream, ImageLoaderCallbacks& callbacks) const {
    StreamReader reader(stream);
    return PNGProgressive(reader, callbacks);
}

// JPEG: the decoder reads a file through its own source of at most 1024 or 65536 bytes of
// buffer, and a memory stream in place.

bool JPEGLoader::SupportsExtension(const std::string& extension) const {
    return extension == "jpg" || extension == "jpeg";
}

bool JPEGLoader::CanLoad(File& file) const {
    uint8_t signature[3];
    return ReadSignature(file, signature, 3) && signature[0] == 0xFF && signature[1] == 0xD8 && signature[2] == 0xFF;
}

bool JPEGLoader::GetImageInfo(File& file, ImageFileInfo& info) const {
    FileReader reader(file);  // the decoder's own source does the buffering
    return JPEG::Reader(reader, JPEG::kInfoBufferLimit).GetImageInfo(info);
}

bool JPEGLoader::GetImageInfo(Stream& stream, ImageFileInfo& info) const {
    StreamReader reader(stream);
    return JPEG::Reader(reader, JPEG::kInfoBufferLimit).GetImageInfo(info);
}

bool JPEGLoader::LoadImage(File& file, ImageFile& image, ImageAllocPadding padding) const {
    FileReader reader(file);
    return JPEG::Reader(reader, JPEG::kDecodeBufferLimit).LoadImage(image, padding);
}

bool JPEGLoader::LoadImage(Stream& stream, ImageFile& image, ImageAllocPadding padding) const {
    StreamReader reader(stream);
    return JPEG::Reader(reader, JPEG::kDecodeBufferLimit).LoadImage(image, padding);
}

bool JPEGLoader::ProgressiveLoad(File& file, ImageLoaderCallbacks& callbacks) const {
    FileReader reader(file);
    return JPEG::Reader(reader, JPEG::kDecodeBufferLimit).Read(callbacks);
}

bool JPEGLoader::ProgressiveLoad(Stream& stream, ImageLoaderCallbacks& callbacks) const {
    StreamReader reader(stream);
    return JPEG::Reader(reader, JPEG::kDecodeBufferLimit).Read(callbacks);
}

// GIF

bool GIFLoader::SupportsExtension(const std::string& extension) const { return extension == "gif"; }

bool GIFLoader::CanLoad(File& file) const {
    uint8_t signature[6];
    return ReadSignature(file, signature, 6) && std::memcmp(signature, "GIF", 3) == 0;
}

bool GIFLoader::GetImageInfo(File& file, ImageFileInfo& info) const {
    FileStream stream(&file, kInfoBuffer);
    return GetImageInfo(stream, info);
}

bool GIFLoader::GetImageInfo(Stream& stream, ImageFileInfo& info) const {
    StreamReader reader(stream);
    return GIF::GetImageInfo(reader, info);
}

bool GIFLoader::LoadImage(File& file, ImageFile& image, ImageAllocPadding padding) const {
    FileStream stream(&file, kDecodeBuffer);
    return LoadImage(stream, image, padding);
}

bool GIFLoader::LoadImage(Stream& stream, ImageFile& image, ImageAllocPadding padding) const {
    StreamReader reader(stream);
    return GIF::LoadImage(reader, padding, image);
}

bool GIFLoader::ProgressiveLoad(File& file, ImageLoaderCallbacks& callbacks) const {
    FileStream stream(&file, kDecodeBuffer);
    return ProgressiveLoad(stream, callbacks);
}

bool GIFLoader::ProgressiveLoad(Stream& stream, ImageLoaderCallbacks& callbacks) const {
    StreamReader reader(stream);
    return GIF::ProgressiveLoad(reader, callbacks);
}

// TGA

bool TGALoader::SupportsExtension(const std::string& extension) const { return extension == "tga"; }

bool TGALoader::CanLoad(File& file) const {
    // Only the 18-byte header is read: a buffer as large as the file would make probing a large
    // file of another kind read (and allocate) all of it.
    uint8_t header[TGA::kHeaderSize];
    TGA::Header h;
    return ReadSignature(file, header, TGA::kHeaderSize) && TGA::ReadHeader(header, TGA::kHeaderSize, h) &&
           TGA::IsValidHeader(h);
}

bool TGALoader::GetImageInfo(File& file, ImageFileInfo& info) const {
    FileStream stream(&file, 4096);
    return GetImageInfo(stream, info);
}

bool TGALoader::GetImageInfo(Stream& stream, ImageFileInfo& info) const {
    StreamReader reader(stream);
    TGA::Header h;
    if (!TGA::ReadValidHeader(reader, h)) return false;
    TGA::FillInfo(h, info);
    return true;
}

bool TGALoader::LoadImage(File& file, ImageFile& image, ImageAllocPadding padding) const {
    std::unique_ptr<uint8_t[]> bytes;
    int64_t count = 0;
    if (!ReadWholeFile(file, bytes, count)) return false;
    image.data = TGAReadImage(bytes.get(), count, padding, image.info);
    return image.data != nullptr;
}

bool TGALoader::LoadImage(Stream& stream, ImageFile& image, ImageAllocPadding padding) const {
    return DecodeRemaining(stream, [&](const uint8_t* bytes, int64_t count) {
        image.data = TGAReadImage(bytes, count, padding, image.info);
        return image.data != nullptr;
    });
}

bool TGALoader::ProgressiveLoad(File&, ImageLoaderCallbacks&) const { return false; }
bool TGALoader::ProgressiveLoad(Stream&, ImageLoaderCallbacks&) const { return false; }

// Registry and entry points

const ImageLoader* const* GetImageLoaders() {
    struct Registry {
        PNGLoader png;
        JPEGLoader jpeg;
        GIFLoader gif;
        TGALoader tga;
        const ImageLoader* order[kImageLoaderCount] = {&png, &jpeg, &gif, &tga};
    };
    static const Registry registry;
    return registry.order;
}

namespace {

const ImageLoader* Probe(File& file) {
    const ImageLoader* const* loaders = GetImageLoaders();
    for (int i = 0; i < kImageLoaderCount; ++i)
        if (loaders[i]->CanLoad(file)) return loaders[i];
    return nullptr;
}

}  // namespace

bool GetImageFileInfo(const Path& path, ImageFileInfo& info) {
    std::unique_ptr<File> file = GetFileSystem().Open(path, FS_READ);
    if (!file) {
        LogFormat(LOG_ERROR, "GetImageFileInfo: Failed to open %s", path);
        return false;
    }
    const ImageLoader* loader = Probe(*file);
    return loader != nullptr && loader->GetImageInfo(*file, info);
}

bool GetImageInfo(File& file, ImageFileInfo& info) {
    const ImageLoader* loader = Probe(file);
    return loader != nullptr && loader->GetImageInfo(file, info);
}

ImageDataPtr LoadImageFile(const Path& path, ImageAllocPadding padding) {
    std::unique_ptr<File> file = GetFileSystem().Open(path, FS_READ);
    if (!file) return nullptr;
    return LoadImage(*file, padding);
}

ImageDataPtr LoadImage(File& file, ImageAllocPadding padding) {
    ImageFile image;
    if (!LoadImage(file, image, padding)) return nullptr;
    return std::move(image.data);
}

bool LoadImage(File& file, ImageFile& image, ImageAllocPadding padding) {
    const ImageLoader* loader = Probe(file);
    return loader != nullptr && loader->LoadImage(file, image, padding);
}

const ImageLoader* FindLoaderForFile(const Path& path) {
    std::unique_ptr<File> file = GetFileSystem().Open(path, FS_READ);
    if (!file) return nullptr;
    const ImageLoader* loader = Probe(*file);
    if (loader == nullptr) LogFormat(LOG_ERROR, "%s: unsupported file format", path.GetString());
    return loader;
}

bool ProgressiveLoadImageFile(const Path& path, ImageLoaderCallbacks& callbacks) {
    const ImageLoader* loader = FindLoaderForFile(path);
    if (loader == nullptr) return false;
    std::unique_ptr<File> file = GetFileSystem().Open(path, FS_READ);
    if (!file) return false;
    return loader->ProgressiveLoad(*file, callbacks);
}

}  // namespace lorimo::image
