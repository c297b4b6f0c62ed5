#pragma once
// Document files and document texts: the envelope {"version", "body", "assets"} around a stored
// document and its asset mapping, read into the newest model (upgrading older bodies and
// converting legacy ones) and written back as envelope version 2; the template and
// template-property document files; and the name-tag theme text. Every function returns a
// NimboError code (0 on success) or a bool, logs each failure once and never throws.

#include <json/value.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/storage/files/AssetMapping.h"
#include "engine/storage/files/NameTagTheme.h"
#include "engine/storage/model/NimboError.h"
#include "engine/storage/files/TemplateDocuments.h"
#include "engine/storage/model/JDocument.h"
#include "foundation/Path.h"
#include "foundation/Serial.h"

namespace lorimo::nimbo::internal {

inline constexpr int32_t kEnvelopeVersion = 2;

// The envelope in memory; version -1 and null values while nothing was read.
struct DocumentJsons {
    int32_t version = -1;
    Json::Value body;
    Json::Value assets;
};

// A stored document with the URLs of its asset files: the unit that is read and written.
template <class Holder>
struct DocumentWithAssetsOf {
    Holder document;
    AssetMapping assetMapping;
};
using DocumentWithAssets = DocumentWithAssetsOf<storage::JDocumentHolder>;
using NameTagThemeWithAssets = DocumentWithAssetsOf<storage::NameTagThemeDocumentHolder>;

// Moves version, root and objects from one holder into another, replacing what it held.
void TakeDocumentContents(serial::Document& to, serial::Document& from);

// Parses JSON text in strict mode (no comments, no trailing commas, no byte-order mark, an object or
// array at the top; nesting bounded), numbers read alike under every C locale; the process-wide C++
// locale is left alone (see GlobalLocaleReadsJsonNumbers). 14 with "JSON error:\n<messages>" when it
// does not parse.
int32_t ParseJson(const char* text, size_t length, Json::Value& out);

// ---- Envelope ----

int32_t ReadBodyAndAssetsJsons(const char* text, size_t length, DocumentJsons& out);
int32_t ReadBodyAndAssetsJsons(const std::string& text, DocumentJsons& out);
// Opening a file, and every save below, first removes what killed saves of that file left beside it:
// "<name>.tmp-" and 16 hex digits, last written more than ten minutes ago.
int32_t ReadBodyAndAssetsJsonsFromFile(const Path& path, DocumentJsons& out);

struct NimboDocument {
    // Turns an envelope into a newest-version "JDocument" and its mapping; either output may be
    // null to skip that half. Codes 0, 14, 15, 22.
    static int32_t ParseDocument(const DocumentJsons& jsons, serial::Document* document, AssetMapping* mapping);
    // Envelope version below 2: the array form; otherwise the assets section.
    static bool ParseAssets(const Json::Value& assets, int32_t version, AssetMapping& mapping);
};

// Fills all three members of the envelope (version 2). Codes 0 and 9.
int32_t SerializeBody(const DocumentWithAssets& source, DocumentJsons& out);
bool SerializeAssets(const AssetMapping& mapping, Json::Value& out);
// Writes the envelope as compact text into a temporary file renamed over the old one. 0 or 24.
int32_t WriteDocumentJsonsToFile(const DocumentJsons& jsons, const Path& path);

// ---- Whole documents (the output is untouched on failure) ----

int32_t ReadDocumentFromFile(const Path& path, DocumentWithAssets& out);
int32_t ReadDocumentFromString(const std::string& text, DocumentWithAssets& out);
int32_t ReadAssetMappingFromFile(const Path& path, AssetMapping& out);

struct AssetURLUpdate {
    std::string path;
    std::string url;
};
struct MediaAssetURLUpdate {
    std::string path;
    MediaAssetInfo info;  // only the URL and the media asset id are applied
};
// Sets URLs in a document file's asset mapping; 22 without writing when a path is unknown, 0
// without touching the file when both lists are empty.
int32_t UpdateAssetURLsInFile(const Path& path, const std::vector<AssetURLUpdate>& updates,
                              const std::vector<MediaAssetURLUpdate>& mediaUpdates);

int32_t WriteDocumentToFile(const DocumentWithAssets& source, const Path& path);
int32_t WriteDocumentToString(const DocumentWithAssets& source, std::string& out);
int32_t WriteDocumentToJson(const DocumentWithAssets& source, Json::Value& out);

// ---- Template and template-property documents ----

int32_t ReadJsonDocFromFile(const Path& path, Json::Value& out);

// Codes 0, 14 (unreadable), 22 (upgrade failed); with `upgrade` the document ends at version 9.
int32_t ReadTemplateDocumentFromJson(const Json::Value& json, storage::JTemplateDocumentHolder& out, bool upgrade);
int32_t ReadTemplateDocumentFromString(const std::string& text, storage::JTemplateDocumentHolder& out, bool upgrade);
int32_t ReadTemplateDocumentFromFile(const Path& path, storage::JTemplateDocumentHolder& out, bool upgrade);
int32_t WriteTemplateDocumentToJson(const storage::JTemplateDocumentHolder& document, Json::Value& out);
// Compact text, or indented with one member per line.
int32_t WriteTemplateDocumentToString(const storage::JTemplateDocumentHolder& document, std::string& out,
                                      bool compact);
int32_t WriteTemplateDocumentToFile(const storage::JTemplateDocumentHolder& document, const Path& path,
                                    bool compact);

int32_t ReadTemplatePropsDocumentFromJson(const Json::Value& json, storage::JTemplateDumpDocumentHolder& out,
                                          bool upgrade);
int32_t ReadTemplatePropsDocumentFromString(const std::string& text, storage::JTemplateDumpDocumentHolder& out,
                                            bool upgrade);
int32_t ReadTemplatePropsDocumentFromFile(const Path& path, storage::JTemplateDumpDocumentHolder& out,
                                          bool upgrade);
int32_t WriteTemplatePropsDocumentToJson(const storage::JTemplateDumpDocumentHolder& document, Json::Value& out);
int32_t WriteTemplatePropsDocumentToString(const storage::JTemplateDumpDocumentHolder& document, std::string& out,
                                           bool compact);
int32_t WriteTemplatePropsDocumentToFile(const storage::JTemplateDumpDocumentHolder& document, const Path& path,
                                         bool compact);

// ---- Name-tag theme text ----

// Reads theme text into `out` (body of version 9 and its mapping). Codes 0, 14, 15, 22; on failure
// the output's content is unspecified.
int32_t ParseNameTagThemeDocument(const std::string& text, NameTagThemeWithAssets& out);
// Codes 0 and 9; the string is replaced only on success.
int32_t SerializeBody(const NameTagThemeWithAssets& source, DocumentJsons& out);
int32_t WriteDocumentToString(const NameTagThemeWithAssets& source, std::string& out);

}  // namespace lorimo::nimbo::internal
