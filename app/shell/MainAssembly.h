#pragma once

// Registers the parts of the main module: the main router (which builds its module when made),
// the main menu, the main presenter, the main menu's event controller and the main interactor,
// all unnamed and graph-scoped.

#include "app/shell/di/Assembler.h"

namespace lorimo::shell {

class MainAssembly final : public Assembly {
public:
    void assemble(Container& container) override;
};

}  // namespace lorimo::shell
