#pragma once
// Reading documents of the older JSON document model. The types are in LegacyTypes.h.

#include <json/value.h>

#include "engine/storage/legacy/LegacyTypes.h"
#include "foundation/Serial.h"

namespace lorimo::legacy::storage {

// The doctype of a legacy document and the newest version that is read.
inline constexpr const char* kLegacyDocType = "LorimoNimboDocument";
inline constexpr int32_t kLegacyDocumentVersion = 15;

// Reads a legacy document into `document` (a holder created for kLegacyDocType). On success the
// holder owns every object read, its root is the legacy Document and its version is the file's.
// On failure the one status is logged with its detail, returned, and the holder is left as it was.
serial::ErrorCode ParseLegacyDocument(serial::Document& document, const Json::Value& json);

// Registers every legacy type reachable from the Document for the schema's version; false when
// a registration fails.
bool RegisterLegacySchema(serial::Schema& schema);

// The root of a holder filled by ParseLegacyDocument, or null.
Document* GetLegacyRoot(const serial::Document& document);

}  // namespace lorimo::legacy::storage
