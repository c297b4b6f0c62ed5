#include <poll.h>
#include <cerrno>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "engine/platform/linux/ipc/LocalSocket.h"
#include "engine/platform/linux/ipc/SharedSurface.h"
#include "engine/platform/linux/vcam/LinuxVirtualCameraController.h"
#include "engine/platform/linux/vcam/SocketVirtualCameraController.h"
#include "engine/platform/linux/vcam/tests/VcamTestSupport.h"

namespace lorimo::nimbo::internal {
namespace {

using testing::ReadWhole;
using testing::RecordingListener;
using testing::TempDir;
using testing::WaitUntil;

// The next message on the socket, waiting up to `waitMs` for it.
std::optional<ipc::Dictionary> Receive(int fd, int waitMs = 20000) {
    pollfd p{fd, POLLIN, 0};
    if (::poll(&p, 1, waitMs) != 1) return std::nullopt;
    ipc::Dictionary message;
    std::string error;
    if (ipc::ReceiveMessage(fd, message, error) != ipc::ReceiveStatus::Message) return std::nullopt;
    return message;
}

// Whether a message is already waiting (the producer sends from the caller's thread, so what a
// call sent is there when it returns).
bool HasMessage(int fd) {
    pollfd p{fd, POLLIN, 0};
    return ::poll(&p, 1, 0) == 1;
}

// A camera plug-in in this process: connects to the producer's endpoint and says hello.
class FakeConsumer {
public:
    FakeConsumer(const std::string& endpoint, uint64_t version, uint64_t format) {
        std::string error;
        fd = ipc::ConnectLocal(endpoint, error);
        EXPECT_GE(fd, 0) << error;
        ipc::Dictionary hello;
        hello.SetInteger("version", version);
        hello.SetInteger("preferredFormat", format);
        EXPECT_TRUE(ipc::SendMessage(fd, hello, error)) << error;
    }
    ~FakeConsumer() { Disconnect(); }
    void Disconnect() {
        if (fd >= 0) ::close(fd);
        fd = -1;
    }
    // The surface of the next casting message, mapped; null when the message is another.
    std::unique_ptr<ipc::SharedSurface> TakeSurface() {
        std::optional<ipc::Dictionary> message = Receive(fd);
        if (!message || message->GetInteger("broadcastState") != 3) return nullptr;
        const ipc::Value* surface = message->Find("surface");
        if (!surface || surface->kind != ipc::ValueKind::Surface) return nullptr;
        std::string error;
        return ipc::SharedSurface::Map(message->TakeFd("surface"), error);
    }

    int fd = -1;
};

// BGRA of the pixel at (x, y) of a surface's current picture.
std::array<int, 4> PixelAt(const ipc::SharedSurface& surface, int x, int y) {
    std::vector<uint8_t> bytes(surface.GetPixelBytes());
    EXPECT_TRUE(surface.ReadPixels(bytes.data(), bytes.size()));
    const uint8_t* p = bytes.data() + size_t(y) * size_t(surface.GetStride()) + size_t(x) * 4;
    return {p[0], p[1], p[2], p[3]};
}

class SocketVirtualCameraTest : public testing::VcamGLTest {
protected:
    void SetUp() override {
        VcamGLTest::SetUp();
        runtime = dir.path + "/runtime";
        settings.producer.runtimeDirectory = runtime;
        settings.producer.assistantSocket = dir.path + "/assistant";
        settings.producer.reconnectMs = 10;
        settings.preferredCameraFile = dir.path + "/config/lorimo-video/com.lorimo.LorimoVideo.vcam/preferredCamera";
    }
    // Waits until the producer has read the first message of `count` consumers.
    bool ConsumersKnown(SocketVirtualCameraController& controller, size_t count) {
        return WaitUntil([&] {
            const auto consumers = controller.GetProducer().GetConsumers();
            if (consumers.size() != count) return false;
            for (const auto& c : consumers)
                if (!c.formatReceived) return false;
            return true;
        });
    }

