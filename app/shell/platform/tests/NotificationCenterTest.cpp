#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/shell/platform/NotificationCenter.h"

namespace lorimo::shell {
namespace {

TEST(NotificationCenterTest, PostCallsMatchingObserversSynchronouslyInOrder) {
    auto center = NotificationCenter::create();
    std::vector<std::string> calls;
    int senderA = 0, senderB = 0;
    auto first = center->addObserver("lock", nullptr, [&](const Notification&) { calls.push_back("first"); });
    auto onlyA = center->addObserver("lock", &senderA, [&](const Notification&) { calls.push_back("onlyA"); });
    auto other = center->addObserver("unlock", nullptr, [&](const Notification&) { calls.push_back("other"); });
    center->post("lock", &senderA);
    EXPECT_EQ(calls, (std::vector<std::string>{"first", "onlyA"}));
    calls.clear();
    center->post("lock", &senderB);
    EXPECT_EQ(calls, (std::vector<std::string>{"first"}));
    calls.clear();
    Notification withInfo{"unlock", nullptr, {{"reason", std::string("screen saver")}}};
    auto reader = center->addObserver("unlock", nullptr, [&](const Notification& n) {
        calls.push_back(std::any_cast<std::string>(n.userInfo.at("reason")));
    });
    center->post(withInfo);
    EXPECT_EQ(calls, (std::vector<std::string>{"other", "screen saver"}));
}

TEST(NotificationCenterTest, DroppingOrRemovingTheTokenEndsTheObservation) {
    auto center = NotificationCenter::create();
    int calls = 0;
    auto token = center->addObserver("n", nullptr, [&](const Notification&) { ++calls; });
    auto removed = center->addObserver("n", nullptr, [&](const Notification&) { calls += 100; });
    center->removeObserver(removed);
    center->post("n");
    token.reset();
    center->post("n");
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(center->observerCount(), 0u);
    removed.reset();  // a token already removed goes quietly
    EXPECT_EQ(center->observerCount(), 0u);
}

TEST(NotificationCenterTest, AnObserverRemovedDuringAPostIsNotCalledAfterwards) {
    auto center = NotificationCenter::create();
    std::shared_ptr<NotificationObserverToken> second;
    int secondCalls = 0;
    auto first = center->addObserver("n", nullptr, [&](const Notification&) { second.reset(); });
    second = center->addObserver("n", nullptr, [&](const Notification&) { ++secondCalls; });
    center->post("n");
    EXPECT_EQ(secondCalls, 0);
}

TEST(NotificationCenterTest, ATokenMayOutliveItsCentre) {
    auto center = NotificationCenter::create();
    auto token = center->addObserver("n", nullptr, [](const Notification&) {});
    center.reset();
    token.reset();  // must not touch the destroyed centre
    EXPECT_EQ(NotificationCenter::defaultCenter(), NotificationCenter::defaultCenter());
}

}  // namespace
}  // namespace lorimo::shell
