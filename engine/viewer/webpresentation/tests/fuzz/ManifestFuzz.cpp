// libFuzzer target over reading a bundle manifest (make fuzz): any JSON text either fails with an
// error code or reads into a manifest that upgrades and writes back, without a crash, a hang, a
// leak or undefined behaviour.

#include <cstddef>
#include <cstdint>
#include <exception>
#include <memory>
#include <string>

#include <json/reader.h>

#include "engine/viewer/webpresentation/BundleManifest.h"
#include "foundation/Log.h"

using namespace lorimo;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool quiet = [] {
        SetLogEnabled(false);
        return true;
    }();
    (void)quiet;
    Json::CharReaderBuilder builder;
    builder["stackLimit"] = 64;
    const std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
    Json::Value json;
    std::string errors;
    const char* text = reinterpret_cast<const char*>(data);
    // JsonCpp throws past its nesting limit; parsing is the bundle load's job, not the manifest's.
    try {
        if (!reader->parse(text, text + size, &json, &errors)) return 0;
    } catch (const std::exception&) {
        return 0;
    }
    nimbo::lo::LorimoManifestDocumentHolder document;
    if (document.FromJson(json) != serial::ErrorCode::NoError) return 0;
    if (!nimbo::lo::UpgradeLorimoManifestTo(document, nimbo::lo::kLorimoManifestVersion)) return 0;
    Json::Value written;
    (void)document.ToJson(written);
    return 0;
}
