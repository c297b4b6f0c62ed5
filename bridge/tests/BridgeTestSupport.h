#pragma once
// Shared pieces of the bridge tests: an engine scheduler that the test thread runs as the main
// thread.

#include <memory>

#include "engine/runtime/EngineScheduler.h"

namespace lorimo::bridge::test {

// Installs an engine scheduler for the test's life; Run delivers what was posted to the main
// thread, on the calling (test) thread.
class MainThread {
public:
    MainThread() { SetEngineScheduler(&scheduler_); }
    ~MainThread() {
        scheduler_.RunPendingOperations();
        SetEngineScheduler(nullptr);
    }
    int Run() { return scheduler_.RunPendingOperations(); }

private:
    EngineScheduler scheduler_;
};

}  // namespace lorimo::bridge::test
