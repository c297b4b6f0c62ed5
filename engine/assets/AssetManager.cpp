#include "engine/assets/AssetManager.h"

#include <algorithm>
#include <cctype>
#include <utility>

#include "engine/application/tasks/DeferredTask.h"
#include "engine/application/tasks/SharedTask.h"
#include "engine/assets/HTTPTasks.h"
#include "engine/runtime/EngineScheduler.h"
#include "engine/runtime/FileJobs.h"
#include "engine/text/fonts/FontManager.h"
#include "foundation/Config.h"
#include "foundation/FileSystem.h"
#include "foundation/Log.h"

namespace lorimo::nimbo::internal {

namespace {

constexpr OperationPriority kDeferredPriority = 1;

std::string Lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

bool StartsWithNoCase(const std::string& text, const char* prefix) {
    const size_t n = std::char_traits<char>::length(prefix);
    return text.size() >= n && Lower(text.substr(0, n)) == prefix;
}

// The URL with its host replaced when the map names it; URLs with user information are left as
// they are, so the rewrite can never move credentials to another host.
std::string ReplaceHost(const std::string& url, const std::map<std::string, std::string>& hosts) {
    if (hosts.empty()) return url;
    const size_t scheme = url.find("://");
    if (scheme == std::string::npos) return url;
    const size_t authorityStart = scheme + 3;
    const size_t authorityEnd = url.find_first_of("/?#", authorityStart);
    const std::string authority =
        url.substr(authorityStart, authorityEnd == std::string::npos ? std::string::npos : authorityEnd - authorityStart);
    if (authority.find('@') != std::string::npos) return url;
    const size_t colon = authority.find(':');
    const std::string host = Lower(authority.substr(0, colon));
    auto it = hosts.find(host);
    if (it == hosts.end()) return url;
    return url.substr(0, authorityStart) + it->second + (colon == std::string::npos ? "" : authority.substr(colon)) +
           (authorityEnd == std::string::npos ? "" : url.substr(authorityEnd));
}

// A content-delivery host from the configuration: a plain host name, nothing that could change
// the rest of the URL.
bool IsPlainHost(const std::string& host) {
    if (host.empty()) return false;
    return std::all_of(host.begin(), host.end(), [](unsigned char c) { return std::isalnum(c) || c == '.' || c == '-'; });
}

}  // namespace

AssetURLRewriting AssetURLRewriting::FromEngineConfig() {
    AssetURLRewriting out;
    const Json::Value& config = GetEngineConfig();
    if (auto v = GetJsonMember<bool>(config, "nimbo.assets.force_https")) out.forceHttps = *v;
    if (auto v = GetJsonMember<bool>(config, "nimbo.assets.use_cloudfront")) out.useCloudFront = *v;
    if (auto hosts = GetJsonMember<std::map<std::string, std::string>>(config, "nimbo.assets.cdn_hosts")) {
        for (const auto& [from, to] : *hosts) {
            if (IsPlainHost(from) && IsPlainHost(to)) out.cdnHosts.emplace(Lower(from), to);
        }
    }
    return out;
}

// The HTTP download of one file: marks the file local on 200 and delivers a reference to it, or an
// empty reference. The manager counts it as running until its answer arrives or it is cancelled.
class AssetManager::FileDownloadTask final : public async::Task<AssetFileRef> {
public:
    FileDownloadTask(AssetManager& manager, AssetFile& file, const std::string& url)
        : manager_(manager), file_(file) {
        manager_.runningDownloadCount_ += 1;
        counted_ = true;
        http_ = MakeHTTPDownloadTask(url, file.GetLocalPath());
        http_->SetContinuation([this](HTTPResponse response) { OnResponse(response.code); });
    }
    ~FileDownloadTask() override {
        Uncount();
        http_.reset();
    }

protected:
    void OnCancel() override {
        Uncount();
        if (http_) http_->Cancel();
    }

private:
    void Uncount() {
        if (!counted_) return;
        counted_ = false;
        manager_.runningDownloadCount_ -= 1;
    }
    void OnResponse(HTTPResponseCode code) {
        Uncount();
        if (code == HTTP_OK) {
            file_.SetLocal(true);
            Deliver(AssetFileRef(file_));
            return;
        }
        LogFormat(LOG_ERROR, "StartDownloadAssetFile: download failed: %s", file_.GetLocalPath());
        Deliver(AssetFileRef());
    }

