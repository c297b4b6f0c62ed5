// Feeds arbitrary bytes, parsed as JSON, to the legacy document reader. A document that reads must
// also write back: that walks every reference the reader resolved.
#include <json/value.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "engine/storage/legacy/LegacyDocument.h"
#include "foundation/Config.h"
#include "foundation/Log.h"

using namespace lorimo;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    SetLogEnabled(false);
    // The project's JSON text parser: bounded nesting, no exceptions.
    Json::Value json;
    const char* text = reinterpret_cast<const char*>(data);
    if (!ParseJsonText(text, text + size, json))
        return 0;
    serial::Document document(legacy::storage::kLegacyDocType);
    if (legacy::storage::ParseLegacyDocument(document, json) != serial::ErrorCode::NoError)
        return 0;
    serial::Schema schema(document.version);
    if (!legacy::storage::RegisterLegacySchema(schema))
        __builtin_trap();
    serial::Writer writer(schema);
    Json::Value out;
    if (writer.WriteDocument({legacy::storage::kLegacyDocType, document.version}, document.root, out) !=
        serial::ErrorCode::NoError)
        __builtin_trap();
    return 0;
}
