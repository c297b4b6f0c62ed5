#include "engine/mam/MasClient.h"

#include <json/writer.h>

#include <cmath>
#include <exception>
#include <optional>
#include <unordered_map>

#include "engine/runtime/HTTPService.h"
#include "foundation/Config.h"
#include "foundation/JsonSchema.h"
#include "foundation/Log.h"

namespace lorimo::mam {

namespace {

const SchemaField kTopLevel[] = {
    {"firstIndex", Json::intValue},
    {"count", Json::intValue},
    {"totalCount", Json::intValue},
    {"items", Json::arrayValue},
    {nullptr, Json::nullValue},
};
const SchemaField kHasMaid[] = {{"mediaAssetId", Json::stringValue}, {nullptr, Json::nullValue}};
const SchemaField kItem[] = {{"vig", Json::objectValue}, {"mediaAssetId", Json::stringValue}, {nullptr, Json::nullValue}};
const SchemaField kVig[] = {{"status", Json::objectValue}, {nullptr, Json::nullValue}};
const SchemaField kStatus[] = {{"state", Json::stringValue}, {nullptr, Json::nullValue}};
const SchemaField kResult[] = {{"urls", Json::arrayValue}, {"dimensions", Json::objectValue}, {nullptr, Json::nullValue}};
const SchemaField kDimensions[] = {{"width", Json::realValue}, {"height", Json::realValue}, {nullptr, Json::nullValue}};
const SchemaField kPercentage[] = {{"percentage", Json::realValue}, {nullptr, Json::nullValue}};

// The member, or null when the value is not an object or lacks it (JsonCpp's own accessors
// throw on values of another kind).
const Json::Value* Member(const Json::Value* object, const char* key) {
    if (!object || !object->isObject())
        return nullptr;
    return object->find(key, key + std::char_traits<char>::length(key));
}

// A member that is there and not null.
const Json::Value* Present(const Json::Value* object, const char* key) {
    const Json::Value* member = Member(object, key);
    return member && !member->isNull() ? member : nullptr;
}

std::string Text(const Json::Value& value) {
    return value.isString() ? value.asString() : std::string();
}

bool IsState(const Json::Value* status, const char* state) {
    const Json::Value* member = Member(status, "state");
    return member && member->isString() && member->asString() == state;
}

// The checks the service's values must pass before they are read: every value of the type it is
// read as, dimensions and file count positive and bounded.
bool ValuesAreReadable(const Json::Value& item) {
    const Json::Value* vig = Member(&item, "vig");
    const Json::Value* status = Member(vig, "status");
    const Json::Value* state = Member(status, "state");
    if (state && !state->isNull() && !state->isString())
        return false;
    if (const Json::Value* percentage = Present(status, "percentage")) {
        if (!percentage->isNumeric() || !std::isfinite(percentage->asDouble()))
            return false;
    }
    if (const Json::Value* summary = Present(status, "error_summary")) {
        if (!summary->isString() && !summary->isNumeric() && !summary->isBool())
            return false;
    }
    // Dimensions and files are read only for a ready or in-progress item without an error summary.
    const Json::Value* result = Member(vig, "result");
    const Json::Value* dimensions = Member(result, "dimensions");
    const bool readsInfo = IsState(status, "ready") || IsState(status, "inprogress");
    if (!dimensions || !readsInfo || Present(status, "error_summary"))
        return true;
    for (const char* key : {"width", "height"}) {
        const Json::Value* value = Member(dimensions, key);
        if (!value || !value->isNumeric())
            return false;
        const double d = value->asDouble();
        if (!(d >= 1.0 && d <= kMaxAssetDimension))
            return false;
    }
    const Json::Value* urls = Member(result, "urls");
    if (!urls || !urls->isArray() || urls->size() == 0 || urls->size() > kMaxAssetFiles)
        return false;
    for (Json::ArrayIndex i = 0; i < urls->size(); ++i)
        if (!(*urls)[i].isString())
            return false;
    return true;
}

}  // namespace

std::string GetMasServiceBase() {
    const std::optional<std::string> host = GetJsonMember<std::string>(GetEngineConfig(), "core.mam.host");
    return host && !host->empty() ? "https://" + *host : std::string();
}

MasClient::MasClient(std::string serviceBase) : url_(std::move(serviceBase) + "/api/v2/media/") {}

void MasClient::Shutdown() {
    IHTTPService* service = GetHTTPService();
    if (!service)
        return;
    for (uint32_t id : pending_) service->CancelRequest(id);
}

void MasClient::RequestAssetInfo(const std::vector<std::string>& ids, AssetInfoCallback callback) {
    Json::Value body(Json::objectValue);
    Json::Value& list = body["ids"] = Json::Value(Json::arrayValue);
    for (const std::string& id : ids) list.append(id);
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
    Json::FastWriter writer;
    std::string text = writer.write(body);
#pragma GCC diagnostic pop
    HTTPRequest request(url_, kHTTPMethodPost, {{"Content-Type", "application/json"}}, std::move(text));

    IHTTPService* service = GetHTTPService();
    if (!service) {
        LogFormat(LOG_ERROR, "MasClient: no HTTP service");
        return;
    }
    JSONResponseCallback adapter(
        [this, ids, callback = std::move(callback)](uint32_t requestId, HTTPResponseCode code, Json::Value& json,
                                                    bool parsed) mutable {
            OnAnswer(requestId, code, json, parsed, ids, callback);
        });
    pending_.insert(service->SendRequest(request, std::move(adapter)));
}

void MasClient::OnAnswer(uint32_t requestId, int32_t code, const Json::Value& json, bool parsed,
                         const std::vector<std::string>& ids, AssetInfoCallback& callback) {
    pending_.erase(requestId);
    std::vector<AssetInfoRequestResult> results = BuildResults(code, json, parsed, ids);
    callback(results);
}

std::vector<AssetInfoRequestResult> MasClient::BuildResults(int32_t code, const Json::Value& json, bool parsed,
                                                            const std::vector<std::string>& ids) {
    std::vector<AssetInfoRequestResult> results;
    auto failAll = [&] {
        results.clear();
        for (const std::string& id : ids) results.emplace_back(id, errorNetworkCommunicationFailure, nullptr, 0.0f);
    };
    if (code != HTTP_OK || !parsed) {
        LogFormat(LOG_ERROR, "MasClient: Failed to parse MAS response");
        failAll();
    } else if (!MatchObjectSchema(json, kTopLevel)) {
        LogFormat(LOG_ERROR, "MasClient: failed to parse response json");
        failAll();
    } else {
        std::unordered_map<std::string, std::vector<size_t>> positions;
        for (size_t i = 0; i < ids.size(); ++i) positions[ids[i]].push_back(i);
        results.resize(ids.size());

        const Json::Value* items = Member(&json, "items");
        const Json::ArrayIndex count = items && items->isArray() ? items->size() : 0;
        for (Json::ArrayIndex k = 0; k < count; ++k) {
            const Json::Value& item = (*items)[k];
            if (!MatchObjectSchema(item, kHasMaid))
                continue;
            // Present and convertible to text (null reads as the empty text).
            const std::string maid = Member(&item, "mediaAssetId")->asString();
            auto found = positions.find(maid);
            AssetInfoRequestResult result;
            bool valid = false;
            try {
                valid = ValidateVIGItemJson(item);
                if (valid)
                    result = ParseVIGItem(item, maid);
            } catch (const std::exception&) {
                valid = false;  // a shape the checks above did not foresee
            }
            if (!valid)
                result = AssetInfoRequestResult(maid, errorNetworkCommunicationFailure, nullptr, 0.0f);
            if (found == positions.end())
                continue;  // not requested, or already answered by an earlier item
            for (size_t position : found->second) results[position] = result;
            positions.erase(found);
        }
        for (auto& [maid, unanswered] : positions)
            for (size_t position : unanswered)
                results[position] = AssetInfoRequestResult(maid, errorAssetNotFound, nullptr, 0.0f);
    }
    return results;
}

bool MasClient::ValidateVIGItemJson(const Json::Value& item) {
    if (!MatchObjectSchema(item, kItem))
        return false;
    const Json::Value* vig = Member(&item, "vig");
    if (!MatchObjectSchema(*vig, kVig))
        return false;
    const Json::Value* status = Member(vig, "status");
    if (!MatchObjectSchema(*status, kStatus))
        return false;
    const Json::Value* result = Member(vig, "result");
    if (result && !MatchObjectSchema(*result, kResult))
        return false;
    const Json::Value* dimensions = Member(result, "dimensions");
    if (IsState(status, "ready")) {
        if (!Present(status, "error_summary") && !MatchObjectSchema(dimensions ? *dimensions : Json::Value(), kDimensions))
            return false;
    } else if (IsState(status, "inprogress")) {
        const Json::Value* percentage = Member(status, "percentage");
        const bool numericPercentage = percentage && percentage->isConvertibleTo(Json::realValue);
        if (!numericPercentage && dimensions && !MatchObjectSchema(*dimensions, kDimensions)) {
            LogFormat(LOG_ERROR, "MasClient::ValidateVIGItemJson: \"inprogress\" vig item failed to validate");
            return false;
        }
    }
    return ValuesAreReadable(item);
}

AssetInfoRequestResult MasClient::ParseVIGItem(const Json::Value& item, const std::string& maid) {
    const Json::Value* vig = Member(&item, "vig");
    const Json::Value* status = Member(vig, "status");
    const Json::Value* percentage = Present(status, "percentage");
    float progress = percentage && percentage->isNumeric() ? percentage->asFloat() : 0.0f;

    const Json::Value* stateValue = Member(status, "state");
    const std::string state = stateValue ? Text(*stateValue) : std::string();
    AssetStatus assetStatus = errorAssetConversionFailed;
    if (state == "ready") {
        assetStatus = ready;
    } else if (state == "inprogress") {
        assetStatus = processing;
    } else {
        progress = 0.0f;
    }

    if (const Json::Value* summary = Present(status, "error_summary")) {
        LogFormat(LOG_ERROR, "MasClient::ParseVIGItem: server side error for \"%s\": \"%s\"", maid, summary->asString());
        return AssetInfoRequestResult(maid, errorAssetConversionFailed, nullptr, progress);
    }

    const Json::Value* result = Member(vig, "result");
    const Json::Value* dimensions = Member(result, "dimensions");
    if ((assetStatus == ready || assetStatus == processing) && dimensions) {
        auto info = std::make_unique<VIGAssetInfo>(static_cast<int32_t>(Member(dimensions, "width")->asDouble()),
                                                   static_cast<int32_t>(Member(dimensions, "height")->asDouble()));
        const Json::Value& urls = *Member(result, "urls");
        info->fileInfoList.reserve(urls.size());
        for (Json::ArrayIndex i = 0; i < urls.size(); ++i) {
            AssetFileInfo file;
            file.url = urls[i].asString();
            file.path = maid + "/" + std::to_string(i) + ".vig";
            info->fileInfoList.push_back(std::move(file));
        }
        return AssetInfoRequestResult(maid, assetStatus, std::move(info), progress);
    }
    return AssetInfoRequestResult(maid, assetStatus, nullptr, progress);
}

}  // namespace lorimo::mam
