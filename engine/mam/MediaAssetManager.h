#pragma once
// Resolves media asset ids into asset information: from the registry in the cache directory
// when it holds them, otherwise with one request to the media-asset service. Every answer is one
// result per requested id, in request order, given to a callback on the main thread.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/mam/AssetInfo.h"
#include "engine/mam/MasClient.h"
#include "engine/mam/SQLiteAssetRegistry.h"
#include "foundation/Path.h"

namespace lorimo::mam {

// May be empty (then never called). The list lives only during the call; results may be moved out.
using QueryCallback = std::function<void(std::vector<AssetInfoRequestResult>&)>;

inline constexpr int32_t kMediaAssetManagerVersion = 1;

class IMediaAssetManager {
public:
    virtual ~IMediaAssetManager() = default;
    virtual AssetRegistryError Init(const Path& cacheDirectory) = 0;
    // Cancels the queries waiting for the service (their callbacks never run), closes the registry.
    virtual void Shutdown() = 0;
    virtual void QueryAssetInfo(const std::vector<std::string>& ids, QueryCallback callback) = 0;
    virtual std::vector<std::string> GetAssetIds() = 0;
    // The registry's information with file locations resolved: one element, or none.
    virtual std::vector<std::unique_ptr<AssetInfo>> GetAssetInfo(const std::string& maid) = 0;
    // Parks the query until the following DispatchDeferredQuery.
    virtual void QueryAssetInfoDeferred(const std::vector<std::string>& ids, QueryCallback callback) = 0;
    // Sends every parked query as one query, each id once.
    virtual void DispatchDeferredQuery() = 0;
    // Copies the registry file to the destination (replacing it as a whole); true on success.
    virtual bool SaveAssetRegistrySnapshot(const Path& destination) = 0;
};

class MediaAssetManager;

struct DeferredQuery {
    std::vector<std::string> ids;
    QueryCallback callback;
};

class QueryDispatcher {
public:
    explicit QueryDispatcher(MediaAssetManager* owner) : owner_(owner) {}
    void AddDeferredQuery(const std::vector<std::string>& ids, QueryCallback callback);
    void DispatchDeferredQuery();

private:
    MediaAssetManager* owner_;
    std::vector<DeferredQuery> pending_;
};

class MediaAssetManager final : public IMediaAssetManager {
public:
    explicit MediaAssetManager(std::unique_ptr<IMasClient> client);
    ~MediaAssetManager() override;

    AssetRegistryError Init(const Path& cacheDirectory) override;
    void Shutdown() override;
    void QueryAssetInfo(const std::vector<std::string>& ids, QueryCallback callback) override;
    std::vector<std::string> GetAssetIds() override;
    std::vector<std::unique_ptr<AssetInfo>> GetAssetInfo(const std::string& maid) override;
    void QueryAssetInfoDeferred(const std::vector<std::string>& ids, QueryCallback callback) override;
    void DispatchDeferredQuery() override;
    bool SaveAssetRegistrySnapshot(const Path& destination) override;

private:
    void ResolveFilePaths(AssetInfo* info) const;
    AssetInfoRequestResult RegistryResult(const std::string& maid);
    void OnServiceResults(std::vector<AssetInfoRequestResult>& serviceResults, const std::vector<std::string>& missing,
                          const std::vector<size_t>& hitPositions, const std::vector<std::string>& registryIds,
                          QueryCallback& callback);

    std::unique_ptr<IMasClient> client_;
    QueryDispatcher dispatcher_;
    SQLiteAssetRegistry registry_;
    Path cacheDirectory_{PathLocation::DEFAULT};
};

// A manager with the service client of the configured host.
std::unique_ptr<IMediaAssetManager> CreateMediaAssetManager();
// A manager with the given client (one that does not use the network, for instance).
std::unique_ptr<IMediaAssetManager> CreateMediaAssetManager(std::unique_ptr<IMasClient> client);

// The "MamRequests" document text; empty when it cannot be written.
std::string AssetInfoRequestResultsToString(const std::vector<AssetInfoRequestResult>& results);
// The results of a "MamRequests" document; empty when it cannot be read.
std::vector<AssetInfoRequestResult> AssetInfoRequestResultsFromString(const std::string& text);

}  // namespace lorimo::mam
