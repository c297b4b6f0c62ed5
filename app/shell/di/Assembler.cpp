#include "app/shell/di/Assembler.h"

#include <cstdio>
#include <cstdlib>

namespace lorimo::shell {
namespace {

std::shared_ptr<AppDependencies>& shared() {
    static std::shared_ptr<AppDependencies> dependencies;
    return dependencies;
}

}  // namespace

Assembler::Assembler(std::vector<std::unique_ptr<Assembly>> assemblies)
    : container_(std::make_unique<Container>()), assemblies_(std::move(assemblies)) {
    for (auto& assembly : assemblies_) assembly->assemble(*container_);
    for (auto& assembly : assemblies_) assembly->loaded(*container_);
}

void Assembler::apply(std::unique_ptr<Assembly> assembly) {
    assembly->assemble(*container_);
    assembly->loaded(*container_);
    assemblies_.push_back(std::move(assembly));
}

void setSharedDependencies(std::shared_ptr<AppDependencies> dependencies) { shared() = std::move(dependencies); }

AppDependencies& sharedDependencies() {
    if (!shared()) {
        std::fprintf(stderr, "Dependency container: resolved before the application delegate built it\n");
        std::abort();
    }
    return *shared();
}

bool hasSharedDependencies() { return shared() != nullptr; }

}  // namespace lorimo::shell
