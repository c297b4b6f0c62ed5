#include "engine/storage/files/DocumentFiles.h"

#include <json/reader.h>
#include <json/writer.h>

#include <ctime>
#include <memory>
#include <utility>

#include "engine/storage/files/LegacyConversion.h"
#include "engine/storage/files/StorageUpgrade.h"
#include "engine/storage/legacy/LegacyDocument.h"
#include "foundation/FileSystem.h"
#include "foundation/JsonSchema.h"
#include "foundation/Log.h"
#include "foundation/PathContainment.h"

namespace lorimo::nimbo::internal {

namespace {

// Compact text: no spaces or line breaks, members in key order, a line feed at the end.
std::string CompactText(const Json::Value& value) {
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
    Json::FastWriter writer;
    return writer.write(value);
#pragma GCC diagnostic pop
}

// Indented text, one member per line.
std::string StyledText(const Json::Value& value) {
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
    Json::StyledWriter writer;
    return writer.write(value);
#pragma GCC diagnostic pop
}

Json::Value EnvelopeValue(const DocumentJsons& jsons) {
    Json::Value envelope(Json::objectValue);
    envelope["version"] = jsons.version;
    envelope["body"] = jsons.body;
    envelope["assets"] = jsons.assets;
    return envelope;
}

// A save writes "<name>.tmp-" and 16 hex digits beside the file and renames it over the file; a save
// that was killed leaves its temporary behind. Such a file is left alone while it may still belong
// to a save under way.
constexpr int64_t kStaleTemporarySeconds = 10 * 60;

bool IsTemporaryOf(const std::string& entry, const std::string& fileName) {
    const std::string prefix = fileName + ".tmp-";
    if (entry.size() != prefix.size() + 16 || entry.compare(0, prefix.size(), prefix) != 0)
        return false;
    for (size_t i = prefix.size(); i < entry.size(); ++i) {
        const char c = entry[i];
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f')))
            return false;
    }
    return true;
}

// Removes the temporaries of killed saves of this file: our own naming, a plain file (a link is
// removed itself, never followed), last written more than ten minutes ago by the wall clock that
// file times use (a file dated in the future is kept).
void RemoveStaleTemporaries(const Path& path) {
    FileSystem& fs = GetFileSystem();
    const std::string fileName = path.GetFileName();
    if (fileName.empty())
        return;
    Path directory = path.GetParent();
    if (directory.IsEmpty())
        directory = Path(path.GetLocation());
    if (!fs.Exists(directory))
        return;
    const int64_t now = static_cast<int64_t>(std::time(nullptr));
    for (const DirectoryEntry& entry : fs.ListDirectory(directory)) {
        if (entry.isDirectory || !IsTemporaryOf(entry.name, fileName))
            continue;
        Path temporary = directory;
        temporary.Append(entry.name);
        const int64_t written = fs.GetModificationTime(temporary);
        if (written < 0 || now - written < kStaleTemporarySeconds)
            continue;
        if (fs.Delete(temporary))
            LogFormat(LOG_INFO, "Removed the temporary file of an unfinished save: %s", temporary);
        else
            LogFormat(LOG_WARN, "Could not remove the temporary file of an unfinished save: %s", temporary);
    }
}

// True only when every byte reached the file (written beside it and renamed over the old one).
// Temporaries that earlier saves left behind are removed first.
bool WriteWholeFile(const Path& path, const std::string& text) {
    RemoveStaleTemporaries(path);
    return GetFileSystem().WriteFile(path, text.data(), text.size()) == static_cast<int64_t>(text.size());
}

// The whole file, or false when it cannot be opened.
bool ReadWholeFile(const Path& path, std::string& out) {
    int64_t size = -1;
    std::unique_ptr<char[]> bytes = GetFileSystem().ReadFile(path, &size);
    if (!bytes || size < 0)
        return false;
    out.assign(bytes.get(), static_cast<size_t>(size));
    return true;
}

const storage::AssetBase* AsStorageAsset(const serial::ReferableBase& object) {
    const serial::TypeTag tag = object.GetType();
    if (tag == serial::TagOf<storage::ImageAsset>())
        return static_cast<const storage::ImageAsset*>(&object);
    if (tag == serial::TagOf<storage::SWFAsset>())
        return static_cast<const storage::SWFAsset*>(&object);
    if (tag == serial::TagOf<storage::VideoAsset>())
        return static_cast<const storage::VideoAsset*>(&object);
    if (tag == serial::TagOf<storage::GIFAsset>())
        return static_cast<const storage::GIFAsset*>(&object);
    if (tag == serial::TagOf<storage::FontAsset>())
        return static_cast<const storage::FontAsset*>(&object);
    return nullptr;
}

// Asset files are opened inside the bundle by these paths, so one that could leave it is refused.
bool AssetPathsStayInBundle(const char* function, const serial::Document& document) {
    for (const auto& object : document.objects) {
        const storage::AssetBase* asset = AsStorageAsset(*object);
        if (asset && !asset->filepath.empty() && !IsSafeRelativeName(asset->filepath)) {
            LogFormat(LOG_ERROR, "%s: asset file path outside the bundle: `%s`", function, asset->filepath);
            return false;
        }
    }
    return true;
}

int32_t ReadDocumentFromJsons(const DocumentJsons& jsons, DocumentWithAssets& out) {
    storage::JDocumentHolder document;
    AssetMapping mapping;
    const int32_t code = NimboDocument::ParseDocument(jsons, &document, &mapping);
    if (code != kNimboSuccess)
        return code;
    TakeDocumentContents(out.document, document);
    out.assetMapping = std::move(mapping);
    return kNimboSuccess;
}

// The typed template readers and writers share everything but their names.
template <class Holder, class Root>
int32_t ReadTemplateKind(const char* function, const Json::Value& json, Holder& out, bool upgrade) {
    const serial::ErrorCode code = out.FromJson(json);
    if (code != serial::ErrorCode::NoError) {
        LogFormat(LOG_ERROR, "%s: deserialization has failed with error: %s", function, serial::ErrorCodeName(code));
        return kNimboInvalidDocument;
    }
    if (upgrade && !UpgradeTo<Root>(out, kCurrentStorageVersion)) {
        LogFormat(LOG_ERROR, "%s: could not upgrade document from version %s", function, out.version);
        return kNimboUpgradeFailed;
    }
    return kNimboSuccess;
}

template <class Holder>
int32_t WriteTemplateKind(const char* function, const Holder& document, Json::Value& out) {
    const serial::ErrorCode code = document.ToJson(out);
    if (code != serial::ErrorCode::NoError) {
        LogFormat(LOG_ERROR, "%s: serialization has failed with error: %s", function, serial::ErrorCodeName(code));
        return kNimboInvalidDocument;
    }
    return kNimboSuccess;
}

template <class Holder>
int32_t WriteTemplateKindToString(const char* function, const Holder& document, std::string& out, bool compact) {
    Json::Value json;
    const int32_t code = WriteTemplateKind(function, document, json);
    if (code != kNimboSuccess)
        return code;
    out = compact ? CompactText(json) : StyledText(json);
    return kNimboSuccess;
}

template <class Holder>
int32_t WriteTemplateKindToFile(const char* writer, const char* function, const Holder& document, const Path& path,
                                bool compact) {
    std::string text;
    const int32_t code = WriteTemplateKindToString(writer, document, text, compact);
    if (code != kNimboSuccess)
        return code;
    if (!WriteWholeFile(path, text)) {
        LogFormat(LOG_ERROR, "%s: failed to write file: %s", function, path);
        return kNimboFileWriteFailed;
    }
    return kNimboSuccess;
}

template <class Holder, class Root>
int32_t ReadTemplateKindFromString(const char* function, const std::string& text, Holder& out, bool upgrade) {
    Json::Value json;
    const int32_t code = ParseJson(text.data(), text.size(), json);
    return code != kNimboSuccess ? code : ReadTemplateKind<Holder, Root>(function, json, out, upgrade);
}

template <class Holder, class Root>
int32_t ReadTemplateKindFromFile(const char* function, const Path& path, Holder& out, bool upgrade) {
    Json::Value json;
    const int32_t code = ReadJsonDocFromFile(path, json);
    return code != kNimboSuccess ? code : ReadTemplateKind<Holder, Root>(function, json, out, upgrade);
}


// The envelope of a document with its mapping; `what` names the body in the failure message.
template <class Source>
int32_t SerializeBodyOf(const Source& source, const char* what, DocumentJsons& out) {
    Json::Value body;
    const serial::ErrorCode code = source.document.ToJson(body);
    if (code != serial::ErrorCode::NoError) {
        LogFormat(LOG_ERROR, "SerializeBody: Could not serialize %s (error @ %s)", what, serial::ErrorCodeName(code));
        return kNimboSerializationFailed;
    }
    Json::Value assets;
    if (!SerializeAssets(source.assetMapping, assets))
        return kNimboSerializationFailed;
    out.version = kEnvelopeVersion;
    out.body = std::move(body);
    out.assets = std::move(assets);
    return kNimboSuccess;
}

template <class Source>
int32_t WriteEnvelopeText(const Source& source, std::string& out) {
    DocumentJsons jsons;
    const int32_t code = SerializeBody(source, jsons);
    if (code != kNimboSuccess)
        return code;
    out = CompactText(EnvelopeValue(jsons));
    return kNimboSuccess;
}

}  // namespace

void TakeDocumentContents(serial::Document& to, serial::Document& from) {
    to.Clear();
    to.version = from.version;
    to.objects = std::move(from.objects);
    to.root = from.root;
    from.objects.clear();
    from.root = nullptr;
}

int32_t ParseJson(const char* text, size_t length, Json::Value& out) {
    // The strict language of JsonCpp's reader (no comments, no trailing commas, no byte-order mark,
    // an object or array at the top, later duplicates win, anything after the top value ignored)
    // with its nesting limit.
    if (!GlobalLocaleReadsJsonNumbers("JSON error:\nParseJson"))
        return kNimboInvalidDocument;
    Json::CharReaderBuilder builder;
    builder["collectComments"] = false;
    builder["allowComments"] = false;
    builder["strictRoot"] = true;
    builder["allowDroppedNullPlaceholders"] = false;
    builder["allowNumericKeys"] = false;
    builder["allowSingleQuotes"] = false;
    builder["failIfExtra"] = false;
    builder["rejectDupKeys"] = false;
    builder["allowSpecialFloats"] = false;
    builder["allowTrailingCommas"] = false;
    builder["skipBom"] = false;
    builder["stackLimit"] = 1000;
    const std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
    std::string errors;
    bool ok = false;
    try {
        ok = reader->parse(text, text + length, &out, &errors);
    } catch (const std::exception& e) {
        // Thrown when the nesting limit is passed.
        errors = e.what();
    }
    if (!ok) {
        LogFormat(LOG_ERROR, "JSON error:\n%s", errors);
        return kNimboInvalidDocument;
    }
    return kNimboSuccess;
}

// ---- Envelope ----

int32_t ReadBodyAndAssetsJsons(const char* text, size_t length, DocumentJsons& out) {
    Json::Value root;
    if (ParseJson(text, length, root) != kNimboSuccess)
        return kNimboInvalidDocument;
    if (!root.isObject()) {
        LogFormat(LOG_ERROR, "ReadBodyAndAssetsJsons: invalid root object");
        return kNimboInvalidDocument;
    }
    static const SchemaField kVersion[] = {{"version", Json::intValue}, {nullptr, Json::nullValue}};
    if (!MatchObjectSchema(root, kVersion)) {
        LogFormat(LOG_ERROR, "ReadBodyAndAssetsJsons: failed to read document version");
        return kNimboInvalidDocument;
    }
    // As JsonCpp converts: a real is cut toward zero, true is 1, false and null are 0.
    const int32_t version = root["version"].asInt();
    if (version != 1 && version != 2) {
        LogFormat(LOG_ERROR, "ReadBodyAndAssetsJsons: unsupported document version: %s", version);
        return kNimboUnsupportedVersion;
    }
    static const SchemaField kVersion1[] = {
        {"body", Json::objectValue}, {"assets", Json::arrayValue}, {nullptr, Json::nullValue}};
    static const SchemaField kVersion2[] = {
        {"body", Json::objectValue}, {"assets", Json::objectValue}, {nullptr, Json::nullValue}};
    if (!MatchObjectSchema(root, version == 1 ? kVersion1 : kVersion2)) {
        LogFormat(LOG_ERROR, "ReadBodyAndAssetsJsons: invalid top-level document structure");
        return kNimboInvalidDocument;
    }
    out.version = version;
    out.body = root["body"];
    out.assets = root["assets"];
    return kNimboSuccess;
}

int32_t ReadBodyAndAssetsJsons(const std::string& text, DocumentJsons& out) {
    return ReadBodyAndAssetsJsons(text.data(), text.size(), out);
}

int32_t ReadBodyAndAssetsJsonsFromFile(const Path& path, DocumentJsons& out) {
    RemoveStaleTemporaries(path);
    std::string text;
    if (!ReadWholeFile(path, text)) {
        LogFormat(LOG_ERROR, "ReadBodyAndAssetsJsonsFromFile: failed to open file: %s", path);
        return kNimboFileOpenFailed;
    }
    return ReadBodyAndAssetsJsons(text, out);
}

int32_t NimboDocument::ParseDocument(const DocumentJsons& jsons, serial::Document* document, AssetMapping* mapping) {
    if (document) {
        serial::Reader reader(jsons.body);
        serial::DocumentHeader header;
        if (reader.ReadHeader(header) != serial::ErrorCode::NoError)
            header.doctype.clear();

        storage::JDocumentHolder read;
        if (header.doctype == legacy::storage::kLegacyDocType) {
            LogFormat(LOG_INFO, "ParseDocument: legacy document format detected");
            serial::Document legacyDocument(legacy::storage::kLegacyDocType);
            const serial::ErrorCode code = legacy::storage::ParseLegacyDocument(legacyDocument, jsons.body);
            if (code != serial::ErrorCode::NoError) {
                LogFormat(LOG_ERROR, "NimboDocument::ParseLegacyBody: error deserializing model: %s",
                          serial::ErrorCodeName(code));
                return kNimboInvalidDocument;
            }
            if (!IsSupportedLegacyVersion(legacyDocument))
                LogFormat(LOG_ERROR, "ParseDocument: unsupported legacy document body version: %s",
                          legacyDocument.version);
            const int32_t from = legacyDocument.version;
            if (!UpgradeLegacyToCurrentVersion(legacyDocument)) {
                LogFormat(LOG_ERROR, "ParseDocument: could not upgrade legacy document body: v%s -> v%s (failed at v%s -> v%s)",
                          from, legacy::storage::kLegacyDocumentVersion, legacyDocument.version,
                          legacyDocument.version + 1);
                return kNimboUpgradeFailed;
            }
            if (!ConvertLegacyDocument(legacyDocument, read)) {
                LogFormat(LOG_ERROR, "ParseDocument: could not convert legacy document to the current document format");
                return kNimboUpgradeFailed;
            }
        } else {
            const serial::ErrorCode code = read.FromJson(jsons.body);
            if (code != serial::ErrorCode::NoError) {
                LogFormat(LOG_ERROR, "NimboDocument::ParseBody: error deserializing model: %s",
                          serial::ErrorCodeName(code));
                return kNimboInvalidDocument;
            }
        }
        if (!IsSupportedDocumentVersion(read)) {
            LogFormat(LOG_ERROR, "ParseDocument: unsupported document body version: %s", read.version);
            return kNimboUnsupportedVersion;
        }
        const int32_t from = read.version;
        if (!UpgradeTo<storage::JDocument>(read, storage::kJDocumentVersion)) {
            LogFormat(LOG_ERROR, "ParseDocument: could not upgrade document body: v%s -> v%s (failed at v%s -> v%s)",
                      from, storage::kJDocumentVersion, read.version, read.version + 1);
            return kNimboUpgradeFailed;
        }
        if (!AssetPathsStayInBundle("ParseDocument", read))
            return kNimboInvalidDocument;
        TakeDocumentContents(*document, read);
    }
    if (!mapping)
        return kNimboSuccess;
    return ParseAssets(jsons.assets, jsons.version, *mapping) ? kNimboSuccess : kNimboInvalidDocument;
}

bool NimboDocument::ParseAssets(const Json::Value& assets, int32_t version, AssetMapping& mapping) {
    const bool ok = version < 2 ? AssetMapping::FromLegacyJSON(assets, mapping) : AssetMapping::FromJSON(assets, mapping);
    if (!ok)
        LogFormat(LOG_ERROR, "NimboDocument::ParseAssets: failed to parse asset-mapping");
    return ok;
}

bool SerializeAssets(const AssetMapping& mapping, Json::Value& out) {
    if (mapping.ToJSON(out))
        return true;
    LogFormat(LOG_ERROR, "SerializeAssets: failed to serialize asset-mapping");
    return false;
}

int32_t SerializeBody(const DocumentWithAssets& source, DocumentJsons& out) {
    return SerializeBodyOf(source, "storage model", out);
}

int32_t WriteDocumentJsonsToFile(const DocumentJsons& jsons, const Path& path) {
    if (!WriteWholeFile(path, CompactText(EnvelopeValue(jsons)))) {
        LogFormat(LOG_ERROR, "WriteDocumentJsonsToFile: failed to write file: %s", path);
        return kNimboFileWriteFailed;
    }
    return kNimboSuccess;
}

// ---- Whole documents ----

int32_t ReadDocumentFromFile(const Path& path, DocumentWithAssets& out) {
    DocumentJsons jsons;
    const int32_t code = ReadBodyAndAssetsJsonsFromFile(path, jsons);
    return code != kNimboSuccess ? code : ReadDocumentFromJsons(jsons, out);
}

int32_t ReadDocumentFromString(const std::string& text, DocumentWithAssets& out) {
    DocumentJsons jsons;
    const int32_t code = ReadBodyAndAssetsJsons(text, jsons);
    return code != kNimboSuccess ? code : ReadDocumentFromJsons(jsons, out);
}

int32_t ReadAssetMappingFromFile(const Path& path, AssetMapping& out) {
    DocumentJsons jsons;
    const int32_t code = ReadBodyAndAssetsJsonsFromFile(path, jsons);
    if (code != kNimboSuccess)
        return code;
    AssetMapping mapping;
    if (!NimboDocument::ParseAssets(jsons.assets, jsons.version, mapping))
        return kNimboInvalidDocument;
    out = std::move(mapping);
    return kNimboSuccess;
}

int32_t UpdateAssetURLsInFile(const Path& path, const std::vector<AssetURLUpdate>& updates,
                              const std::vector<MediaAssetURLUpdate>& mediaUpdates) {
    DocumentJsons jsons;
    int32_t code = ReadBodyAndAssetsJsonsFromFile(path, jsons);
    if (code != kNimboSuccess)
        return code;
    AssetMapping mapping;
    if (!NimboDocument::ParseAssets(jsons.assets, jsons.version, mapping))
        return kNimboInvalidDocument;
    if (updates.empty() && mediaUpdates.empty())
        return kNimboSuccess;
    for (const AssetURLUpdate& update : updates) {
        if (!mapping.ContainsAssetFile(update.path)) {
            LogFormat(LOG_ERROR, "UpdateAssetURLsInFile: unknown asset file: `%s`", update.path);
            return kNimboUpgradeFailed;
        }
        mapping.SetAssetURL(update.path, update.url);
    }
    for (const MediaAssetURLUpdate& update : mediaUpdates) {
        if (!mapping.ContainsMediaAssetFile(update.path)) {
            LogFormat(LOG_ERROR, "UpdateAssetURLsInFile: unknown media asset file: `%s`", update.path);
            return kNimboUpgradeFailed;
        }
        mapping.SetMediaAssetURL(update.path, update.info.url, update.info.mediaAssetId);
    }
    Json::Value assets;
    if (!SerializeAssets(mapping, assets))
        return kNimboSerializationFailed;
    jsons.version = kEnvelopeVersion;
    jsons.assets = std::move(assets);
    return WriteDocumentJsonsToFile(jsons, path);
}

int32_t WriteDocumentToFile(const DocumentWithAssets& source, const Path& path) {
    DocumentJsons jsons;
    const int32_t code = SerializeBody(source, jsons);
    return code != kNimboSuccess ? code : WriteDocumentJsonsToFile(jsons, path);
}

int32_t WriteDocumentToString(const DocumentWithAssets& source, std::string& out) {
    return WriteEnvelopeText(source, out);
}

int32_t WriteDocumentToJson(const DocumentWithAssets& source, Json::Value& out) {
    DocumentJsons jsons;
    const int32_t code = SerializeBody(source, jsons);
    if (code != kNimboSuccess)
        return code;
    out = EnvelopeValue(jsons);
    return kNimboSuccess;
}

// ---- Template and template-property documents ----

int32_t ReadJsonDocFromFile(const Path& path, Json::Value& out) {
    std::string text;
    if (!ReadWholeFile(path, text)) {
        LogFormat(LOG_ERROR, "ReadJsonDocFromFile: failed to open file: %s", path);
        return kNimboFileOpenFailed;
    }
    return ParseJson(text.data(), text.size(), out);
}

namespace {
constexpr const char* kReadTemplate = "ReadTemplateDocumentFromJson";
constexpr const char* kWriteTemplate = "WriteTemplateDocumentToJson";
constexpr const char* kReadProps = "ReadTemplatePropsDocumentFromJson";
constexpr const char* kWriteProps = "WriteTemplatePropsDocumentToJson";
using TemplateHolder = storage::JTemplateDocumentHolder;
using PropsHolder = storage::JTemplateDumpDocumentHolder;
}  // namespace

int32_t ReadTemplateDocumentFromJson(const Json::Value& json, TemplateHolder& out, bool upgrade) {
    return ReadTemplateKind<TemplateHolder, storage::JTemplateDocument>(kReadTemplate, json, out, upgrade);
}
int32_t ReadTemplateDocumentFromString(const std::string& text, TemplateHolder& out, bool upgrade) {
    return ReadTemplateKindFromString<TemplateHolder, storage::JTemplateDocument>(kReadTemplate, text, out, upgrade);
}
int32_t ReadTemplateDocumentFromFile(const Path& path, TemplateHolder& out, bool upgrade) {
    return ReadTemplateKindFromFile<TemplateHolder, storage::JTemplateDocument>(kReadTemplate, path, out, upgrade);
}
int32_t WriteTemplateDocumentToJson(const TemplateHolder& document, Json::Value& out) {
    return WriteTemplateKind(kWriteTemplate, document, out);
}
int32_t WriteTemplateDocumentToString(const TemplateHolder& document, std::string& out, bool compact) {
    return WriteTemplateKindToString(kWriteTemplate, document, out, compact);
}
int32_t WriteTemplateDocumentToFile(const TemplateHolder& document, const Path& path, bool compact) {
    return WriteTemplateKindToFile(kWriteTemplate, "WriteTemplateDocumentToFile", document, path, compact);
}

int32_t ReadTemplatePropsDocumentFromJson(const Json::Value& json, PropsHolder& out, bool upgrade) {
    return ReadTemplateKind<PropsHolder, storage::JTemplateDumpDocument>(kReadProps, json, out, upgrade);
}
int32_t ReadTemplatePropsDocumentFromString(const std::string& text, PropsHolder& out, bool upgrade) {
    return ReadTemplateKindFromString<PropsHolder, storage::JTemplateDumpDocument>(kReadProps, text, out, upgrade);
}
int32_t ReadTemplatePropsDocumentFromFile(const Path& path, PropsHolder& out, bool upgrade) {
    return ReadTemplateKindFromFile<PropsHolder, storage::JTemplateDumpDocument>(kReadProps, path, out, upgrade);
}
int32_t WriteTemplatePropsDocumentToJson(const PropsHolder& document, Json::Value& out) {
    return WriteTemplateKind(kWriteProps, document, out);
}
int32_t WriteTemplatePropsDocumentToString(const PropsHolder& document, std::string& out, bool compact) {
    return WriteTemplateKindToString(kWriteProps, document, out, compact);
}
int32_t WriteTemplatePropsDocumentToFile(const PropsHolder& document, const Path& path, bool compact) {
    return WriteTemplateKindToFile(kWriteProps, "WriteTemplatePropsDocumentToFile", document, path, compact);
}

// ---- Name-tag theme text ----

int32_t ParseNameTagThemeDocument(const std::string& text, NameTagThemeWithAssets& out) {
    DocumentJsons jsons;
    int32_t code = ReadBodyAndAssetsJsons(text, jsons);
    if (code != kNimboSuccess)
        return code;
    const serial::ErrorCode read = out.document.FromJson(jsons.body);
    if (read != serial::ErrorCode::NoError) {
        LogFormat(LOG_ERROR, "NameTagThemeDocument::ParseBody: error deserializing model: %s",
                  serial::ErrorCodeName(read));
        return kNimboInvalidDocument;
    }
    if (!IsSupportedDocumentVersion(out.document)) {
        LogFormat(LOG_ERROR, "ParseNameTagThemeDocument: unsupported document body version: %s", out.document.version);
        return kNimboUnsupportedVersion;
    }
    const int32_t from = out.document.version;
    if (!UpgradeTo<storage::NameTagThemeDocument>(out.document, storage::kNameTagThemeDocumentVersion)) {
        LogFormat(LOG_ERROR,
                  "ParseNameTagThemeDocument: could not upgrade document body: v%s -> v%s (failed at v%s -> v%s)", from,
                  storage::kNameTagThemeDocumentVersion, out.document.version, out.document.version + 1);
        return kNimboUpgradeFailed;
    }
    if (!AssetPathsStayInBundle("ParseNameTagThemeDocument", out.document))
        return kNimboInvalidDocument;
    if (!NimboDocument::ParseAssets(jsons.assets, jsons.version, out.assetMapping))
        return kNimboInvalidDocument;
    return kNimboSuccess;
}

int32_t SerializeBody(const NameTagThemeWithAssets& source, DocumentJsons& out) {
    return SerializeBodyOf(source, "name tag theme storage model", out);
}

int32_t WriteDocumentToString(const NameTagThemeWithAssets& source, std::string& out) {
    return WriteEnvelopeText(source, out);
}

}  // namespace lorimo::nimbo::internal
