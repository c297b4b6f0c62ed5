#pragma once
// Conversion of a legacy document ("LorimoNimboDocument", upgraded to its last version) into a
// version-1 "JDocument": its slides, brand kit and template name. The scene of positioned objects
// has no place in the current model and is dropped; every asset keeps its file path, so the
// document's asset mapping applies unchanged.

#include <unordered_map>

#include "engine/storage/legacy/LegacyTypes.h"
#include "engine/storage/model/JDocument.h"
#include "foundation/Serial.h"

namespace lorimo::nimbo::internal {

struct LegacyConversionContext {
    const serial::Document* legacyDocument = nullptr;
    serial::Document* document = nullptr;  // receives the root and every asset made
    bool error = false;                    // set by every failure, never cleared
    // One storage asset per legacy asset, whatever refers to it.
    std::unordered_map<const legacy::storage::AssetBase*, storage::AssetBase*> converted;
};

// Fills `result` (created for "JDocument") with the converted document at version 1, replacing
// what it held. False, with `result` unchanged, when anything failed (each failure logs one line).
bool ConvertLegacyDocument(const serial::Document& legacyDocument, serial::Document& result);

// Fills the context's root JDocument from the generation info; sets the context's error on failure.
void ConvertLegacyStorageModel(LegacyConversionContext& context, const legacy::storage::GenerationInfo& info);

}  // namespace lorimo::nimbo::internal
