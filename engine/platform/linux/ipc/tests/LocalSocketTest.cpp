#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/platform/linux/ipc/LocalSocket.h"

namespace lorimo::ipc {
namespace {

class TempDir {
public:
    TempDir() {
        char pattern[] = "/tmp/lorimo-ipc-XXXXXX";
        path = ::mkdtemp(pattern);
    }
    ~TempDir() { std::filesystem::remove_all(path); }
    std::string path;
};

TEST(IpcLocalSocket, ConnectsChecksThePeerAndCarriesMessagesBothWays) {
    TempDir dir;
    const std::string path = dir.path + "/endpoint";
    std::string error;
    const int listener = ListenLocal(path, error);
    ASSERT_GE(listener, 0) << error;
    EXPECT_EQ(AcceptLocal(listener), -1) << "nobody is waiting yet";
    const int client = ConnectLocal(path, error);
    ASSERT_GE(client, 0) << error;
    const int server = AcceptLocal(listener);
    ASSERT_GE(server, 0);

    int32_t pid = 0;
    EXPECT_TRUE(CheckPeer(server, &pid));
    EXPECT_EQ(pid, ::getpid());

    Dictionary nothing;
    EXPECT_EQ(ReceiveMessage(server, nothing, error), ReceiveStatus::WouldBlock);
    Dictionary hello;
    hello.SetInteger("version", 6);
    ASSERT_TRUE(SendMessage(client, hello, error)) << error;
    Dictionary got;
    ASSERT_EQ(ReceiveMessage(server, got, error), ReceiveStatus::Message) << error;
    EXPECT_EQ(got.GetInteger("version"), 6u);

    ::close(client);
    EXPECT_EQ(ReceiveMessage(server, got, error), ReceiveStatus::Closed);

    // A second listener on the same path replaces the stale socket file.
    ::close(listener);
    const int again = ListenLocal(path, error);
    EXPECT_GE(again, 0) << error;
    ::close(again);
    ::close(server);
}

TEST(IpcLocalSocket, RefusesPacketsThatAreTooLongOrNotDictionaries) {
    int pair[2];
    ASSERT_EQ(::socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, pair), 0);
    std::string error;
    Dictionary got;

    std::vector<uint8_t> huge(kMaxMessageBytes + 100, 'x');
    ASSERT_EQ(::send(pair[0], huge.data(), huge.size(), 0), ssize_t(huge.size()));
    EXPECT_EQ(ReceiveMessage(pair[1], got, error), ReceiveStatus::Refused);
    EXPECT_EQ(error, "message truncated");

    const char garbage[] = "not a dictionary";
    ASSERT_GT(::send(pair[0], garbage, sizeof garbage, 0), 0);
    EXPECT_EQ(ReceiveMessage(pair[1], got, error), ReceiveStatus::Refused);
    EXPECT_EQ(error, "not a dictionary");

    // The socket still carries good messages afterwards.
    Dictionary ok;
    ok.SetBool("clientRejected", true);
    ASSERT_TRUE(SendMessage(pair[0], ok, error));
    EXPECT_EQ(ReceiveMessage(pair[1], got, error), ReceiveStatus::Message);
    EXPECT_TRUE(got.GetBool("clientRejected"));
    ::close(pair[0]);
    ::close(pair[1]);
}

TEST(IpcLocalSocket, PrivateFoldersMustBeOursAndClosed) {
    TempDir dir;
    std::string error;
    const std::string folder = dir.path + "/lorimo-video";
    ASSERT_TRUE(PreparePrivateDirectory(folder, error)) << error;
    struct stat st {};
    ASSERT_EQ(::stat(folder.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);

    ::chmod(folder.c_str(), 0755);
    EXPECT_FALSE(PreparePrivateDirectory(folder, error)) << "a folder others can enter is refused";
    ::chmod(folder.c_str(), 0700);

    const std::string file = dir.path + "/plain";
    ::close(::open(file.c_str(), O_CREAT | O_WRONLY, 0600));
    EXPECT_FALSE(PreparePrivateDirectory(file, error));
    const std::string link = dir.path + "/link";
    ASSERT_EQ(::symlink(folder.c_str(), link.c_str()), 0);
    EXPECT_FALSE(PreparePrivateDirectory(link, error)) << "a symbolic link is not the folder itself";

    const char* old = std::getenv("XDG_RUNTIME_DIR");
    const std::string saved = old ? old : "";
    ::setenv("XDG_RUNTIME_DIR", dir.path.c_str(), 1);
    EXPECT_EQ(RuntimeDirectory(error), folder);
    ::setenv("XDG_RUNTIME_DIR", "relative", 1);
    EXPECT_EQ(RuntimeDirectory(error), "");
    if (old) ::setenv("XDG_RUNTIME_DIR", saved.c_str(), 1); else ::unsetenv("XDG_RUNTIME_DIR");
}

TEST(IpcLocalSocket, ExecutablePathOfAProcess) {
    const std::string self = ExecutablePath(::getpid());
    EXPECT_FALSE(self.empty());
    EXPECT_EQ(self, std::filesystem::read_symlink("/proc/self/exe").string());
    EXPECT_EQ(ExecutablePath(0), "");
    EXPECT_EQ(ExecutablePath(-5), "");
}

}  // namespace
}  // namespace lorimo::ipc
