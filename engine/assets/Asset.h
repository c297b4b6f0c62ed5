#pragma once
// The assets of an open document (SWF vector art, images, fonts, animated GIFs with their VIG
// level files, videos) and the files behind them. Each file has a local path in the document's
// asset folder, optionally the URL it can be downloaded from, a flag telling whether it is on
// disk, and a count of the AssetFileRefs that hold it; its observer hears when the count leaves
// and returns to 0. Files live inside their assets and never move, so code elsewhere (download
// bookkeeping, the caching queue) names a file by its address. Main thread only.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "engine/storage/model/StorageValues.h"
#include "engine/text/fonts/FontId.h"
#include "foundation/Bounds.h"
#include "foundation/IntrusiveList.h"
#include "foundation/Path.h"

namespace lorimo::nimbo::internal {

using storage::GIFAssetSource;
using storage::ImageOrientation;
using storage::LibraryAssetSource;
using storage::SWFAssetSource;
using storage::UserAssetSource;

class Asset;
class AssetFile;

// Where an asset came from: alternative 0 the asset library (with its library path), 1 the user.
using AssetSourceVariant = std::variant<LibraryAssetSource, UserAssetSource>;
// An asset holds no source until one is set.
using AssetSource = std::optional<AssetSourceVariant>;

class AssetFileObserver {
public:
    virtual ~AssetFileObserver() = default;
    // The file's reference count fell from 1 to 0.
    virtual void OnAssetFileUnused(AssetFile& file) { (void)file; }
    // The file's reference count rose from 0 to 1.
    virtual void OnAssetFileUsed(AssetFile& file) { (void)file; }
};

class AssetFile {
public:
    explicit AssetFile(Asset* owner);
    AssetFile(Asset* owner, const Path& localPath, const std::string& url);
    AssetFile(const AssetFile&) = delete;
    AssetFile& operator=(const AssetFile&) = delete;
    ~AssetFile() = default;  // the queue hook unlinks itself

    Asset* GetOwner() const { return owner_; }
    const Path& GetLocalPath() const { return localPath_; }
    void SetLocalPath(const Path& path) { localPath_ = path; }
    const std::string& GetURL() const { return url_; }
    void SetURL(const std::string& url) { url_ = url; }
    bool HasURL() const { return !url_.empty(); }
    void ClearURL() { url_.clear(); }
    bool IsLocal() const { return isLocal_; }
    void SetLocal(bool local) { isLocal_ = local; }

    void AddRef();
    void Release();
    int32_t GetRefCount() const { return refCount_; }
    bool HasLivingReferences() const { return refCount_ > 0; }
    void SetObserver(AssetFileObserver* observer) { observer_ = observer; }
    AssetFileObserver* GetObserver() const { return observer_; }

    // Links the file into at most one queue (the caching strategy's download queue).
    IntrusiveListHook queueHook;

private:
    Asset* owner_;
    Path localPath_{PathLocation::DEFAULT};
    std::string url_;
    bool isLocal_ = false;
    int32_t refCount_ = 0;
    AssetFileObserver* observer_ = nullptr;
};

// A counted hold on a file: every non-empty reference accounts for exactly one count. In the
// assignments the old file is released before the new one is taken, so a file that loses its last
// holder is reported unused before the next one is reported used.
class AssetFileRef {
public:
    AssetFileRef() = default;
    explicit AssetFileRef(AssetFile& file) : file_(&file) { file_->AddRef(); }
    AssetFileRef(const AssetFileRef& other) : file_(other.file_) {
        if (file_) file_->AddRef();
    }
    AssetFileRef(AssetFileRef&& other) noexcept;
    AssetFileRef& operator=(const AssetFileRef& other);
    AssetFileRef& operator=(AssetFileRef&& other) noexcept;
    AssetFileRef& operator=(AssetFile* file);
    ~AssetFileRef() { Reset(); }

    void Reset();
    bool IsNull() const { return file_ == nullptr; }
    explicit operator bool() const { return file_ != nullptr; }
    bool operator!=(const AssetFileRef& other) const { return file_ != other.file_; }
    bool operator==(const AssetFileRef& other) const { return file_ == other.file_; }
    AssetFile* Get() const { return file_; }
    AssetFile* operator->() const { return file_; }

private:
    AssetFile* file_ = nullptr;
};

class Asset {
public:
    enum class Type : int32_t { SWF = 0, Image = 1, Font = 2, GIF = 3, Video = 4 };

