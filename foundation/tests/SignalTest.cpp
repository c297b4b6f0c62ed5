#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "foundation/Signal.h"

namespace lorimo {
namespace {

// Records its notifications and, when destroyed, its own name into a shared log.
class RecordingObserver final : public Observer<int> {
public:
    RecordingObserver(std::string name, std::vector<std::string>& log) : name_(std::move(name)), log_(log) {}
    ~RecordingObserver() override { log_.push_back("~" + name_); }
    void Notify(const int& value) override { log_.push_back(name_ + "=" + std::to_string(value)); }

private:
    std::string name_;
    std::vector<std::string>& log_;
};

TEST(SignalTest, NotifiesInOrderOnlyOnChangeAndDestroysLastFirst) {
    std::vector<std::string> log;
    {
        Signal<int> signal(1);
        const int32_t a = signal.AddObserver(std::make_unique<RecordingObserver>("a", log));
        const int32_t b = signal.AddObserver(std::make_unique<RecordingObserver>("b", log), true);
        EXPECT_NE(a, b);
        EXPECT_EQ(log, (std::vector<std::string>{"b=1"})) << "only the new observer hears the current value";
        log.clear();

        EXPECT_FALSE(signal.Set(1));
        EXPECT_TRUE(log.empty()) << "an equal value notifies nobody";
        EXPECT_TRUE(signal.Set(2));
        EXPECT_EQ(log, (std::vector<std::string>{"a=2", "b=2"}));
        EXPECT_EQ(signal.Get(), 2);

        signal.AddObserver(std::make_unique<RecordingObserver>("c", log));
        log.clear();
        EXPECT_TRUE(signal.RemoveObserver(a));
        EXPECT_EQ(log, (std::vector<std::string>{"~a"}));
        EXPECT_FALSE(signal.RemoveObserver(a)) << "an id is removed once";
        log.clear();
        signal.Set(3);
        EXPECT_EQ(log, (std::vector<std::string>{"c=3", "b=3"})) << "the last entry took the removed one's place";
        log.clear();
    }
    EXPECT_EQ(log, (std::vector<std::string>{"~b", "~c"}));
}

TEST(SignalTest, ObserverMayRemoveItselfWhileNotified) {
    Signal<int> signal;
    int calls = 0;
    int32_t id = 0;
    id = signal.Observe([&](const int&) {
        ++calls;
        signal.RemoveObserver(id);
    });
    signal.Set(5);
    signal.Set(6);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(signal.GetObserverCount(), 0u);
    EXPECT_EQ(signal.AddObserver(nullptr), 0) << "a null observer is refused";
}

TEST(SignalTest, MappedSignalFollowsItsSourceAndUnregisters) {
    Signal<int> source(3);
    std::vector<std::string> seen;
    {
        MappedSignal<std::string, int> parity(source, [](const int& v) { return v % 2 ? std::string("odd") : "even"; });
        EXPECT_EQ(parity.Get(), "odd");
        parity.Observe([&](const std::string& v) { seen.push_back(v); });
        source.Set(5);
        EXPECT_TRUE(seen.empty()) << "the mapped value did not change";
        source.Set(8);
        EXPECT_EQ(seen, (std::vector<std::string>{"even"}));
        EXPECT_EQ(source.GetObserverCount(), 1u);
    }
    EXPECT_EQ(source.GetObserverCount(), 0u);
    source.Set(9);  // must not reach the destroyed mapped signal
}

}  // namespace
}  // namespace lorimo
