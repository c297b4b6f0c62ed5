#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "bridge/LOVirtualCameraController.h"
#include "bridge/tests/BridgeTestSupport.h"

namespace lorimo::bridge {
namespace {

// The engine's virtual camera output as far as the wrapper uses it.
class FakeOutput final : public nimbo::IVirtualCameraController {
public:
    bool Init(int32_t*) override { return true; }
    void Shutdown() override {}
    void SetEnabled(bool on) override {
        enabledCalls.push_back(on);
        enabled = on;
    }
    bool IsEnabled() override { return enabled; }
    int32_t GetError() override { return error; }
    std::vector<nimbo::ConsumerInfo> GetConsumerList() override { return consumers; }
    void SetEventListener(nimbo::IVirtualCameraEventListener* l) override { listener = l; }
    bool InitStreaming() override { return true; }
    void ShutdownStreaming() override {}
    void WriteFrame(render::IRenderContext&, const nimbo::IntRect&, int64_t) override {}
    void RecreateGPUResources() override {}
    std::optional<nimbo::FrameSize2> GetPreferredSize() override { return std::nullopt; }
    void SetPreferredCamera(const std::string&) override {}

    // Calls the listener from a thread of its own, as the engine does, and waits for it.
    void FromWorker(const std::function<void(nimbo::IVirtualCameraEventListener&)>& call) {
        std::thread worker([&] { call(*listener); });
        worker.join();
    }
    void UpdateFromWorker(std::vector<nimbo::ConsumerInfo> list) {
        FromWorker([&](nimbo::IVirtualCameraEventListener& l) { l.OnConsumerListUpdated(&list); });
    }

    bool enabled = false;
    std::vector<bool> enabledCalls;
    int32_t error = 0;
    std::vector<nimbo::ConsumerInfo> consumers;
    nimbo::IVirtualCameraEventListener* listener = nullptr;
};

// Writes each message as a line; every message must arrive on the main (test) thread.
class Observer final : public LOVirtualCameraControllerDelegate {
public:
    explicit Observer(std::string name, std::vector<std::string>* journal) : name_(std::move(name)), journal_(journal) {}
    void virtualCameraDidStartCasting(const std::shared_ptr<LOVirtualCameraControllerProtocol>& c) override {
        Note(c, "started");
    }
    void virtualCameraDidStopCasting(const std::shared_ptr<LOVirtualCameraControllerProtocol>& c) override {
        Note(c, "stopped");
    }
    void virtualCameraDidUpdateConsumerList(const std::shared_ptr<LOVirtualCameraControllerProtocol>& c,
                                            const std::vector<std::string>& list) override {
        std::string line = "list";
        for (const std::string& path : list) line += " " + path;
        Note(c, line);
    }
    void virtualCameraDidDetectProducerProtocolMismatch(const std::shared_ptr<LOVirtualCameraControllerProtocol>& c) override {
        Note(c, "producer mismatch");
    }
    void virtualCameraDidDetectConsumerProtocolMismatch(const std::shared_ptr<LOVirtualCameraControllerProtocol>& c) override {
        Note(c, "consumer mismatch");
    }
    std::shared_ptr<LOVirtualCameraControllerProtocol> sender;

private:
    void Note(const std::shared_ptr<LOVirtualCameraControllerProtocol>& c, const std::string& what) {
        EXPECT_EQ(std::this_thread::get_id(), mainThread_) << what;
        sender = c;
        journal_->push_back(name_ + ": " + what);
    }
    std::string name_;
    std::vector<std::string>* journal_;
    std::thread::id mainThread_ = std::this_thread::get_id();
};

class VirtualCameraControllerTest : public ::testing::Test {
protected:
    void SetUp() override { camera = LOVirtualCameraController::create(&output, 1); }
    void TearDown() override {
        if (camera) camera->reset();
    }
    std::shared_ptr<Observer> Make(const std::string& name) { return std::make_shared<Observer>(name, &journal); }
    // Lets queued registrations finish, then delivers the main-thread messages.
    std::vector<std::string> Deliver() {
        camera->observers();  // a round trip through the observer queue
        main.Run();
        std::vector<std::string> out;
        out.swap(journal);
        return out;
    }