    AssetManager& manager_;
    AssetFile& file_;
    std::unique_ptr<HTTPDownloadTask> http_;
    bool counted_ = false;
};

// A file already on disk, delivered on a later turn. The reference is taken at once, so the file
// stays in use until the result is delivered; cancelling lets it go at once.
class AssetManager::LocalFileTask final : public async::Task<AssetFileRef> {
public:
    explicit LocalFileTask(AssetFile& file) : ref_(file) {
        if (IEngineScheduler* scheduler = GetEngineScheduler())
            pending_ = scheduler->PostOperation(MakeLambdaOperation([this] {
                                                    pending_ = OperationHandle();
                                                    Deliver(std::move(ref_));
                                                }),
                                                kDeferredPriority);
    }
    ~LocalFileTask() override { pending_.Cancel(); }

protected:
    void OnCancel() override {
        pending_.Cancel();
        pending_ = OperationHandle();
        ref_.Reset();
    }

private:
    AssetFileRef ref_;
    OperationHandle pending_;
};

AssetManager::AssetManager(const Path& documentFolder, std::unique_ptr<IAssetCachingStrategy> cachingStrategy,
                           FontManager* fontManager, AssetURLRewriting urlRewriting)
    : documentFolder_(documentFolder),
      assetsPath_(Path(documentFolder).Append("assets")),
      urlRewriting_(std::move(urlRewriting)),
      cachingStrategy_(std::move(cachingStrategy)),
      fontManager_(fontManager) {
    GetFileSystem().CreateDirectory(assetsPath_);
    InitAssetCaching();
}

AssetManager::~AssetManager() {
    // Downloads go first, while the files and the strategy they report to are intact.
    downloads_.Clear();
}

void AssetManager::InitAssetCaching() {
    if (!cachingStrategy_) return;
    cachingStrategy_->SetAssetManager(this);
    for (auto& asset : assets_) asset->ForEachAssetFile([this](AssetFile& f) { cachingStrategy_->OnAssetFileAdded(f); });
}

void AssetManager::AddAsset(std::unique_ptr<Asset> asset) {
    if (!asset) {
        LogMessage(LOG_ERROR, kLogChannel, "AssetManager::AddAsset: asset is null");
        return;
    }
    Asset* raw = asset.get();
    assets_.push_back(std::move(asset));
    if (const std::string* path = raw->GetLibraryAssetPath()) RegisterLibraryAsset(raw, *path);
    raw->ForEachAssetFile([this](AssetFile& file) {
        file.SetObserver(this);
        if (cachingStrategy_) cachingStrategy_->OnAssetFileAdded(file);
    });
    if (raw->GetType() == Asset::Type::Font) LoadFont(static_cast<FontAsset*>(raw));
}

void AssetManager::RegisterLibraryAsset(Asset* asset, const std::string& path) {
    if (!libraryAssets_.emplace(path, asset).second)
        LogFormat(LOG_WARN, "AssetManager::RegisterLibraryAsset: asset is already registered: %s", path);
}

Asset* AssetManager::FindLibraryAsset(const std::string& libraryPath) const {
    auto it = libraryAssets_.find(libraryPath);
    return it == libraryAssets_.end() ? nullptr : it->second;
}

void AssetManager::LoadFont(FontAsset* font) {
    if (!font || font->GetFontId().IsValid()) return;
    const AssetFile& file = font->GetAssetFile();
    if (!file.IsLocal()) {
        LogFormat(LOG_ERROR, "AssetManager::LoadFont: font file isn't available: %s", file.GetLocalPath());
        return;
    }
    const FontId id = fontManager_ ? fontManager_->LoadFontFile(Path(file.GetLocalPath())) : FontId();
    if (id.IsValid())
        font->SetFontId(id);
    else
        LogFormat(LOG_ERROR, "AssetManager: Could not load FontAsset from %s", file.GetLocalPath());
}

std::unique_ptr<async::Task<AssetFileRef>> AssetManager::DownloadAssetFile(AssetFile& file) {
    using Shared = async::SharedTask<AssetFileRef>;
    if (async::ITask* running = downloads_.Find(&file)) return static_cast<Shared*>(running)->NewInstance();
    auto shared = std::make_unique<Shared>(StartDownloadAssetFile(file), true);
    Shared* raw = shared.get();
    std::unique_ptr<async::Task<AssetFileRef>> listener = raw->NewInstance();
    downloads_.Add(&file, std::move(shared));
    return listener;
}

std::unique_ptr<async::Task<AssetFileRef>> AssetManager::StartDownloadAssetFile(AssetFile& file) {
    auto deliverFile = [&file] { return std::make_unique<LocalFileTask>(file); };
    if (file.IsLocal()) return deliverFile();
    if (GetFileSystem().Exists(file.GetLocalPath())) {
        file.SetLocal(true);
        return deliverFile();
    }
    if (file.HasURL()) return std::make_unique<FileDownloadTask>(*this, file, RewriteAssetURL(file.GetURL()));
    LogFormat(LOG_ERROR, "AssetManager::DownloadAssetFile: missing url (filepath=%s)", file.GetLocalPath());
    return std::make_unique<DeferredTask<AssetFileRef>>(kDeferredPriority, 0.0,
                                                        [] { return std::tuple<AssetFileRef>(AssetFileRef()); });
}

std::string AssetManager::RewriteAssetURL(const std::string& url) const {
    std::string out = url;
    if (urlRewriting_.forceHttps && StartsWithNoCase(out, "http://")) out = "https://" + out.substr(7);
    if (urlRewriting_.useCloudFront) out = ReplaceHost(out, urlRewriting_.cdnHosts);
    return out;
}

void AssetManager::DeleteAssetFile(AssetFile& file) {
    if (file.HasLivingReferences())
        LogMessage(LOG_ERROR, kLogChannel, "AssetManager::DeleteAssetFile: deleting asset-file with living references");
    file.SetLocal(false);
    DeleteFileAsync(file.GetLocalPath());
}

void AssetManager::RemoveUserAssets() {
    // Downloads into files about to go are stopped first: nothing may complete into them.
    for (auto& asset : assets_) {
        if (asset->IsUserAsset()) asset->ForEachAssetFile([this](AssetFile& file) { downloads_.Cancel(&file); });
    }
    size_t kept = assets_.size();
    size_t i = 0;
    while (i < kept) {
        if (assets_[i]->IsUserAsset()) {
            std::swap(assets_[i], assets_[kept - 1]);
            --kept;
        } else {
            ++i;
        }
    }
    while (assets_.size() > kept) assets_.pop_back();
}

void AssetManager::OnAssetFileUnused(AssetFile& file) {
    if (cachingStrategy_) cachingStrategy_->OnAssetFileUnused(file);
}

void AssetManager::OnAssetFileUsed(AssetFile& file) {
    if (cachingStrategy_) cachingStrategy_->OnAssetFileUsed(file);
}

}  // namespace lorimo::nimbo::internal
