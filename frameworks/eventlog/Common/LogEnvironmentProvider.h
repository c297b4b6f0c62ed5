#pragma once
// The root of every object that supplies the environment values of events; product lines refine
// it with the values they read (LorimoNimboMacLogEnvironmentProvider).

namespace lorimo::eventlog {

class LogEnvironmentProvider {
public:
    virtual ~LogEnvironmentProvider() = default;
};

}  // namespace lorimo::eventlog
