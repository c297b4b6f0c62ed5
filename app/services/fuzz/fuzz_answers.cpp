// What the document services read from outside: any bytes as a presentation-content answer, a
// created presentation and a document storage answer. Nothing may crash, leak or run away.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "app/services/DocumentStorageService.h"
#include "app/services/JSONCoding.h"
#include "app/services/PresentationContentRecords.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::vector<uint8_t> bytes(data, data + size);
    Json::Value json;
    if (lorimo::services::ParseJSONBody(bytes, json)) {
        (void)lorimo::services::DecodeRecord<lorimo::services::PresentationContent>(json);
        (void)lorimo::services::DecodeRecord<lorimo::services::CreateFromContentResponse>(json);
        Json::Value out;
        (void)lorimo::services::EncodeJSONArray(lorimo::services::DecodeJSONArray(json), out, nullptr);
    }
    // The storage answer, inflated within a small limit so a bomb ends early.
    (void)lorimo::services::LorimoDocumentResponse::init(bytes, 1 << 20);
    return 0;
}
