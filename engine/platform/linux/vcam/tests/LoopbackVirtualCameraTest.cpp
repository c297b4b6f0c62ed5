#include <fcntl.h>
#include <linux/videodev2.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "engine/platform/linux/camera/V4L2Camera.h"
#include "engine/platform/linux/vcam/V4L2LoopbackVirtualCameraController.h"
#include "engine/platform/linux/vcam/VirtualCameraDeviceFinder.h"
#include "engine/platform/linux/vcam/tests/VcamTestSupport.h"

namespace lorimo::nimbo::internal {
namespace {

using testing::ReadWhole;
using testing::RecordingListener;
using testing::TempDir;
namespace fs = std::filesystem;

v4l2_capability Capability(const char* driver, const char* card, uint32_t caps) {
    v4l2_capability c{};
    std::strncpy(reinterpret_cast<char*>(c.driver), driver, sizeof c.driver);
    std::strncpy(reinterpret_cast<char*>(c.card), card, sizeof c.card);
    c.capabilities = caps | V4L2_CAP_DEVICE_CAPS;
    c.device_caps = caps;
    return c;
}

const uint32_t kOutput = V4L2_CAP_VIDEO_OUTPUT | V4L2_CAP_STREAMING;
const uint32_t kCapture = V4L2_CAP_VIDEO_CAPTURE | V4L2_CAP_STREAMING;

// Fake /sys, /dev and /proc trees with nodes that answer from a table.
class FakeSystem {
public:
    FakeSystem() {
        roots.sys = dir.path + "/sys";
        roots.dev = dir.path + "/dev";
        roots.proc = dir.path + "/proc";
        fs::create_directories(roots.sys + "/class/video4linux");
        fs::create_directories(roots.dev);
        fs::create_directories(roots.proc);
    }
    // A node; `sysName` empty: sysfs does not list it.
    void Node(const std::string& name, const std::string& sysName, std::optional<v4l2_capability> capability) {
        std::ofstream(roots.dev + "/" + name) << "node";
        if (!sysName.empty()) {
            fs::create_directories(roots.sys + "/class/video4linux/" + name);
            std::ofstream(roots.sys + "/class/video4linux/" + name + "/name") << sysName << "\n";
        }
        if (capability) answers[roots.dev + "/" + name] = *capability;
    }
    // A process; `holds` names the dev entries it has open, `exe` its executable (empty: none).
    void Process(int32_t pid, const std::vector<std::string>& holds, const std::string& exe) {
        const std::string base = roots.proc + "/" + std::to_string(pid);
        fs::create_directories(base + "/fd");
        int fd = 3;
        for (const std::string& held : holds) fs::create_symlink(roots.dev + "/" + held, base + "/fd/" + std::to_string(fd++));
        if (!exe.empty()) fs::create_symlink(exe, base + "/exe");
    }
    void Drop(int32_t pid) { fs::remove_all(roots.proc + "/" + std::to_string(pid)); }
    CapabilityProbe Probe() {
        return [this](const std::string& node, v4l2_capability& out) {
            probed.insert(node);
            auto it = answers.find(node);
            if (it == answers.end()) return false;
            out = it->second;
            return true;
        };
    }

