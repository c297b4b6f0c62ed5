#pragma once
// One way to query and decode an image file whatever its format: four loaders behind one
// interface, probed in a fixed order (PNG, JPEG, GIF, TGA) by the file's signature.

#include <cstdint>
#include <string>

#include "engine/image/ImageData.h"
#include "engine/image/ImageLoaderCallbacks.h"

namespace lorimo {
class File;
class Path;
class Stream;
}  // namespace lorimo

namespace lorimo::image {

// Loaders hold no state. Stream variants read from the stream's position; those that decode
// whole images take a MemoryStream's bytes in place (its position does not move) and read other
// streams to their end and move them back.
class ImageLoader {
public:
    virtual ~ImageLoader() = default;
    virtual bool SupportsExtension(const std::string& extension) const = 0;
    // Tests the signature and moves the file back to position 0.
    virtual bool CanLoad(File& file) const = 0;
    virtual bool GetImageInfo(File& file, ImageFileInfo& info) const = 0;
    virtual bool GetImageInfo(Stream& stream, ImageFileInfo& info) const = 0;
    virtual bool LoadImage(File& file, ImageFile& image, ImageAllocPadding padding) const = 0;
    virtual bool LoadImage(Stream& stream, ImageFile& image, ImageAllocPadding padding) const = 0;
    virtual bool ProgressiveLoad(File& file, ImageLoaderCallbacks& callbacks) const = 0;
    virtual bool ProgressiveLoad(Stream& stream, ImageLoaderCallbacks& callbacks) const = 0;
};

class PNGLoader final : public ImageLoader {
public:
    bool SupportsExtension(const std::string& extension) const override;
    bool CanLoad(File& file) const override;
    bool GetImageInfo(File& file, ImageFileInfo& info) const override;
    bool GetImageInfo(Stream& stream, ImageFileInfo& info) const override;
    bool LoadImage(File& file, ImageFile& image, ImageAllocPadding padding) const override;
    bool LoadImage(Stream& stream, ImageFile& image, ImageAllocPadding padding) const override;
    bool ProgressiveLoad(File& file, ImageLoaderCallbacks& callbacks) const override;
    bool ProgressiveLoad(Stream& stream, ImageLoaderCallbacks& callbacks) const override;
};

class JPEGLoader final : public ImageLoader {
public:
    bool SupportsExtension(const std::string& extension) const override;
    bool CanLoad(File& file) const override;
    bool GetImageInfo(File& file, ImageFileInfo& info) const override;
    bool GetImageInfo(Stream& stream, ImageFileInfo& info) const override;
    bool LoadImage(File& file, ImageFile& image, ImageAllocPadding padding) const override;
    bool LoadImage(Stream& stream, ImageFile& image, ImageAllocPadding padding) const override;
    bool ProgressiveLoad(File& file, ImageLoaderCallbacks& callbacks) const override;
    bool ProgressiveLoad(Stream& stream, ImageLoaderCallbacks& callbacks) const override;
};

class GIFLoader final : public ImageLoader {
public:
    bool SupportsExtension(const std::string& extension) const override;
    bool CanLoad(File& file) const override;
    bool GetImageInfo(File& file, ImageFileInfo& info) const override;
    bool GetImageInfo(Stream& stream, ImageFileInfo& info) const override;
    bool LoadImage(File& file, ImageFile& image, ImageAllocPadding padding) const override;
    bool LoadImage(Stream& stream, ImageFile& image, ImageAllocPadding padding) const override;
    bool ProgressiveLoad(File& file, ImageLoaderCallbacks& callbacks) const override;
    bool ProgressiveLoad(Stream& stream, ImageLoaderCallbacks& callbacks) const override;
};

// TGA has no row-by-row reading: ProgressiveLoad returns false.
class TGALoader final : public ImageLoader {
public:
    bool SupportsExtension(const std::string& extension) const override;
    bool CanLoad(File& file) const override;
    bool GetImageInfo(File& file, ImageFileInfo& info) const override;
    bool GetImageInfo(Stream& stream, ImageFileInfo& info) const override;
    bool LoadImage(File& file, ImageFile& image, ImageAllocPadding padding) const override;
    bool LoadImage(Stream& stream, ImageFile& image, ImageAllocPadding padding) const override;
    bool ProgressiveLoad(File& file, ImageLoaderCallbacks& callbacks) const override;
    bool ProgressiveLoad(Stream& stream, ImageLoaderCallbacks& callbacks) const override;
};

// The registry, in probing order; created on first use and kept until process exit.
constexpr int kImageLoaderCount = 4;
const ImageLoader* const* GetImageLoaders();

bool GetImageFileInfo(const Path& path, ImageFileInfo& info);
bool GetImageInfo(File& file, ImageFileInfo& info);
ImageDataPtr LoadImageFile(const Path& path, ImageAllocPadding padding);
ImageDataPtr LoadImage(File& file, ImageAllocPadding padding);
bool LoadImage(File& file, ImageFile& image, ImageAllocPadding padding);
// Not owning; null (with a log line for an unknown format) when no loader accepts the file.
const ImageLoader* FindLoaderForFile(const Path& path);
bool ProgressiveLoadImageFile(const Path& path, ImageLoaderCallbacks& callbacks);

}  // namespace lorimo::image
