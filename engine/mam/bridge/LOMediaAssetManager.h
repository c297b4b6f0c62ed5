#pragma once
// The application's own media asset manager: plain shared objects over the engine's manager.
// Answers arrive as lists of LOAssetInfoRequestResult objects, matched to the requested ids by
// position, or as the text of a "MamRequests" document. Used on the main thread only.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/mam/MediaAssetManager.h"

namespace lorimo::mam {

class LOAssetFileInfo {
public:
    LOAssetFileInfo() = default;
    explicit LOAssetFileInfo(const AssetFileInfo& file);  // initWithCObject

    const std::string& url() const { return url_; }
    const std::string& path() const { return path_; }  // the full file-system path
    void setUrl(std::string url) { url_ = std::move(url); }
    void setPath(std::string path) { path_ = std::move(path); }

private:
    std::string url_;
    std::string path_;
};

class LOAssetInfo {
public:
    LOAssetInfo() = default;
    explicit LOAssetInfo(const AssetInfo& info);  // initWithCObject: the files that have a url

    // The list itself, not a copy.
    std::vector<std::shared_ptr<LOAssetFileInfo>>& getAssetFileInfoList() { return fileInfoList_; }
    const std::vector<std::shared_ptr<LOAssetFileInfo>>& fileInfoList() const { return fileInfoList_; }
    void setFileInfoList(std::vector<std::shared_ptr<LOAssetFileInfo>> list) { fileInfoList_ = std::move(list); }

private:
    std::vector<std::shared_ptr<LOAssetFileInfo>> fileInfoList_;
};

class LOAssetInfoRequestResult {
public:
    // `status` values.
    static constexpr int64_t kReady = 0;
    static constexpr int64_t kFailed = 1;
    static constexpr int64_t kProcessing = 2;

    LOAssetInfoRequestResult() = default;
    explicit LOAssetInfoRequestResult(const AssetInfoRequestResult& result);  // initWithCObject

    int64_t status() const { return status_; }
    float progress() const { return progress_; }
    const std::shared_ptr<LOAssetInfo>& assetInfo() const { return assetInfo_; }
    void setStatus(int64_t status) { status_ = status; }
    void setProgress(float progress) { progress_ = progress; }
    void setAssetInfo(std::shared_ptr<LOAssetInfo> info) { assetInfo_ = std::move(info); }

private:
    int64_t status_ = kReady;
    float progress_ = 0.0f;
    std::shared_ptr<LOAssetInfo> assetInfo_;
};

using LOResultsBlock = std::function<void(const std::vector<std::shared_ptr<LOAssetInfoRequestResult>>&)>;
using LOStringBlock = std::function<void(const std::string&)>;

class LOMediaAssetManagerProtocol {
public:
    virtual ~LOMediaAssetManagerProtocol() = default;
    virtual int getVersion() = 0;
    virtual void shutdown() = 0;
    // The block (not empty) runs once, later, on the main thread, unless shutdown came first.
    virtual void requestAssetInfoWithAssetIds(const std::vector<std::string>& ids, LOResultsBlock callback) = 0;
    virtual void requestAssetInfoStringWithAssetIds(const std::vector<std::string>& ids, LOStringBlock callback) = 0;
    // The held manager, still owned by the wrapper.
    virtual void* getNativePointer() = 0;
};

class LOMediaAssetManager final : public LOMediaAssetManagerProtocol {
public:
    // initWithCacheDir: the manager answers even when its registry could not be opened.
    explicit LOMediaAssetManager(const std::string& cacheDir);
    // A wrapper over the given manager, initialised on the cache directory.
    LOMediaAssetManager(std::unique_ptr<IMediaAssetManager> manager, const std::string& cacheDir);

    int getVersion() override { return kMediaAssetManagerVersion; }
    void shutdown() override;
    void requestAssetInfoWithAssetIds(const std::vector<std::string>& ids, LOResultsBlock callback) override;
    void requestAssetInfoStringWithAssetIds(const std::vector<std::string>& ids, LOStringBlock callback) override;
    void* getNativePointer() override { return manager_.get(); }

private:
    std::unique_ptr<IMediaAssetManager> manager_;
};

class LOMediaAssetManagerFactoryProtocol {
public:
    virtual ~LOMediaAssetManagerFactoryProtocol() = default;
    virtual std::shared_ptr<LOMediaAssetManagerProtocol> createWithCacheDir(const std::string& cacheDir) = 0;
};

class LOMediaAssetManagerFactory final : public LOMediaAssetManagerFactoryProtocol {
public:
    std::shared_ptr<LOMediaAssetManagerProtocol> createWithCacheDir(const std::string& cacheDir) override;
};

}  // namespace lorimo::mam