    test::MainThread main;
    FakeOutput output;
    std::shared_ptr<LOVirtualCameraController> camera;
    std::vector<std::string> journal;
};

nimbo::ConsumerInfo Compatible(const std::string& path) { return {path, 10, true}; }
nimbo::ConsumerInfo Incompatible(const std::string& path) { return {path, 20, false}; }

TEST_F(VirtualCameraControllerTest, ListsFromAWorkerReachEveryObserverOnTheMainThreadInOrder) {
    EXPECT_EQ(output.listener != nullptr, true) << "the listener is registered at creation";
    auto a = Make("a");
    auto b = Make("b");
    camera->registerObserver(a);
    camera->registerObserver(b);
    Deliver();
    output.UpdateFromWorker({Compatible("/usr/bin/zoom")});
    output.UpdateFromWorker({Compatible("/usr/bin/zoom"), Incompatible("/opt/old"), Compatible("/usr/bin/obs")});
    output.UpdateFromWorker({Incompatible("/opt/old")});
    EXPECT_TRUE(journal.empty()) << "nothing is delivered inside the engine's callback";
    EXPECT_EQ(Deliver(), (std::vector<std::string>{
                             "a: list /usr/bin/zoom", "b: list /usr/bin/zoom",
                             "a: consumer mismatch", "b: consumer mismatch",
                             "a: list /usr/bin/zoom /usr/bin/obs", "b: list /usr/bin/zoom /usr/bin/obs",
                             "a: list", "b: list"}));
    EXPECT_EQ(a->sender, camera) << "observers hear from the wrapper itself";

    output.consumers = {Compatible("/usr/bin/zoom"), Incompatible("/opt/old"), Compatible("/usr/bin/obs")};
    EXPECT_EQ(camera->consumerFilePaths(), (std::vector<std::string>{"/usr/bin/zoom", "/usr/bin/obs"}));
}

TEST_F(VirtualCameraControllerTest, PathsThatAreNotUtf8AreSkipped) {
    auto a = Make("a");
    camera->registerObserver(a);
    const std::string broken = "/tmp/\xff\xfe";
    output.UpdateFromWorker({Compatible(broken), Compatible("/usr/bin/zoom"), Incompatible("/opt/\xc3")});
    EXPECT_EQ(Deliver(), (std::vector<std::string>{"a: list /usr/bin/zoom"}))
        << "a broken incompatible path is not reported as a mismatch either";
    EXPECT_EQ(camera->incompatibleConsumerExecutablePaths(), std::vector<std::string>{});
    output.consumers = {Compatible(broken), Compatible("/usr/bin/zoom")};
    EXPECT_EQ(camera->consumerFilePaths(), std::vector<std::string>{"/usr/bin/zoom"});
}

TEST_F(VirtualCameraControllerTest, AnObserverAddedTwiceIsToldTwiceAndOneRemovalDropsBoth) {
    auto a = Make("a");
    auto b = Make("b");
    camera->registerObserver(a);
    camera->registerObserver(b);
    camera->registerObserver(a);
    camera->startCast();
    EXPECT_TRUE(camera->isCasting());
    EXPECT_EQ(Deliver(), (std::vector<std::string>{"a: started", "b: started", "a: started"}));
    camera->removeObserver(a);
    camera->stopCast();
    EXPECT_FALSE(camera->isCasting());
    EXPECT_EQ(Deliver(), (std::vector<std::string>{"b: stopped"}));
    EXPECT_EQ(output.enabledCalls, (std::vector<bool>{true, false}));
}

TEST_F(VirtualCameraControllerTest, AConsumerMismatchIsReportedForNewIncompatibleConsumersOnly) {
    auto a = Make("a");
    camera->registerObserver(a);
    EXPECT_EQ(camera->incompatibleConsumerExecutablePaths(), std::nullopt);
    struct Step {
        std::vector<std::string> incompatible;
        bool reported;
    };
    const Step steps[] = {
        {{"X"}, true},        // new
        {{"X"}, false},       // the same consumer again
        {{}, false},          // it went away
        {{"X"}, true},        // and came back
        {{"X", "Y"}, true},   // one new among known ones: reported once
    };
    for (const Step& step : steps) {
        std::vector<nimbo::ConsumerInfo> list = {Compatible("/usr/bin/zoom")};
        for (const std::string& path : step.incompatible) list.push_back(Incompatible(path));
        output.UpdateFromWorker(list);
        std::vector<std::string> expected;
        if (step.reported) expected.push_back("a: consumer mismatch");
        expected.push_back("a: list /usr/bin/zoom");
        EXPECT_EQ(Deliver(), expected) << testing::PrintToString(step.incompatible);
        EXPECT_EQ(camera->incompatibleConsumerExecutablePaths(), step.incompatible);
    }
}

TEST_F(VirtualCameraControllerTest, APendingRejectionIsSentAgainOnRegistrationUntilTheNextList) {
    auto a = Make("a");
    auto b = Make("b");
    auto c = Make("c");
    camera->registerObserver(a);
    output.FromWorker([](nimbo::IVirtualCameraEventListener& l) { l.OnProtocolMismatchDetected(); });
    EXPECT_TRUE(camera->hasProducerProtocolMismatch());
    EXPECT_EQ(Deliver(), (std::vector<std::string>{"a: producer mismatch"}));

    camera->registerObserver(b);
    EXPECT_EQ(Deliver(), (std::vector<std::string>{"a: producer mismatch", "b: producer mismatch"}))
        << "every observer hears the pending rejection again";

    output.UpdateFromWorker({Compatible("/usr/bin/zoom")});
    EXPECT_FALSE(camera->hasProducerProtocolMismatch()) << "a consumer list means the producer works";
    camera->registerObserver(c);
    EXPECT_EQ(Deliver(), (std::vector<std::string>{"a: list /usr/bin/zoom", "b: list /usr/bin/zoom"}));
}

TEST_F(VirtualCameraControllerTest, ErrorsMapAndResetDetachesFromTheEngine) {
    const std::pair<int32_t, int64_t> errors[] = {{0, 0}, {0x10000001, 1}, {0x10000002, 2}, {7, 0}, {-1, 0}};
    for (const auto& [engine, expected] : errors) {
        output.error = engine;
        EXPECT_EQ(camera->virtualCameraError(), expected) << engine;
    }
    EXPECT_EQ(camera->virtualCameraType(), 1u);

    auto a = Make("a");
    camera->registerObserver(a);
    output.enabled = true;
    output.consumers = {Compatible("/usr/bin/zoom")};
    camera->reset();
    EXPECT_EQ(output.listener, nullptr);
    EXPECT_TRUE(camera->observers().empty());
    camera->startCast();
    camera->stopCast();
    EXPECT_TRUE(Deliver().empty());
    EXPECT_TRUE(output.enabledCalls.empty());
    EXPECT_FALSE(camera->isCasting());
    EXPECT_TRUE(camera->consumerFilePaths().empty());
    EXPECT_EQ(camera->virtualCameraError(), 0);
}

TEST_F(VirtualCameraControllerTest, DeliveriesForAWrapperThatIsGoneAreDropped) {
    auto a = Make("a");
    camera->registerObserver(a);
    output.UpdateFromWorker({Compatible("/usr/bin/zoom")});
    camera->reset();
    camera.reset();
    EXPECT_EQ(main.Run(), 1) << "the delivery was posted";
    EXPECT_TRUE(journal.empty());
}

}  // namespace
}  // namespace lorimo::bridge
