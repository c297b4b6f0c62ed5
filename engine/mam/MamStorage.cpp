#include "engine/mam/MamStorage.h"

#include <json/reader.h>
#include <json/writer.h>

#include <exception>

#include "foundation/JsonSchema.h"
#include "foundation/Log.h"

namespace lorimo::mam::storage {

serial::EnumInfo DescribeSerialEnum(AssetStatus*) {
    static const serial::EnumEntry entries[] = {
        {0, "ready"},
        {1, "processing"},
        {2, "errorAssetNotFound"},
        {3, "errorAssetConversionFailed"},
        {4, "errorNetworkCommunicationFailure"},
    };
    return {"AssetStatus", entries};
}

AssetInfoSum AssetInfoToStorageModel(const mam::AssetInfo& info) {
    if (info.type != kAssetTypeVIG) {
        LogFormat(LOG_ERROR, "AssetInfoToStorageModel: Unknown asset type in in-memory model.");
        return {};
    }
    const auto& vig = static_cast<const mam::VIGAssetInfo&>(info);
    VIGAssetInfo stored;
    stored.width = vig.width;
    stored.height = vig.height;
    stored.fileInfoList.reserve(vig.fileInfoList.size());
    for (const mam::AssetFileInfo& file : vig.fileInfoList) stored.fileInfoList.push_back({file.url, file.path});
    return AssetInfoSum(std::move(stored));
}

std::unique_ptr<mam::AssetInfo> AssetInfoFromStorageModel(const AssetInfoSum& stored) {
    const VIGAssetInfo* vig = stored.Get<VIGAssetInfo>();
    if (!vig) {
        LogFormat(LOG_ERROR, "AssetInfoFromStorageModel: Unknown asset type in storage model.");
        return nullptr;
    }
    auto info = std::make_unique<mam::VIGAssetInfo>(vig->width, vig->height);
    info->fileInfoList.reserve(vig->fileInfoList.size());
    for (const AssetFileInfo& file : vig->fileInfoList) {
        mam::AssetFileInfo entry;
        entry.url = file.url;
        entry.path = file.path;
        info->fileInfoList.push_back(std::move(entry));
    }
    return info;
}

AssetStatus AssetStatusToStorageModel(mam::AssetStatus status) {
    if (status < mam::ready || status > mam::errorNetworkCommunicationFailure) {
        LogFormat(LOG_ERROR, "AssetStatusToStorageModel: AssetStatus not handled");
        return AssetStatus::ready;
    }
    return static_cast<AssetStatus>(status);
}

mam::AssetStatus AssetStatusFromStorageModel(AssetStatus status) {
    const auto value = static_cast<int32_t>(status);
    if (value < 0 || value > 4) {
        LogFormat(LOG_ERROR, "AssetStatusFromStorageModel: AssetStatus not handled");
        return mam::ready;
    }
    return static_cast<mam::AssetStatus>(value);
}

}  // namespace lorimo::mam::storage

