#pragma once

// Assemblies group the registrations of one feature area; the assembler applies them, in list
// order, to one container, and afterwards gives each its after-load step. The process's one
// container lives in AppDependencies, reached through sharedDependencies().

#include <memory>
#include <vector>

#include "app/shell/di/Container.h"

namespace lorimo::shell {

class Assembly {
public:
    virtual ~Assembly() = default;
    virtual void assemble(Container& container) = 0;
    // After every assembly of the list has registered.
    virtual void loaded(Container& /*resolver*/) {}
};

class Assembler {
public:
    explicit Assembler(std::vector<std::unique_ptr<Assembly>> assemblies);
    // Applies one more assembly after the list (its after-load step runs at once).
    void apply(std::unique_ptr<Assembly> assembly);
    Container& resolver() { return *container_; }

private:
    std::unique_ptr<Container> container_;
    std::vector<std::unique_ptr<Assembly>> assemblies_;
};

// The one dependency container of the process.
class AppDependencies {
public:
    explicit AppDependencies(std::vector<std::unique_ptr<Assembly>> assemblies) : assembler_(std::move(assemblies)) {}
    Assembler& assembler() { return assembler_; }

private:
    Assembler assembler_;
};

// Replaces the process-wide container (the application delegate sets it once, before anything is
// resolved; tests set their own).
void setSharedDependencies(std::shared_ptr<AppDependencies> dependencies);
// The process-wide container; the process stops when none is set (a start-up order fault).
AppDependencies& sharedDependencies();
bool hasSharedDependencies();

}  // namespace lorimo::shell
