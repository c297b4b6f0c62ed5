#include "engine/assets/Asset.h"

namespace lorimo::nimbo::internal {

namespace {
// Ids are process-wide and main-thread only; the first asset gets 1.
int32_t g_nextAssetId = 1;
}  // namespace

// ---- AssetFile ----------------------------------------------------------------------------------

AssetFile::AssetFile(Asset* owner) : owner_(owner) {}

AssetFile::AssetFile(Asset* owner, const Path& localPath, const std::string& url)
    : owner_(owner), localPath_(localPath), url_(url) {}

void AssetFile::AddRef() {
    const int32_t old = refCount_;
    refCount_ = old + 1;
    if (observer_ && old == 0) observer_->OnAssetFileUsed(*this);
}

void AssetFile::Release() {
    refCount_ -= 1;
    if (observer_ && refCount_ == 0) observer_->OnAssetFileUnused(*this);
}

// ---- AssetFileRef -------------------------------------------------------------------------------

AssetFileRef::AssetFileRef(AssetFileRef&& other) noexcept : file_(other.file_) {
    // Taken before the other lets go, so the count never passes through 0.
    if (file_) {
        file_->AddRef();
        other.Reset();
    }
}

AssetFileRef& AssetFileRef::operator=(const AssetFileRef& other) {
    if (file_ == other.file_) return *this;
    AssetFile* incoming = other.file_;
    if (file_) file_->Release();
    file_ = incoming;
    if (file_) file_->AddRef();
    return *this;
}

AssetFileRef& AssetFileRef::operator=(AssetFileRef&& other) noexcept {
    if (&other == this) return *this;
    if (file_ != other.file_) {
        if (file_) file_->Release();
        file_ = other.file_;
        if (file_) file_->AddRef();
    }
    other.Reset();
    return *this;
}

AssetFileRef& AssetFileRef::operator=(AssetFile* file) {
    if (file_ == file) return *this;
    if (file_) file_->Release();
    file_ = file;
    if (file_) file_->AddRef();
    return *this;
}

void AssetFileRef::Reset() {
    AssetFile* file = file_;
    file_ = nullptr;
    if (file) file->Release();
}

// ---- Assets -------------------------------------------------------------------------------------

Asset::Asset(Type type) : id_(g_nextAssetId++), type_(type) {}

const std::string* Asset::GetLibraryAssetPath() const {
    if (!assetSource_) return nullptr;
    const auto* library = std::get_if<LibraryAssetSource>(&*assetSource_);
    return library ? &library->libraryAssetPath : nullptr;
}

bool Asset::IsUserAsset() const {
    return assetSource_ && std::holds_alternative<UserAssetSource>(*assetSource_);
}

void Asset::ForEachAssetFile(const std::function<void(const AssetFile&)>& f) const {
    const_cast<Asset*>(this)->ForEachAssetFile([&f](AssetFile& file) { f(file); });
}

SWFAsset::SWFAsset() : Asset(Type::SWF), HasAssetFile(this) {}

void GIFAsset::ForEachAssetFile(const std::function<void(AssetFile&)>& f) {
    f(assetFile_);
    if (!vigFiles_) return;
    for (auto& vig : *vigFiles_) f(*vig);
}

void GIFAsset::SetVIGFiles(const std::vector<VIGFileDescription>& descriptions) {
    vigFiles_.reset();
    vigFiles_.emplace();
    vigFiles_->reserve(descriptions.size());
    for (const VIGFileDescription& d : descriptions)
        vigFiles_->push_back(std::make_unique<VIGAssetFile>(this, d.localPath, d.url, d.width, d.height, d.assetSource));
}

// ---- Accessors ----------------------------------------------------------------------------------

const Path& GetAssetFilePath(HasAssetFile* const& asset) { return asset->GetLocalPath(); }
bool HasAssetURL(HasAssetFile* const& asset) { return asset->HasURL(); }
bool HasAssetURL(GIFAsset* const& asset) { return asset->HasURL(); }
const std::string& GetAssetURL(HasAssetFile* const& asset) { return asset->GetURL(); }
const std::string& GetAssetURL(GIFAsset* const& asset) { return asset->GetURL(); }
void SetAssetURL(HasAssetFile* const& asset, const std::string& url) { asset->SetURL(url); }
void SetAssetURL(GIFAsset* const& asset, const std::string& url) { asset->SetURL(url); }
int32_t GetAssetKind(Asset* const& asset) { return static_cast<int32_t>(asset->GetType()); }
int32_t GetImageWidth(ImageAsset* const& asset) { return asset->GetWidth(); }
int32_t GetImageHeight(ImageAsset* const& asset) { return asset->GetHeight(); }
void SetImageIsIcon(ImageAsset* const& asset, bool icon) { asset->SetIsIcon(icon); }
bool GetImageIsIcon(ImageAsset* const& asset) { return asset->GetIsIcon(); }
bool HasGIFMediaAssetId(GIFAsset* const& asset) { return asset->HasMediaAssetId(); }
const std::string& GetGIFMediaAssetId(GIFAsset* const& asset) { return asset->GetMediaAssetId(); }
void SetGIFMediaAssetId(GIFAsset* const& asset, const std::string& id) { asset->SetMediaAssetId(id); }

}  // namespace lorimo::nimbo::internal
