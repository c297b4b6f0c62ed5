#pragma once
// Step-wise upgrades of documents read at an older version. Readers accept every version up to
// the newest and leave the fields an old document lacks at their defaults; each step moves the old
// values into the new fields and sets the version one higher. Upgrades run on the objects in
// memory, never on JSON text.

#include <cstdint>

#include "foundation/Serial.h"

namespace lorimo::nimbo::internal {

namespace storage {
class JDocument;
class JTemplateDocument;
class JTemplateDumpDocument;
class NameTagThemeDocument;
}  // namespace storage

// Upgrades a document of doctype T ("JDocument", "JTemplateDocument", "JTemplateDumpDocument" or
// "NameTagThemeDocument") to `target`. False, silently, when the version is outside what T accepts
// or above the target; false with one ERROR line when a step is missing or fails, the document
// then staying at the last version reached.
template <class T>
bool UpgradeTo(serial::Document& document, int32_t target);

extern template bool UpgradeTo<storage::JDocument>(serial::Document&, int32_t);
extern template bool UpgradeTo<storage::JTemplateDocument>(serial::Document&, int32_t);
extern template bool UpgradeTo<storage::JTemplateDumpDocument>(serial::Document&, int32_t);
extern template bool UpgradeTo<storage::NameTagThemeDocument>(serial::Document&, int32_t);

inline constexpr int32_t kCurrentStorageVersion = 9;

// Whether the document's version is one its doctype upgrades from: 1 to 9, exactly 9 for a
// "NameTagThemeDocument".
bool IsSupportedDocumentVersion(const serial::Document& document);

// UpgradeTo<T> with the newest version, T chosen by the document's doctype; false for a doctype
// without upgrades.
bool UpgradeToCurrentVersion(serial::Document& document);

// Legacy documents ("LorimoNimboDocument") upgrade from version 5 to the last legacy version, 15.
inline constexpr int32_t kFirstUpgradableLegacyVersion = 5;
bool StorageModelUpgrade(serial::Document& legacyDocument, int32_t target);
bool IsSupportedLegacyVersion(const serial::Document& legacyDocument);
bool UpgradeLegacyToCurrentVersion(serial::Document& legacyDocument);

}  // namespace lorimo::nimbo::internal
