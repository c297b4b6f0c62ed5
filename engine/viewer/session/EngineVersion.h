#pragma once
// The engine's version record, logged once at start-up.

#include <string>

namespace lorimo {

struct EngineVersionInfo {
    std::string version;  // "10.12.1"
    // "core-" + 10 hex digits + ";ldom-" + 8 + ";nimbo-" + 10: the builds of the engine core, the
    // document-model library and the application layer.
    std::string build;
};

// The one record, made on first use.
const EngineVersionInfo& GetEngineVersionString();

}  // namespace lorimo
