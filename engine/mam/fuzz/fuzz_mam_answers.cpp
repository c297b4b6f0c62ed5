// The readers of outside text in the media asset manager: the service's answer (as the client
// turns it into results) and the stored "Mam" and "MamRequests" documents (registry rows may come
// from a bundle made elsewhere).

#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/mam/MamStorage.h"
#include "engine/mam/MasClient.h"
#include "foundation/Config.h"
#include "foundation/Log.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool quiet = (lorimo::SetLogEnabled(false), true);
    (void)quiet;
    const std::string text(reinterpret_cast<const char*>(data), size);

    Json::Value json;
    const bool parsed = lorimo::ParseJsonText(text.data(), text.data() + text.size(), json);
    const std::vector<std::string> ids = {"a", "b", "a"};
    std::vector<lorimo::mam::AssetInfoRequestResult> results =
        lorimo::mam::MasClient::BuildResults(200, json, parsed, ids);
    if (results.size() != ids.size())
        __builtin_trap();

    std::unique_ptr<lorimo::mam::AssetInfo> info;
    if (lorimo::mam::DeserializeFromString(text, info)) {
        std::string again;
        lorimo::mam::SerializeToString(*info, again);
    }
    std::vector<lorimo::mam::AssetInfoRequestResult> list;
    if (lorimo::mam::DeserializeFromString(text, list)) {
        std::string again;
        lorimo::mam::SerializeToString(list, again);
    }
    return 0;
}
