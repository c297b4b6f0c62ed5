#pragma once
// The client of the media-asset service: one POST with a list of media asset ids, one JSON answer,
// turned into one result per requested id, in request order. Every failure becomes an error
// status of the ids concerned; nothing else reaches the caller.

#include <json/value.h>

#include <cstdint>
#include <functional>
#include <string>
#include <unordered_set>
#include <vector>

#include "engine/mam/AssetInfo.h"

namespace lorimo::mam {

using AssetInfoCallback = std::function<void(std::vector<AssetInfoRequestResult>&)>;

class IMasClient {
public:
    virtual ~IMasClient() = default;
    virtual void Init() = 0;
    // Cancels every request still in flight: their callbacks are never called.
    virtual void Shutdown() = 0;
    // The callback (not empty) runs later on the main thread with one result per id, in order.
    virtual void RequestAssetInfo(const std::vector<std::string>& ids, AssetInfoCallback callback) = 0;
};

// An answer item that describes more than kMaxAssetDimension or kMaxAssetFiles (AssetInfo.h) fails
// validation.

// The service's address, scheme and host, from the engine configuration key "core.mam.host"
// ("https://" + host); empty when no host is configured.
std::string GetMasServiceBase();

class MasClient final : public IMasClient {
public:
    // serviceBase: scheme and host (and port), e.g. "https://media.example.com".
    explicit MasClient(std::string serviceBase);
    ~MasClient() override = default;

    void Init() override {}
    void Shutdown() override;
    void RequestAssetInfo(const std::vector<std::string>& ids, AssetInfoCallback callback) override;

    // One result per id, in order, from the answer (HTTP code, parsed body) to a request for the ids.
    static std::vector<AssetInfoRequestResult> BuildResults(int32_t code, const Json::Value& json, bool parsed,
                                                            const std::vector<std::string>& ids);
    // Whether an item has every member its state needs, each of a type that can be read.
    static bool ValidateVIGItemJson(const Json::Value& item);
    // The result for a validated item.
    static AssetInfoRequestResult ParseVIGItem(const Json::Value& item, const std::string& maid);

    size_t GetPendingCount() const { return pending_.size(); }

private:
    void OnAnswer(uint32_t requestId, int32_t code, const Json::Value& json, bool parsed,
                  const std::vector<std::string>& ids, AssetInfoCallback& callback);

    std::string url_;
    std::unordered_set<uint32_t> pending_;
};

}  // namespace lorimo::mam
