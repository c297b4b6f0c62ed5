#pragma once

// Registers the clients of the maker's document services, each one instance per container: the
// main service's host (from the networking framework's service base URL), the presentation-content
// client, the own-format document client, the document storage client (which speaks LDOM version
// "2.1") and the XML download that chains a read token and the storage download. They use the
// shared network session and the token client registered elsewhere.

#include "app/shell/di/Assembler.h"

namespace lorimo::shell {

class ServicesAssembly final : public Assembly {
public:
    static constexpr const char* kSupportedLDOMVersion = "2.1";
    void assemble(Container& container) override;
};

}  // namespace lorimo::shell