    Asset(const Asset&) = delete;
    Asset& operator=(const Asset&) = delete;
    virtual ~Asset() = default;

    int32_t GetId() const { return id_; }
    Type GetType() const { return type_; }
    const AssetSource& GetAssetSource() const { return assetSource_; }
    void SetAssetSource(const AssetSource& source) { assetSource_ = source; }
    // The library path when the asset comes from the library, else null.
    const std::string* GetLibraryAssetPath() const;
    bool IsUserAsset() const;

    // Calls f once for every file of the asset, in a fixed order.
    virtual void ForEachAssetFile(const std::function<void(AssetFile&)>& f) = 0;
    void ForEachAssetFile(const std::function<void(const AssetFile&)>& f) const;

protected:
    explicit Asset(Type type);

private:
    int32_t id_;
    Type type_;
    AssetSource assetSource_;
};

// The part of the assets that have exactly one file.
class HasAssetFile {
public:
    explicit HasAssetFile(Asset* owner) : assetFile_(owner) {}
    HasAssetFile(const HasAssetFile&) = delete;
    HasAssetFile& operator=(const HasAssetFile&) = delete;

    AssetFile& GetAssetFile() { return assetFile_; }
    const AssetFile& GetAssetFile() const { return assetFile_; }
    const Path& GetLocalPath() const { return assetFile_.GetLocalPath(); }
    void SetLocalPath(const Path& path) { assetFile_.SetLocalPath(path); }
    void SetURL(const std::string& url) { assetFile_.SetURL(url); }
    void ClearURL() { assetFile_.ClearURL(); }
    bool HasURL() const { return assetFile_.HasURL(); }
    const std::string& GetURL() const { return assetFile_.GetURL(); }

protected:
    AssetFile assetFile_;
};

class SWFAsset final : public Asset, public HasAssetFile {
public:
    SWFAsset();
    void ForEachAssetFile(const std::function<void(AssetFile&)>& f) override { f(assetFile_); }
    using Asset::ForEachAssetFile;

    const Box2f& GetBounds() const { return bounds_; }
    void SetBounds(const Box2f& bounds) { bounds_ = bounds; }
    SWFAssetSource GetSWFSource() const { return swfSource_; }
    void SetSWFSource(SWFAssetSource source) { swfSource_ = source; }

private:
    Box2f bounds_;
    SWFAssetSource swfSource_ = SWFAssetSource::Unknown;
};

class ImageAsset final : public Asset, public HasAssetFile {
public:
    ImageAsset() : Asset(Type::Image), HasAssetFile(this) {}
    void ForEachAssetFile(const std::function<void(AssetFile&)>& f) override { f(assetFile_); }
    using Asset::ForEachAssetFile;

    int32_t GetWidth() const { return width_; }
    int32_t GetHeight() const { return height_; }
    void SetSize(int32_t width, int32_t height) {
        width_ = width;
        height_ = height;
    }
    ImageOrientation GetOrientation() const { return orientation_; }
    void SetOrientation(ImageOrientation orientation) { orientation_ = orientation; }
    bool GetIsIcon() const { return isIcon_; }
    void SetIsIcon(bool icon) { isIcon_ = icon; }

private:
    int32_t width_ = 0;
    int32_t height_ = 0;
    ImageOrientation orientation_ = ImageOrientation::None;
    bool isIcon_ = false;
};

class FontAsset final : public Asset, public HasAssetFile {
public:
    FontAsset() : Asset(Type::Font), HasAssetFile(this) {}
    void ForEachAssetFile(const std::function<void(AssetFile&)>& f) override { f(assetFile_); }
    using Asset::ForEachAssetFile;

    FontId GetFontId() const { return fontId_; }
    void SetFontId(FontId id) { fontId_ = id; }

private:
    FontId fontId_;
};

class VideoAsset final : public Asset, public HasAssetFile {
public:
    VideoAsset() : Asset(Type::Video), HasAssetFile(this) {}
    void ForEachAssetFile(const std::function<void(AssetFile&)>& f) override { f(assetFile_); }
    using Asset::ForEachAssetFile;

