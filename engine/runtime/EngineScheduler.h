#pragma once
// Runs operations on the main thread: posted now, at a time or after a delay, at priority 0, 1
// or 2. It runs them in animation frames for the time left of the frame, and on run-loop
// time-outs when no frame is pending. All times are milliseconds of the scheduler's clock,
// which is the monotonic clock unless a test injects another.

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <vector>

#include "engine/runtime/Operation.h"
#include "engine/runtime/RunLoop.h"
#include "foundation/IntrusiveList.h"
#include "foundation/Spinlock.h"

namespace lorimo {

class IEngineScheduler {
public:
    virtual ~IEngineScheduler() = default;

    // Any thread.
    virtual OperationHandle PostOperation(std::unique_ptr<Operation> operation, OperationPriority priority) = 0;
    // Main thread. `dueMs` is on the scheduler's clock (GetMonotonicTimeMs).
    virtual OperationHandle PostOperationAt(std::unique_ptr<Operation> operation, OperationPriority priority,
                                            double dueMs) = 0;
    virtual OperationHandle PostDelayedOperation(std::unique_ptr<Operation> operation, OperationPriority priority,
                                                 double delayMs) = 0;
    virtual bool IsIdle() = 0;
    // Main thread: whether the operation (identified by address and posting serial) still waits;
    // with `cancel`, also cancels it.
    virtual bool FindPendingOperation(const Operation* operation, uint64_t serial, bool cancel) = 0;
    // The scheduler's clock in milliseconds.
    virtual double Now() const = 0;
};

class EngineScheduler final : public IEngineScheduler, public RunLoopDelegate {
public:
    using Clock = double (*)();
    static constexpr double kInfinity = std::numeric_limits<double>::infinity();

    explicit EngineScheduler(const std::array<double, kOperationPriorityCount>& minRunIntervals = {0, 1000, 2000},
                             Clock clock = nullptr);
    ~EngineScheduler() override;
    EngineScheduler(const EngineScheduler&) = delete;
    EngineScheduler& operator=(const EngineScheduler&) = delete;

    OperationHandle PostOperation(std::unique_ptr<Operation> operation, OperationPriority priority) override;
    OperationHandle PostOperationAt(std::unique_ptr<Operation> operation, OperationPriority priority,
                                    double dueMs) override;
    OperationHandle PostDelayedOperation(std::unique_ptr<Operation> operation, OperationPriority priority,
                                         double delayMs) override;
    bool IsIdle() override;
    bool FindPendingOperation(const Operation* operation, uint64_t serial, bool cancel) override;
    double Now() const override { return clock_(); }

    void OnTimeout() override;
    void OnAnimationFrame() override;

    struct RunResult {
        int count = 0;
        double nextDelayMs = kInfinity;  // 0: work is still queued; infinity: nothing is waiting
    };
    // Runs due operations for about `budgetMs` (at least one when any is queued) and asks the run
    // loop to call back when the next one is due.
    RunResult RunOperations(double budgetMs);
    // Makes every delayed operation due and runs until nothing is queued; returns how many ran.
    int RunPendingOperations();

    void RequestAnimationFrame(std::function<void()> callback);
    void CancelAnimationFrame();
    bool HasAnimationFrameRequest() const { return static_cast<bool>(animationFrame_); }
    void SetRunLoop(platform::IRunLoop* runLoop);
    platform::IRunLoop* GetRunLoop() const { return runLoop_.load(); }
    // Drops the frame request, cancels the run loop's requests and deletes every pending operation.
    void Reset();
    void ResetLastRunTimes();

    // The wake-up time asked of the run loop (infinity when none); for tests.
    double GetWakeUpTime();

private:
    struct Queue {
        explicit Queue(double interval) : list(LORIMO_HOOK_OFFSET(Operation, queueHook)), minRunInterval(interval) {}
        SpinlockedList<Operation> list;
        double lastRunTime = 0;
        double minRunInterval;
    };
    struct DelayedEntry {
        std::unique_ptr<Operation> operation;
        OperationPriority priority;
        double dueTime;
    };

    static OperationPriority CheckPriority(OperationPriority priority);
    void RequestWakeUp(double delayMs);
    Queue* SelectQueue(double now);
    bool RunNextOperation();
    RunResult RunForBudget(double budgetMs);
    OperationHandle Stamp(Operation* operation);

    Clock clock_;
    std::atomic<platform::IRunLoop*> runLoop_{nullptr};
    std::function<void()> animationFrame_;
    Spinlock wakeUpLock_;
    double wakeUpTime_ = kInfinity;
    std::vector<std::unique_ptr<Queue>> queues_;
    std::vector<DelayedEntry> delayed_;
    std::atomic<uint64_t> nextSerial_{1};
};

// The engine's scheduler; set by Engine::Init, null before it and after Engine::Shutdown.
IEngineScheduler* GetEngineScheduler();
void SetEngineScheduler(IEngineScheduler* scheduler);

}  // namespace lorimo
