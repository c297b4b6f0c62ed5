// Feeds arbitrary bytes to every reader of document files and texts: the document text (with
// upgrades and legacy conversion), the name-tag theme text, the template and template-property
// documents, and both forms of the asset mapping. Whatever reads must write back.
#include <json/value.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/storage/files/DocumentFiles.h"
#include "foundation/Config.h"
#include "foundation/Log.h"

using namespace lorimo;
using namespace lorimo::nimbo::internal;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    SetLogEnabled(false);
    const std::string text(reinterpret_cast<const char*>(data), size);

    DocumentWithAssets document;
    if (ReadDocumentFromString(text, document) == kNimboSuccess) {
        std::string written;
        if (WriteDocumentToString(document, written) != kNimboSuccess)
            __builtin_trap();
    }

    NameTagThemeWithAssets theme;
    if (ParseNameTagThemeDocument(text, theme) == kNimboSuccess) {
        std::string written;
        if (WriteDocumentToString(theme, written) != kNimboSuccess)
            __builtin_trap();
    }

    storage::JTemplateDocumentHolder templ;
    if (ReadTemplateDocumentFromString(text, templ, true) == kNimboSuccess) {
        Json::Value written;
        if (WriteTemplateDocumentToJson(templ, written) != kNimboSuccess)
            __builtin_trap();
    }
    storage::JTemplateDumpDocumentHolder props;
    if (ReadTemplatePropsDocumentFromString(text, props, true) == kNimboSuccess) {
        Json::Value written;
        if (WriteTemplatePropsDocumentToJson(props, written) != kNimboSuccess)
            __builtin_trap();
    }

    // The mapping readers take the parsed value, as the envelope hands it over.
    Json::Value json;
    if (!ParseJsonText(text.data(), text.data() + text.size(), json))
        return 0;
    AssetMapping legacy;
    AssetMapping::FromLegacyJSON(json, legacy);
    AssetMapping section;
    if (AssetMapping::FromJSON(json, section)) {
        Json::Value written;
        if (!section.ToJSON(written))
            __builtin_trap();
    }
    return 0;
}
