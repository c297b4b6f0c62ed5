#pragma once

// The ordered list of assemblies the application's container is built from.

#include <memory>
#include <vector>

#include "app/shell/di/Assembler.h"

namespace lorimo::shell {

// The rows of the list in order (the assemblies that exist so far), after the stand-ins of the
// services whose own assemblies have not joined the list yet.
std::vector<std::unique_ptr<Assembly>> appAssemblyList();

// One row of the list: its number, its assembly's name, and how to make it (none until it exists).
struct AssemblyRow {
    int number;
    const char* name;
    std::unique_ptr<Assembly> (*make)();
};
const std::vector<AssemblyRow>& appAssemblyRows();

// Stand-ins for services whose modules have not landed yet, so that the application starts: see
// InterimServices.cpp for what each one does and which module replaces it.
std::unique_ptr<Assembly> makeInterimServicesAssembly();

}  // namespace lorimo::shell
