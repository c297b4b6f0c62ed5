#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QThread>

#include <atomic>
#include <map>
#include <thread>
#include <vector>

#include "app/shell/platform/AtomicBoolGuard.h"
#include "app/shell/platform/DispatchQueue.h"
#include "app/shell/platform/Observer.h"
#include "app/shell/platform/ReaderWriterLock.h"

namespace lorimo::shell {
namespace {

QCoreApplication& app() {
    static int argc = 1;
    static char name[] = "app_platform_tests";
    static char* argv[] = {name, nullptr};
    static auto* instance = new QCoreApplication(argc, argv);
    return *instance;
}

TEST(DispatchQueueTest, AsyncUnlessCurrentRunsInPlaceOnTheMainThreadAndLaterFromAnother) {
    app();
    auto& main = DispatchQueue::main();
    ASSERT_TRUE(main.isCurrent());
    bool ranInPlace = false;
    main.asyncUnlessCurrent([&] { ranInPlace = true; });
    EXPECT_TRUE(ranInPlace);

    std::atomic<bool> returned{false};
    std::atomic<bool> ran{false};
    std::atomic<bool> ranOnMain{false};
    std::atomic<bool> ranBeforeReturn{false};
    std::thread worker([&] {
        EXPECT_FALSE(main.isCurrent());
        main.asyncUnlessCurrent([&] {
            ranBeforeReturn = !returned.load();
            ranOnMain = QThread::currentThread() == app().thread();
            ran = true;
        });
        returned = true;
    });
    worker.join();
    EXPECT_FALSE(ran.load());  // the main thread has not turned its event loop yet
    while (!ran) QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    EXPECT_TRUE(ranOnMain.load());
    EXPECT_FALSE(ranBeforeReturn.load());
}

TEST(DispatchQueueTest, AsyncOnTheMainThreadWaitsForTheEventLoop) {
    app();
    bool ran = false;
    DispatchQueue::main().async([&] { ran = true; });
    EXPECT_FALSE(ran);
    QCoreApplication::processEvents();
    EXPECT_TRUE(ran);
}

TEST(ReaderWriterLockTest, AReadSeesTheWritesAskedForBeforeIt) {
    ReaderWriterLock lock("com.lorimo.PusherMessageSplitter.chunks.concurrentQueue");
    std::map<int, int> chunks;  // guarded by lock
    for (int i = 0; i < 100; ++i) lock.write([&, i] { chunks[i] = i * i; });
    EXPECT_EQ(lock.read([&] { return chunks.size(); }), 100u);
    EXPECT_EQ(lock.read([&] { return chunks.at(9); }), 81);
}

TEST(ReaderWriterLockTest, ReadersAndWritersOnManyThreadsNeverSeeAHalfDoneWrite) {
    ReaderWriterLock lock("test");
    // Both halves change together under a write; a read must never see them differ.
    int a = 0, b = 0;
    std::atomic<int> torn{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&] {
            for (int i = 0; i < 200; ++i) {
                lock.write([&] {
                    ++a;
                    ++b;
                });
                if (lock.read([&] { return a != b; })) ++torn;
            }
        });
    }
    for (auto& thread : threads) thread.join();
    EXPECT_EQ(torn.load(), 0);
    EXPECT_EQ(lock.read([&] { return a; }), 800);
}

TEST(ReaderWriterLockTest, DestroyingTheLockRunsTheQueuedWrites) {
    int written = 0;
    {
        ReaderWriterLock lock("test");
        for (int i = 0; i < 10; ++i) lock.write([&] { ++written; });
    }
    EXPECT_EQ(written, 10);
}

TEST(AtomicBoolGuardTest, CompareAndSetClaimsTheFlagOnce) {
    AtomicBoolGuard guard;
    EXPECT_TRUE(guard.compareAndSet(false, true));
    EXPECT_FALSE(guard.compareAndSet(false, true));
    guard.setValue(false);
    EXPECT_TRUE(guard.compareAndSet(false, true));
    EXPECT_TRUE(guard.compareAndSet(true, true));
    EXPECT_FALSE(guard.compareAndSet(false, false));
}

TEST(AtomicBoolGuardTest, OneOfManyRacingThreadsWins) {
    for (int round = 0; round < 20; ++round) {
        AtomicBoolGuard guard;
        std::atomic<int> winners{0};
        std::vector<std::thread> threads;
        for (int t = 0; t < 6; ++t)
            threads.emplace_back([&] {
                if (guard.compareAndSet(false, true)) ++winners;
            });
        for (auto& thread : threads) thread.join();
        EXPECT_EQ(winners.load(), 1);
    }
}

struct Observable {
    ObserverList<Observable> observers;
    int progress = 0;
};

TEST(ObserverTest, ADroppedObserverIsSkippedAndItsEntryStays) {
    Observable observable;
    std::vector<std::string> calls;
    auto kept = subscribe<Observable>(observable.observers, [&](Observable& o) {
        calls.push_back("kept " + std::to_string(o.progress));
    });
    auto dropped = subscribe<Observable>(observable.observers, [&](Observable&) { calls.push_back("dropped"); });
    observable.progress = 3;
    dropped.reset();
    notifyObservers(observable.observers, observable);
    EXPECT_EQ(calls, (std::vector<std::string>{"kept 3"}));
    EXPECT_EQ(observable.observers.size(), 2u);
    EXPECT_EQ(observable.observers[1].ref(), nullptr);
}

TEST(ObserverTest, ASubscriptionMadeDuringANotificationWaitsForTheNextOne) {
    Observable observable;
    std::shared_ptr<Observer<Observable>> late;
    int lateCalls = 0;
    auto first = subscribe<Observable>(observable.observers, [&](Observable& o) {
        if (!late) late = subscribe<Observable>(o.observers, [&](Observable&) { ++lateCalls; });
    });
    notifyObservers(observable.observers, observable);
    EXPECT_EQ(lateCalls, 0);
    notifyObservers(observable.observers, observable);
    EXPECT_EQ(lateCalls, 1);
}

}  // namespace
}  // namespace lorimo::shell
