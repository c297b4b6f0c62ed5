#include "engine/storage/legacy/LegacyDocument.h"

#include <utility>

namespace lorimo::legacy::storage {

namespace {
// The document kind: doctype, versions up to the newest (no lower bound) and the root type.
struct LegacyDocumentKind : serial::DocumentOf<Document> {
    LegacyDocumentKind() : DocumentOf(kLegacyDocType, kLegacyDocumentVersion) {}
};
}  // namespace

serial::ErrorCode ParseLegacyDocument(serial::Document& document, const Json::Value& json) {
    LegacyDocumentKind read;
    const serial::ErrorCode code = read.FromJson(json);
    if (code != serial::ErrorCode::NoError)
        return code;
    document.Clear();
    document.version = read.version;
    document.objects = std::move(read.objects);
    document.root = read.root;
    read.objects.clear();
    read.root = nullptr;
    return code;
}

bool RegisterLegacySchema(serial::Schema& schema) {
    return serial::BuildSchema<Document>(schema);
}

Document* GetLegacyRoot(const serial::Document& document) {
    if (!document.root || document.root->GetType() != serial::TagOf<Document>())
        return nullptr;
    return static_cast<Document*>(document.root);
}

}  // namespace lorimo::legacy::storage