    TempDir dir;
    std::string runtime;
    SocketVirtualCameraSettings settings;
};

TEST_F(SocketVirtualCameraTest, EachWantedSizeGetsOneSurfaceHoldingTheFrame) {
    SocketVirtualCameraController controller(settings);
    RecordingListener listener;
    controller.SetEventListener(&listener);
    ASSERT_TRUE(controller.Init(nullptr)) << "no assistant is needed to start";
    ASSERT_TRUE(controller.InitStreaming());
    const std::string endpoint = controller.GetProducer().GetEndpoint();
    struct stat st {};
    ASSERT_EQ(::stat(runtime.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);

    // One at a time, so that the records keep this order.
    FakeConsumer small(endpoint, 6, 0);
    ASSERT_TRUE(ConsumersKnown(controller, 1));
    FakeConsumer odd(endpoint, 6, 7);  // a format beyond the two sizes
    ASSERT_TRUE(ConsumersKnown(controller, 2));
    FakeConsumer old(endpoint, 5, 1);  // another protocol version
    ASSERT_TRUE(ConsumersKnown(controller, 3));
    FakeConsumer large(endpoint, 6, 1);
    ASSERT_TRUE(ConsumersKnown(controller, 4));
    FakeConsumer huge(endpoint, 6, uint64_t(1) << 40);  // a code beyond 32 bits
    ASSERT_TRUE(ConsumersKnown(controller, 5));

    std::optional<ipc::Dictionary> refusal = Receive(old.fd);
    ASSERT_TRUE(refusal);
    EXPECT_TRUE(refusal->GetBool("clientRejected"));
    ASSERT_TRUE(WaitUntil([&] { return listener.Last().size() == 5; }));
    const std::vector<ConsumerInfo> listed = controller.GetConsumerList();
    ASSERT_EQ(listed.size(), 5u);
    EXPECT_EQ(listed[0].processId, ::getpid());
    EXPECT_EQ(listed[0].path, std::filesystem::read_symlink("/proc/self/exe").string());
    EXPECT_EQ((std::vector<bool>{listed[0].compatible, listed[1].compatible, listed[2].compatible,
                                 listed[3].compatible, listed[4].compatible}),
              (std::vector<bool>{true, true, false, true, true}));

    controller.WriteFrame(Picture(1920, 1080, 1, 0, 0), IntRect{0, 0, 1920, 1080}, 1);
    EXPECT_FALSE(HasMessage(small.fd)) << "nothing is sent while not casting";
    EXPECT_EQ(controller.GetPreferredSize(), std::nullopt);

    controller.SetEnabled(true);
    render::IRenderContext& orange = Picture(1920, 1080, 1, 0.5f, 0);
    controller.WriteFrame(orange, IntRect{0, 0, 1920, 1080}, 2);
    controller.FlushSurfaces();
    EXPECT_EQ(controller.GetPreferredSize(), (FrameSize2{1920, 1080}));

    std::unique_ptr<ipc::SharedSurface> smallSurface = small.TakeSurface();
    std::unique_ptr<ipc::SharedSurface> largeSurface = large.TakeSurface();
    ASSERT_TRUE(smallSurface);
    ASSERT_TRUE(largeSurface) << "a consumer after one without a surface still gets its own";
    EXPECT_EQ(smallSurface->GetWidth(), 1280);
    EXPECT_EQ(smallSurface->GetHeight(), 720);
    EXPECT_EQ(largeSurface->GetWidth(), 1920);
    EXPECT_EQ(largeSurface->GetHeight(), 1080);
    for (const ipc::SharedSurface* surface : {smallSurface.get(), largeSurface.get()}) {
        EXPECT_EQ(surface->GetSequence(), 2u) << "one picture written";
        for (auto [x, y] : {std::pair{0, 0}, {surface->GetWidth() / 2, surface->GetHeight() / 2},
                            {surface->GetWidth() - 1, surface->GetHeight() - 1}}) {
            const auto bgra = PixelAt(*surface, x, y);
            EXPECT_EQ(bgra[0], 0);
            EXPECT_NEAR(bgra[1], 128, 1);
            EXPECT_EQ(bgra[2], 255);
            EXPECT_EQ(bgra[3], 255);
        }
    }
    EXPECT_FALSE(HasMessage(odd.fd)) << "no surface for a format beyond the two sizes";
    EXPECT_FALSE(HasMessage(huge.fd));
    EXPECT_FALSE(HasMessage(old.fd)) << "an incompatible consumer gets no surface";

    // Later frames only change the pictures; no message goes out.
    controller.WriteFrame(Picture(1920, 1080, 0, 0, 1), IntRect{0, 0, 1920, 1080}, 3);
    controller.FlushSurfaces();
    EXPECT_FALSE(HasMessage(small.fd));
    EXPECT_FALSE(HasMessage(large.fd));
    EXPECT_EQ(PixelAt(*smallSurface, 10, 10)[0], 255) << "blue now";
    EXPECT_EQ(largeSurface->GetSequence(), 4u);

    // After a device loss the surfaces are made again and sent out once more.
    controller.RecreateGPUResources();
    controller.WriteFrame(orange, IntRect{0, 0, 1920, 1080}, 4);
    controller.FlushSurfaces();
    smallSurface = small.TakeSurface();
    largeSurface = large.TakeSurface();
    ASSERT_TRUE(smallSurface && largeSurface);
    EXPECT_EQ(PixelAt(*largeSurface, 5, 5)[2], 255) << "the new surface holds the frame";

    // The large consumer leaves: its slot goes, the rest are sent what they have again.
    large.Disconnect();
    ASSERT_TRUE(WaitUntil([&] { return controller.GetConsumerList().size() == 4; }));
    controller.WriteFrame(orange, IntRect{0, 0, 1920, 1080}, 4);
    EXPECT_EQ(controller.GetPreferredSize(), (FrameSize2{1280, 720}));
    std::unique_ptr<ipc::SharedSurface> again = small.TakeSurface();
    ASSERT_TRUE(again);
    EXPECT_EQ(again->GetWidth(), 1280);

    small.Disconnect();
    ASSERT_TRUE(WaitUntil([&] { return controller.GetConsumerList().size() == 3; }));
    controller.WriteFrame(orange, IntRect{0, 0, 1920, 1080}, 5);
    EXPECT_EQ(controller.GetPreferredSize(), std::nullopt) << "no slot is in use";

    controller.SetPreferredCamera("usb-0000:00:14.0-2");
    controller.SetEnabled(false);
    EXPECT_EQ(ReadWhole(settings.preferredCameraFile), "usb-0000:00:14.0-2");
    std::optional<ipc::Dictionary> stop = Receive(odd.fd);
    ASSERT_TRUE(stop);
    EXPECT_EQ(stop->GetInteger("broadcastState"), 2u);
    EXPECT_FALSE(HasMessage(old.fd));
    EXPECT_EQ(controller.GetProducer().GetBroadcastState(), AssistantAPI::kStopped);

    controller.SetEventListener(nullptr);
    controller.ShutdownStreaming();
    controller.Shutdown();
    EXPECT_FALSE(std::filesystem::exists(endpoint)) << "the endpoint goes with the producer";
}

TEST_F(SocketVirtualCameraTest, StoppingWithoutAPreferredCameraLeavesTheFileAlone) {
    std::filesystem::create_directories(std::filesystem::path(settings.preferredCameraFile).parent_path());
    std::ofstream(settings.preferredCameraFile) << "earlier-camera";
    SocketVirtualCameraController controller(settings);
    ASSERT_TRUE(controller.Init(nullptr));
    controller.SetEnabled(true);
    controller.SetEnabled(false);
    EXPECT_EQ(ReadWhole(settings.preferredCameraFile), "earlier-camera");
    controller.Shutdown();
}

TEST_F(SocketVirtualCameraTest, RegistersWithTheAssistantAgainAfterAnInterruptionAndReportsARefusal) {
    SocketVirtualCameraController controller(settings);
    RecordingListener listener;
    controller.SetEventListener(&listener);
    ASSERT_TRUE(controller.Init(nullptr));
    const std::string endpoint = controller.GetProducer().GetEndpoint();

    // The assistant starts after the producer.
    std::string error;
    const int assistant = ipc::ListenLocal(settings.producer.assistantSocket, error);
    ASSERT_GE(assistant, 0) << error;
    auto acceptRegistration = [&]() -> int {
        int connection = -1;
        if (!WaitUntil([&] { return (connection = ipc::AcceptLocal(assistant)) >= 0; })) return -1;
        int32_t pid = 0;
        EXPECT_TRUE(ipc::CheckPeer(connection, &pid));
        std::optional<ipc::Dictionary> registration = Receive(connection);
        EXPECT_TRUE(registration);
        if (registration) {
            EXPECT_EQ(registration->GetInteger("version"), 6u);
            const ipc::Value* value = registration->Find("endpoint");
            EXPECT_TRUE(value && value->kind == ipc::ValueKind::Endpoint);
            EXPECT_EQ(registration->GetString("endpoint"), endpoint);
        }
        return connection;
    };
    const int first = acceptRegistration();
    ASSERT_GE(first, 0);

    ::close(first);  // the assistant went away
    const int second = acceptRegistration();
    ASSERT_GE(second, 0) << "the producer registers again";
    EXPECT_EQ(controller.GetProducer().GetBroadcastState(), AssistantAPI::kIdle);

    ipc::Dictionary refusal;
    refusal.SetBool("clientRejected", true);
    ASSERT_TRUE(ipc::SendMessage(second, refusal, error));
    ASSERT_TRUE(WaitUntil([&] { return listener.mismatches.load() == 1; }));
    EXPECT_TRUE(WaitUntil([&] { return !std::filesystem::exists(endpoint); })) << "a refused producer stops listening";
    EXPECT_EQ(controller.GetProducer().GetEndpoint(), "");

    controller.SetEventListener(nullptr);
    controller.Shutdown();
    ::close(second);
    ::close(assistant);
}

TEST_F(SocketVirtualCameraTest, APeerOfAnotherUserIsRefused) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to run a peer as another user";
    SocketVirtualCameraController controller(settings);
    ASSERT_TRUE(controller.Init(nullptr));
    const std::string endpoint = controller.GetProducer().GetEndpoint();
    // Opened up for this test only, so that the other user reaches the socket at all.
    ::chmod(dir.path.c_str(), 0711);
    ::chmod(runtime.c_str(), 0711);
    ::chmod(endpoint.c_str(), 0777);
    const pid_t child = ::fork();
    if (child == 0) {
        if (::setgid(65534) != 0 || ::setuid(65534) != 0) ::_exit(2);
        std::string error;
        const int fd = ipc::ConnectLocal(endpoint, error);
        if (fd < 0) ::_exit(3);
        ipc::Dictionary hello;
        hello.SetInteger("version", 6);
        hello.SetInteger("preferredFormat", 1);
        ipc::SendMessage(fd, hello, error);
        // The producer hangs up on us.
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, 20000) != 1) ::_exit(4);
        char byte;
        const ssize_t n = ::recv(fd, &byte, 1, 0);
        // An end of stream, or a reset when our hello was still unread as it closed.
        ::_exit(n == 0 || (n < 0 && errno == ECONNRESET) ? 0 : 5);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "the connection was closed without a word";
    EXPECT_TRUE(controller.GetConsumerList().empty());
    controller.Shutdown();
}

TEST_F(SocketVirtualCameraTest, TheProcessWideOutputForwardsToTheChosenKind) {
    LinuxVirtualCameraController& output = LinuxVirtualCameraController::Get();
    EXPECT_FALSE(output.InitStreaming()) << "no kind chosen yet";
    EXPECT_TRUE(output.GetConsumerList().empty());
    int32_t unknown = 7;
    EXPECT_FALSE(output.Init(&unknown));
    EXPECT_EQ(output.GetImplementation(), nullptr);

    ASSERT_TRUE(output.Init(std::make_unique<SocketVirtualCameraController>(settings)));
    VirtualCameraController* socket = output.GetImplementation();
    ASSERT_NE(socket, nullptr);
    EXPECT_TRUE(output.InitStreaming());
    EXPECT_FALSE(output.Init(&unknown));
    EXPECT_EQ(output.GetImplementation(), socket) << "an unknown kind keeps the present output";
    output.SetEnabled(true);
    EXPECT_TRUE(output.IsEnabled());
    output.SetEnabled(false);
    output.Shutdown();
    EXPECT_FALSE(output.InitStreaming());
}

}  // namespace
}  // namespace lorimo::nimbo::internal
