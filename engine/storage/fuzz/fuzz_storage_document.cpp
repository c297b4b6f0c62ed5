// Serial JSON documents as the editor stores them: any text either reads into a document or fails
// with one error code, and a document that read writes back.

#include <json/value.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/storage/model/JDocument.h"
#include "foundation/Config.h"
#include "foundation/Log.h"

using namespace lorimo;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool quiet = [] {
        SetLogEnabled(false);
        return true;
    }();
    (void)quiet;
    const char* begin = reinterpret_cast<const char*>(data);
    Json::Value body;
    if (!ParseJsonText(begin, begin + size, body)) return 0;
    nimbo::internal::storage::JDocumentHolder document;
    if (document.FromJson(body) != serial::ErrorCode::NoError) return 0;
    Json::Value written;
    document.ToJson(written);
    return 0;
}
