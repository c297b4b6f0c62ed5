#pragma once
// The registry of one window's document assets. It owns every asset, maps library paths to the
// assets made from them, loads font assets into the font manager, announces every file to its
// caching strategy and makes files local: found on disk, or downloaded over HTTP with one shared
// download per file whatever the number of callers. Main thread only.

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/application/tasks/TasksContainer.h"
#include "engine/assets/Asset.h"
#include "engine/assets/AssetCaching.h"
#include "foundation/Path.h"

namespace lorimo {
class FontManager;
}

namespace lorimo::nimbo::internal {

// How asset URLs are rewritten before a download, read from the engine configuration:
// "nimbo.assets.force_https" (default true) turns "http://" into "https://";
// "nimbo.assets.use_cloudfront" (default true) replaces a storage host by its content-delivery
// host from "nimbo.assets.cdn_hosts" (an object of host to host; empty by default).
struct AssetURLRewriting {
    bool forceHttps = true;
    bool useCloudFront = true;
    std::map<std::string, std::string> cdnHosts;

    static AssetURLRewriting FromEngineConfig();
};

class AssetManager final : public AssetFileObserver {
public:
    // Creates documentFolder/"assets" and starts caching (the strategy may be null).
    AssetManager(const Path& documentFolder, std::unique_ptr<IAssetCachingStrategy> cachingStrategy,
                 FontManager* fontManager, AssetURLRewriting urlRewriting = AssetURLRewriting::FromEngineConfig());
    ~AssetManager() override;
    AssetManager(const AssetManager&) = delete;
    AssetManager& operator=(const AssetManager&) = delete;

    // Takes ownership; library assets are also registered under their path (the first one wins).
    void AddAsset(std::unique_ptr<Asset> asset);
    Asset* FindLibraryAsset(const std::string& libraryPath) const;
    void LoadFont(FontAsset* font);
    bool IsFontLoaded(const FontAsset* font) const { return font && font->GetFontId().IsValid(); }

    // A listener of the file's one shared download: delivers a reference to the file once it is
    // local, or an empty reference when it cannot be made local. Never delivers inside the call.
    std::unique_ptr<async::Task<AssetFileRef>> DownloadAssetFile(AssetFile& file);
    // Drops the local copy (on a worker); the file keeps its path and URL.
    void DeleteAssetFile(AssetFile& file);
    // Destroys every asset the user imported; the others stay, possibly in another order.
    void RemoveUserAssets();

    const std::vector<std::unique_ptr<Asset>>& GetAssets() const { return assets_; }
    const Path& GetAssetsPath() const { return assetsPath_; }
    const Path& GetDocumentFolder() const { return documentFolder_; }
    int32_t GetRunningDownloadCount() const { return runningDownloadCount_; }
    IAssetCachingStrategy* GetCachingStrategy() const { return cachingStrategy_.get(); }
    size_t GetSharedDownloadCount() const { return downloads_.GetRunningCount(); }

    std::string RewriteAssetURL(const std::string& url) const;

    void OnAssetFileUnused(AssetFile& file) override;
    void OnAssetFileUsed(AssetFile& file) override;

private:
    class FileDownloadTask;
    class LocalFileTask;

    void InitAssetCaching();
    void RegisterLibraryAsset(Asset* asset, const std::string& path);
    std::unique_ptr<async::Task<AssetFileRef>> StartDownloadAssetFile(AssetFile& file);

    // Destroyed last: every other member may still point into the assets.
    std::vector<std::unique_ptr<Asset>> assets_;
    Path documentFolder_;
    Path assetsPath_;
    AssetURLRewriting urlRewriting_;
    std::unordered_map<std::string, Asset*> libraryAssets_;
    std::unique_ptr<IAssetCachingStrategy> cachingStrategy_;
    FontManager* fontManager_;
    int32_t runningDownloadCount_ = 0;
    // Destroyed first: running shared downloads are cancelled while everything else is intact.
    async::TasksContainer<const AssetFile*> downloads_;
};

}  // namespace lorimo::nimbo::internal