    int32_t GetWidth() const { return width_; }
    int32_t GetHeight() const { return height_; }
    void SetSize(int32_t width, int32_t height) {
        width_ = width;
        height_ = height;
    }

private:
    int32_t width_ = 0;
    int32_t height_ = 0;
};

class GIFAsset final : public Asset {
public:
    // One pre-rendered level of a library GIF: a file of its own with its size and source.
    class VIGAssetFile : public AssetFile {
    public:
        VIGAssetFile(Asset* owner, const Path& localPath, const std::string& url, int32_t width, int32_t height,
                     const AssetSource& source)
            : AssetFile(owner, localPath, url), width(width), height(height), assetSource(source) {}
        int32_t width;
        int32_t height;
        AssetSource assetSource;
    };
    struct VIGFileDescription {
        Path localPath{PathLocation::DEFAULT};
        std::string url;
        int32_t width = 0;
        int32_t height = 0;
        AssetSource assetSource;
    };
    // Elements are held by pointer so that every file keeps its address.
    using VIGFiles = std::vector<std::unique_ptr<VIGAssetFile>>;

    GIFAsset() : Asset(Type::GIF), assetFile_(this) {}
    // The GIF's own file first, then its VIG files in order.
    void ForEachAssetFile(const std::function<void(AssetFile&)>& f) override;
    using Asset::ForEachAssetFile;

    AssetFile& GetAssetFile() { return assetFile_; }
    const AssetFile& GetAssetFile() const { return assetFile_; }
    const Path& GetLocalPath() const { return assetFile_.GetLocalPath(); }
    void SetLocalPath(const Path& path) { assetFile_.SetLocalPath(path); }
    void SetURL(const std::string& url) { assetFile_.SetURL(url); }
    bool HasURL() const { return assetFile_.HasURL(); }
    const std::string& GetURL() const { return assetFile_.GetURL(); }

    // Replaces the VIG list (dropping the old files); an empty list still counts as present.
    void SetVIGFiles(const std::vector<VIGFileDescription>& descriptions);
    const std::optional<VIGFiles>& GetVIGFiles() const { return vigFiles_; }

    int32_t GetWidth() const { return width_; }
    int32_t GetHeight() const { return height_; }
    void SetSize(int32_t width, int32_t height) {
        width_ = width;
        height_ = height;
    }
    const std::string& GetMediaAssetId() const { return mediaAssetId_; }
    void SetMediaAssetId(const std::string& id) { mediaAssetId_ = id; }
    bool HasMediaAssetId() const { return !mediaAssetId_.empty(); }
    GIFAssetSource GetGIFSource() const { return gifSource_; }
    void SetGIFSource(GIFAssetSource source) { gifSource_ = source; }

private:
    AssetFile assetFile_;
    std::optional<VIGFiles> vigFiles_;
    int32_t width_ = 0;
    int32_t height_ = 0;
    std::string mediaAssetId_;
    GIFAssetSource gifSource_ = GIFAssetSource::Unknown;
};

// Accessors through which the engine bridge reads and writes asset fields.
const Path& GetAssetFilePath(HasAssetFile* const& asset);
bool HasAssetURL(HasAssetFile* const& asset);
bool HasAssetURL(GIFAsset* const& asset);
const std::string& GetAssetURL(HasAssetFile* const& asset);
const std::string& GetAssetURL(GIFAsset* const& asset);
void SetAssetURL(HasAssetFile* const& asset, const std::string& url);
void SetAssetURL(GIFAsset* const& asset, const std::string& url);
int32_t GetAssetKind(Asset* const& asset);
int32_t GetImageWidth(ImageAsset* const& asset);
int32_t GetImageHeight(ImageAsset* const& asset);
void SetImageIsIcon(ImageAsset* const& asset, bool icon);
bool GetImageIsIcon(ImageAsset* const& asset);
bool HasGIFMediaAssetId(GIFAsset* const& asset);
const std::string& GetGIFMediaAssetId(GIFAsset* const& asset);
void SetGIFMediaAssetId(GIFAsset* const& asset, const std::string& id);

}  // namespace lorimo::nimbo::internal