    TempDir dir;
    DeviceRoots roots;
    std::map<std::string, v4l2_capability> answers;
    std::set<std::string> probed;
};

TEST(VirtualCameraDeviceFinder, FindsOurLoopbackNodeThatCanTakeFrames) {
    struct Case {
        const char* name;
        std::function<void(FakeSystem&)> build;
        const char* expected;  // under dev, "" for none
    };
    const char* ours = platform::kVirtualCameraCardLabel;
    const std::vector<Case> cases = {
        {"nothing there", [](FakeSystem&) {}, ""},
        {"a webcam only", [](FakeSystem& s) { s.Node("video0", "HD Webcam", Capability("uvcvideo", "HD Webcam", kCapture)); },
         ""},
        {"ours among others",
         [&](FakeSystem& s) {
             s.Node("video0", "HD Webcam", Capability("uvcvideo", "HD Webcam", kCapture));
             s.Node("video3", ours, Capability("v4l2 loopback", ours, kOutput));
             s.Node("video4", "OBS Virtual Camera", Capability("v4l2 loopback", "OBS Virtual Camera", kOutput));
         },
         "video3"},
        {"without sysfs the nodes are asked",
         [&](FakeSystem& s) { s.Node("video7", "", Capability("v4l2 loopback", ours, kOutput)); }, "video7"},
        {"our label but busy capturing, then a free one",
         [&](FakeSystem& s) {
             s.Node("video2", ours, Capability("v4l2 loopback", ours, kCapture));
             s.Node("video10", ours, Capability("v4l2 loopback", ours, kOutput));
         },
         "video10"},
        {"lowest number first",
         [&](FakeSystem& s) {
             s.Node("video10", ours, Capability("v4l2 loopback", ours, kOutput));
             s.Node("video9", ours, Capability("v4l2 loopback", ours, kOutput));
         },
         "video9"},
        {"sysfs says ours, the node does not answer", [&](FakeSystem& s) { s.Node("video1", ours, std::nullopt); }, ""},
        {"our label from another driver",
         [&](FakeSystem& s) { s.Node("video1", ours, Capability("uvcvideo", ours, kOutput)); }, ""},
        {"names that only look like nodes",
         [&](FakeSystem& s) {
             s.Node("video", "", Capability("v4l2 loopback", ours, kOutput));
             s.Node("video1x", "", Capability("v4l2 loopback", ours, kOutput));
         },
         ""},
    };
    for (const Case& c : cases) {
        FakeSystem system;
        c.build(system);
        VirtualCameraDeviceFinder finder(system.roots, system.Probe());
        const std::string expected = *c.expected ? system.roots.dev + "/" + c.expected : "";
        EXPECT_EQ(finder.FindOutputNode(), expected) << c.name;
        EXPECT_EQ(system.probed.count(system.roots.dev + "/video0"), 0u)
            << c.name << ": a node that sysfs names otherwise is never opened";
    }
}

TEST(VirtualCameraDeviceFinder, ConsumersAreTheProcessesHoldingTheNode) {
    FakeSystem system;
    system.Node("video3", platform::kVirtualCameraCardLabel, std::nullopt);
    system.Node("video0", "HD Webcam", std::nullopt);
    system.Process(300, {"video0", "video3"}, "/usr/bin/zoom");
    system.Process(120, {"video3", "video3"}, "/opt/chrome/chrome");  // counted once
    system.Process(200, {"video0"}, "/usr/bin/cheese");
    system.Process(400, {}, "/usr/bin/idle");
    fs::create_directories(system.roots.proc + "/self/fd");  // not a process number
    fs::create_directories(system.roots.proc + "/500/fd");
    fs::create_symlink(system.roots.dev + "/gone", system.roots.proc + "/500/fd/3");  // dangling
    VirtualCameraDeviceFinder finder(system.roots, system.Probe());
    EXPECT_EQ(finder.FindConsumers(system.roots.dev + "/video3"), (std::vector<int32_t>{120, 300}));
    EXPECT_EQ(finder.FindConsumers(""), std::vector<int32_t>{});
    EXPECT_EQ(finder.ExecutablePath(300), "/usr/bin/zoom");
    EXPECT_EQ(finder.ExecutablePath(999), "");
}

TEST(VirtualCameraDeviceFinder, FindsAConsumerInTheRealProcTree) {
    TempDir dir;
    const std::string standIn = dir.path + "/video-node";
    std::ofstream(standIn) << "x";
    VirtualCameraDeviceFinder finder;
    const auto before = finder.FindConsumers(standIn);
    EXPECT_EQ(std::count(before.begin(), before.end(), int32_t(::getpid())), 0);
    const int fd = ::open(standIn.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    const auto holding = finder.FindConsumers(standIn);
    EXPECT_EQ(std::count(holding.begin(), holding.end(), int32_t(::getpid())), 1);
    ::close(fd);
    EXPECT_EQ(finder.ExecutablePath(::getpid()), fs::read_symlink("/proc/self/exe").string());
}

// Stands in for the loopback node: records what would reach it.
struct FakeNodeState {
    int opens = 0;
    bool failOpen = false;
    bool ready = false;
    bool open = false;
    std::string node;
    LoopbackFormat format;
    std::vector<std::vector<uint8_t>> frames;
};

class FakeLoopbackOutput final : public ILoopbackOutput {
public:
    explicit FakeLoopbackOutput(FakeNodeState& state) : state_(state) {}
    bool Open(const std::string& node, const LoopbackFormat& format, std::string& error) override {
        if (state_.failOpen) {
            error = "Device or resource busy";
            return false;
        }
        ++state_.opens;
        state_.open = true;
        state_.node = node;
        state_.format = format;
        return true;
    }
    void Close() override { state_.open = false; }
    bool IsOpen() const override { return state_.open; }
    bool IsReadyForFrame() override { return state_.open && state_.ready; }
    bool Write(const uint8_t* bytes, size_t size, std::string&) override {
        state_.frames.emplace_back(bytes, bytes + size);
        return true;
    }

private:
    FakeNodeState& state_;
};

class LoopbackControllerTest : public testing::VcamGLTest {
protected:
    void SetUp() override {
        VcamGLTest::SetUp();
        system.Node("video5", platform::kVirtualCameraCardLabel,
                    Capability("v4l2 loopback", platform::kVirtualCameraCardLabel, kOutput));
        node = system.roots.dev + "/video5";
    }
    std::unique_ptr<V4L2LoopbackVirtualCameraController> Make() {
        V4L2LoopbackSettings settings;
        settings.roots = system.roots;
        settings.probe = system.Probe();
        settings.makeOutput = [this] { return std::make_unique<FakeLoopbackOutput>(state); };
        settings.consumerScanMs = 0;
        settings.preferredCameraFile = system.dir.path + "/config/lorimo-video/com.lorimo.LorimoVideo.vcam/preferredCamera";
        return std::make_unique<V4L2LoopbackVirtualCameraController>(settings);
    }

    FakeSystem system;
    std::string node;
    FakeNodeState state;
};

TEST_F(LoopbackControllerTest, WithoutOurNodeNothingStarts) {
    FakeSystem empty;
    V4L2LoopbackSettings settings;
    settings.roots = empty.roots;
    settings.probe = empty.Probe();
    settings.makeOutput = [this] { return std::make_unique<FakeLoopbackOutput>(state); };
    settings.consumerScanMs = 0;
    V4L2LoopbackVirtualCameraController controller(settings);
    EXPECT_FALSE(controller.Init(nullptr));
    EXPECT_FALSE(controller.InitStreaming());
    controller.SetEnabled(true);
    EXPECT_FALSE(controller.IsEnabled());
    EXPECT_EQ(state.opens, 0);
}

TEST_F(LoopbackControllerTest, CastingStartsOnceAndAFailedStartIsNotCasting) {
    auto controller = Make();
    ASSERT_TRUE(controller->Init(nullptr));
    EXPECT_EQ(controller->GetNode(), node);
    controller->SetEnabled(true);
    EXPECT_FALSE(controller->IsEnabled()) << "no stream before InitStreaming";
    ASSERT_TRUE(controller->InitStreaming());

    state.failOpen = true;
    controller->SetEnabled(true);
    EXPECT_FALSE(controller->IsEnabled()) << "a stream that did not start is not casting";
    state.failOpen = false;

    controller->SetEnabled(true);
    controller->SetEnabled(true);
    EXPECT_TRUE(controller->IsEnabled());
    EXPECT_EQ(state.opens, 1);
    EXPECT_EQ(state.node, node);
    EXPECT_EQ(state.format.width, 1920);
    EXPECT_EQ(state.format.height, 1080);
    EXPECT_EQ(state.format.fourcc, uint32_t(V4L2_PIX_FMT_YUYV));
    EXPECT_DOUBLE_EQ(state.format.frameRate, 30);

    controller->SetEnabled(false);
    EXPECT_FALSE(controller->IsEnabled());
    EXPECT_FALSE(state.open);
    controller->ShutdownStreaming();
    controller->Shutdown();
}

TEST_F(LoopbackControllerTest, FramesGoOneAtATimeAsTheNodeTakesThem) {
    auto controller = Make();
    ASSERT_TRUE(controller->Init(nullptr));
    ASSERT_TRUE(controller->InitStreaming());
    render::IRenderContext& red = Picture(1920, 1080, 1, 0, 0);
    const IntRect rect{0, 0, 1920, 1080};

    controller->WriteFrame(red, rect, 1);
    controller->FlushPendingFrame();
    EXPECT_TRUE(state.frames.empty()) << "nothing is written while not casting";

    controller->SetEnabled(true);
    state.ready = false;
    controller->WriteFrame(red, rect, 2);
    controller->WriteFrame(red, rect, 3);
    controller->FlushPendingFrame();
    ASSERT_EQ(state.frames.size(), 1u) << "the first frame goes as casting starts, the second waits for room";

    // YUYV of opaque red in BT.601 video range: Y 81, Cb 90, Cr 240 (within rounding).
    const std::vector<uint8_t>& frame = state.frames[0];
    ASSERT_EQ(frame.size(), size_t(1920) * 1080 * 2);
    for (size_t at : {size_t(0), frame.size() / 2, frame.size() - 4}) {
        EXPECT_NEAR(frame[at + 0], 81, 2) << at;
        EXPECT_NEAR(frame[at + 1], 90, 2) << at;
        EXPECT_NEAR(frame[at + 2], 81, 2) << at;
        EXPECT_NEAR(frame[at + 3], 240, 2) << at;
    }

    state.ready = true;
    controller->WriteFrame(red, rect, 4);
    controller->FlushPendingFrame();
    EXPECT_EQ(state.frames.size(), 2u);

    // A smaller composited picture is scaled over the whole frame.
    render::IRenderContext& blue = Picture(1280, 720, 0, 0, 1);
    controller->WriteFrame(blue, IntRect{0, 0, 1280, 720}, 5);
    controller->FlushPendingFrame();
    ASSERT_EQ(state.frames.size(), 3u);
    EXPECT_NEAR(state.frames[2][0], 41, 2) << "Y of blue";
    EXPECT_NEAR(state.frames[2][3], 110, 2) << "Cr of blue";

    controller->RecreateGPUResources();
    controller->WriteFrame(red, rect, 6);
    controller->FlushPendingFrame();
    EXPECT_EQ(state.frames.size(), 4u) << "frames flow again after the device was restored";
    controller->ShutdownStreaming();
    EXPECT_FALSE(controller->IsEnabled());
}

TEST_F(LoopbackControllerTest, ConsumersComeFromTheProcessesHoldingTheNode) {
    auto controller = Make();
    RecordingListener listener;
    controller->SetEventListener(&listener);
    system.Process(4242, {"video5"}, "/usr/bin/zoom");
    system.Process(int32_t(::getpid()), {"video5"}, "/usr/bin/lorimo-video");  // our own writer
    system.Process(77, {"video5"}, "");                                        // no executable known
    ASSERT_TRUE(controller->Init(nullptr));
    ASSERT_EQ(listener.ListCount(), 1u);
    EXPECT_EQ(listener.Last(), (std::vector<ConsumerInfo>{{"/usr/bin/zoom", 4242, true}}));
    EXPECT_EQ(controller->GetConsumerList(), listener.Last());
    EXPECT_EQ(controller->GetPreferredSize(), (FrameSize2{1920, 1080}));

    controller->UpdateConsumerList();
    EXPECT_EQ(listener.ListCount(), 1u) << "an unchanged list is not told again";

    system.Process(5000, {"video5"}, "/usr/bin/obs");
    controller->UpdateConsumerList();
    ASSERT_EQ(listener.ListCount(), 2u);
    EXPECT_EQ(listener.Last().size(), 2u);

    system.Drop(4242);
    system.Drop(5000);
    controller->UpdateConsumerList();
    ASSERT_EQ(listener.ListCount(), 3u);
    EXPECT_TRUE(listener.Last().empty());
    EXPECT_EQ(controller->GetPreferredSize(), std::nullopt);

    controller->Shutdown();
    EXPECT_TRUE(controller->GetConsumerList().empty());
}

TEST_F(LoopbackControllerTest, ThePeriodicScanTellsTheListenerFromItsThread) {
    V4L2LoopbackSettings settings;
    settings.roots = system.roots;
    settings.probe = system.Probe();
    settings.makeOutput = [this] { return std::make_unique<FakeLoopbackOutput>(state); };
    settings.consumerScanMs = 5;
    V4L2LoopbackVirtualCameraController controller(settings);
    RecordingListener listener;
    controller.SetEventListener(&listener);
    ASSERT_TRUE(controller.Init(nullptr));
    system.Process(31, {"video5"}, "/usr/bin/meet");
    EXPECT_TRUE(testing::WaitUntil([&] { return controller.GetConsumerList().size() == 1; }));
    controller.SetEventListener(nullptr);
    controller.Shutdown();
    EXPECT_GE(listener.ListCount(), 1u);
}

TEST_F(LoopbackControllerTest, ThePreferredCameraIsWrittenToItsFileWithoutALineEnd) {
    auto controller = Make();
    const std::string file = system.dir.path + "/config/lorimo-video/com.lorimo.LorimoVideo.vcam/preferredCamera";
    controller->SetPreferredCamera("usb-0000:00:14.0-1");
    EXPECT_EQ(ReadWhole(file), "usb-0000:00:14.0-1");
    controller->SetPreferredCamera("platform:v4l2-2");
    EXPECT_EQ(ReadWhole(file), "platform:v4l2-2");
}

// Only where this machine has our loopback node (CI cannot load kernel modules): frames written
// by the controller come out of the node for a reader.
TEST_F(LoopbackControllerTest, ARealLoopbackNodeCarriesTheFrames) {
    VirtualCameraDeviceFinder real;
    const std::string realNode = real.FindOutputNode();
    if (realNode.empty())
        GTEST_SKIP() << "no v4l2loopback node labelled \"" << platform::kVirtualCameraCardLabel
                     << "\" that takes frames here (modprobe v4l2loopback card_label=\""
                     << platform::kVirtualCameraCardLabel << "\" exclusive_caps=1)";
    V4L2LoopbackSettings settings;
    settings.consumerScanMs = 0;
    settings.preferredCameraFile = system.dir.path + "/preferredCamera";
    V4L2LoopbackVirtualCameraController controller(settings);
    ASSERT_TRUE(controller.Init(nullptr));
    ASSERT_TRUE(controller.InitStreaming());
    controller.SetEnabled(true);
    ASSERT_TRUE(controller.IsEnabled());
    render::IRenderContext& red = Picture(1920, 1080, 1, 0, 0);
    controller.WriteFrame(red, IntRect{0, 0, 1920, 1080}, 1);
    controller.FlushPendingFrame();

    const int reader = ::open(realNode.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(reader, 0);
    std::vector<uint8_t> frame(size_t(1920) * 1080 * 2);
    ssize_t got = -1;
    for (int attempt = 0; attempt < 200 && got <= 0; ++attempt) {
        controller.WriteFrame(red, IntRect{0, 0, 1920, 1080}, 2 + attempt);
        controller.FlushPendingFrame();
        got = ::read(reader, frame.data(), frame.size());
        if (got <= 0) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ::close(reader);
    ASSERT_EQ(got, ssize_t(frame.size()));
    EXPECT_NEAR(frame[0], 81, 2);
    EXPECT_NEAR(frame[3], 240, 2);
    controller.ShutdownStreaming();
    controller.Shutdown();
}

}  // namespace
}  // namespace lorimo::nimbo::internal