namespace lorimo::mam {

namespace {

std::string CompactText(const Json::Value& value) {
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
    Json::FastWriter writer;
    return writer.write(value);
#pragma GCC diagnostic pop
}

// Strict JSON: no comments, no trailing commas, no byte-order mark, an object or an array at the
// top. Never throws (too deep a nesting is a failed parse).
bool ParseStrictJson(const std::string& text, Json::Value& out) {
    if (!GlobalLocaleReadsJsonNumbers("DeserializeFromString"))
        return false;
    Json::CharReaderBuilder builder;
    builder["allowComments"] = false;
    builder["strictRoot"] = true;
    builder["allowTrailingCommas"] = false;
    builder["skipBom"] = false;
    const std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
    std::string errors;
    try {
        return reader->parse(text.data(), text.data() + text.size(), &out, &errors);
    } catch (const std::exception&) {
        return false;
    }
}

// Parses and reads a document of one kind; logs with the kind's name on failure.
template <class Holder>
bool ReadDocumentText(const std::string& text, const char* what, Holder& document) {
    Json::Value json;
    if (!ParseStrictJson(text, json)) {
        LogFormat(LOG_ERROR, "DeserializeFromString: failed to parse %s from JSON", what);
        return false;
    }
    serial::DocumentHeader header;
    if (serial::ReadDocumentHeader(json, header) != serial::ErrorCode::NoError)
        header.version = 0;
    if (header.version != storage::kMamDocumentVersion) {
        LogFormat(LOG_ERROR, "DeserializeFromString: unsupported schema version: %s", std::to_string(header.version));
        return false;
    }
    const serial::ErrorCode code = document.FromJson(json);
    if (code != serial::ErrorCode::NoError) {
        LogFormat(LOG_ERROR, "DeserializeFromString: error deserializing %s: %s", what, serial::ErrorCodeName(code));
        return false;
    }
    return true;
}

}  // namespace

bool SerializeToString(const AssetInfo& info, std::string& out) {
    storage::MamDocument document;
    document.version = storage::kMamDocumentVersion;
    document.CreateRoot()->assetInfo = storage::AssetInfoToStorageModel(info);
    Json::Value json;
    if (document.ToJson(json) != serial::ErrorCode::NoError) {
        LogFormat(LOG_ERROR, "SerializeToString: could not serialize AssetInfo");
        return false;
    }
    out = CompactText(json);
    return true;
}

bool DeserializeFromString(const std::string& text, std::unique_ptr<AssetInfo>& out) {
    storage::MamDocument document;
    if (!ReadDocumentText(text, "AssetInfo", document))
        return false;
    std::unique_ptr<AssetInfo> info = storage::AssetInfoFromStorageModel(document.GetRoot()->assetInfo);
    if (!info) {
        LogFormat(LOG_ERROR, "DeserializeFromString: error converting AssetInfo");
        return false;
    }
    out = std::move(info);
    return true;
}

bool SerializeToString(const std::vector<AssetInfoRequestResult>& results, std::string& out) {
    storage::MamRequestsDocument document;
    document.version = storage::kMamDocumentVersion;
    storage::AssetInfoRequestResultList* list = document.CreateRoot();
    list->results.reserve(results.size());
    for (const AssetInfoRequestResult& result : results) {
        storage::AssetInfoRequestResult& stored = list->results.emplace_back();
        stored.maid = result.maid;
        stored.status = storage::AssetStatusToStorageModel(result.status);
        stored.progress = result.progress;
        if (result.assetInfo)
            stored.assetInfo = storage::AssetInfoToStorageModel(*result.assetInfo);
    }
    Json::Value json;
    if (document.ToJson(json) != serial::ErrorCode::NoError) {
        LogFormat(LOG_ERROR, "SerializeToString: could not serialize AssetInfoRequestResults");
        return false;
    }
    out = CompactText(json);
    return true;
}

bool DeserializeFromString(const std::string& text, std::vector<AssetInfoRequestResult>& out) {
    storage::MamRequestsDocument document;
    if (!ReadDocumentText(text, "AssetInfoRequestResults", document))
        return false;
    std::vector<AssetInfoRequestResult> results;
    const auto& stored = document.GetRoot()->results;
    results.reserve(stored.size());
    for (const storage::AssetInfoRequestResult& record : stored) {
        std::unique_ptr<AssetInfo> info;
        if (record.assetInfo)
            info = storage::AssetInfoFromStorageModel(*record.assetInfo);
        results.emplace_back(record.maid, storage::AssetStatusFromStorageModel(record.status), std::move(info),
                             record.progress);
    }
    out = std::move(results);
    return true;
}

bool SerializeToString(AssetType type, std::string& out) {
    if (type != kAssetTypeVIG) {
        LogFormat(LOG_ERROR, "SerializeToString: AssetType unknown");
        return false;
    }
    out = storage::VIGAssetInfo::kSerialName;
    return true;
}

bool DeserializeFromString(const std::string& text, AssetType& out) {
    if (text != storage::VIGAssetInfo::kSerialName) {
        LogFormat(LOG_ERROR, "DeserializeFromString: string \"%s\" has no corresponding AssetType", text);
        return false;
    }
    out = kAssetTypeVIG;
    return true;
}

}  // namespace lorimo::mam
