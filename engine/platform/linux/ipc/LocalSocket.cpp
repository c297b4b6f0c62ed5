#include "engine/platform/linux/ipc/LocalSocket.h"

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace lorimo::ipc {
namespace {

std::string Errno(const char* what) { return std::string(what) + ": " + std::strerror(errno); }

bool FillAddress(const std::string& path, sockaddr_un& address, std::string& error) {
    std::memset(&address, 0, sizeof address);
    address.sun_family = AF_UNIX;
    if (path.empty() || path.size() >= sizeof address.sun_path || path.find('\0') != std::string::npos) {
        error = "socket path too long";
        return false;
    }
    std::memcpy(address.sun_path, path.data(), path.size());
    return true;
}

}  // namespace

bool PreparePrivateDirectory(const std::string& path, std::string& error) {
    if (::mkdir(path.c_str(), 0700) != 0 && errno != EEXIST) {
        error = Errno("mkdir");
        return false;
    }
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0) {
        error = Errno("stat");
        return false;
    }
    if (!S_ISDIR(st.st_mode) || st.st_uid != ::geteuid()) {
        error = "not our own folder: " + path;
        return false;
    }
    if ((st.st_mode & 077) != 0) {
        error = "folder open to others: " + path;
        return false;
    }
    return true;
}

std::string RuntimeDirectory(std::string& error) {
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (!runtime || runtime[0] != '/') {
        error = "XDG_RUNTIME_DIR is not set";
        return {};
    }
    std::string path = std::string(runtime) + "/lorimo-video";
    if (!PreparePrivateDirectory(path, error)) return {};
    return path;
}

int ListenLocal(const std::string& path, std::string& error) {
    sockaddr_un address;
    if (!FillAddress(path, address, error)) return -1;
    const int fd = ::socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0) {
        error = Errno("socket");
        return -1;
    }
    struct stat st {};
    if (::lstat(path.c_str(), &st) == 0 && S_ISSOCK(st.st_mode)) ::unlink(path.c_str());
    if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || ::listen(fd, 16) != 0) {
        error = Errno("bind");
        ::close(fd);
        return -1;
    }
    return fd;
}

int ConnectLocal(const std::string& path, std::string& error) {
    sockaddr_un address;
    if (!FillAddress(path, address, error)) return -1;
    const int fd = ::socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        error = Errno("socket");
        return -1;
    }
    int r;
    do {
        r = ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
    } while (r != 0 && errno == EINTR);
    if (r != 0) {
        error = Errno("connect");
        ::close(fd);
        return -1;
    }
    // Non-blocking from here on: nobody waits on a peer.
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
    return fd;
}

int AcceptLocal(int listener) { return ::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK); }

bool CheckPeer(int socket, int32_t* pid) {
    ucred credentials{};
    socklen_t length = sizeof credentials;
    if (::getsockopt(socket, SOL_SOCKET, SO_PEERCRED, &credentials, &length) != 0 || length != sizeof credentials)
        return false;
    if (pid) *pid = credentials.pid;
    return credentials.uid == ::geteuid();
}

ReceiveStatus ReceiveMessage(int socket, Dictionary& out, std::string& error) {
    out.Clear();
    // One byte more than the largest message, so that a longer packet shows as truncated.
    std::vector<uint8_t> buffer(kMaxMessageBytes + 1);
    alignas(cmsghdr) char control[CMSG_SPACE(sizeof(int) * kMaxFds)];
    iovec io{buffer.data(), buffer.size()};
    msghdr message{};
    message.msg_iov = &io;
    message.msg_iovlen = 1;
    message.msg_control = control;
    message.msg_controllen = sizeof control;
    ssize_t n;
    do {
        n = ::recvmsg(socket, &message, MSG_DONTWAIT | MSG_CMSG_CLOEXEC);
    } while (n < 0 && errno == EINTR);
    if (n < 0) {
        if (errno == EAGAIN || errno == EWOULDBLOCK) return ReceiveStatus::WouldBlock;
        error = Errno("recvmsg");
        return ReceiveStatus::Closed;
    }
    std::vector<int> fds;
    for (cmsghdr* c = CMSG_FIRSTHDR(&message); c; c = CMSG_NXTHDR(&message, c)) {
        if (c->cmsg_level != SOL_SOCKET || c->cmsg_type != SCM_RIGHTS) continue;
        const size_t count = (c->cmsg_len - CMSG_LEN(0)) / sizeof(int);
        for (size_t i = 0; i < count; ++i) {
            int fd;
            std::memcpy(&fd, CMSG_DATA(c) + i * sizeof(int), sizeof fd);
            fds.push_back(fd);
        }
    }
    if (n == 0 && fds.empty()) return ReceiveStatus::Closed;
    if ((message.msg_flags & (MSG_TRUNC | MSG_CTRUNC)) != 0) {
        for (int fd : fds) ::close(fd);
        error = "message truncated";
        return ReceiveStatus::Refused;
    }
    if (!Decode(buffer.data(), size_t(n), fds.data(), fds.size(), out, error)) return ReceiveStatus::Refused;
    return ReceiveStatus::Message;
}

bool SendMessage(int socket, const Dictionary& dictionary, std::string& error) {
    std::vector<uint8_t> bytes;
    std::vector<int> fds;
    if (!Encode(dictionary, bytes, fds)) {
        error = "message too large";
        return false;
    }
    iovec io{bytes.data(), bytes.size()};
    msghdr message{};
    message.msg_iov = &io;
    message.msg_iovlen = 1;
    alignas(cmsghdr) char control[CMSG_SPACE(sizeof(int) * kMaxFds)];
    if (!fds.empty()) {
        message.msg_control = control;
        message.msg_controllen = CMSG_SPACE(sizeof(int) * fds.size());
        cmsghdr* c = CMSG_FIRSTHDR(&message);
        c->cmsg_level = SOL_SOCKET;
        c->cmsg_type = SCM_RIGHTS;
        c->cmsg_len = CMSG_LEN(sizeof(int) * fds.size());
        std::memcpy(CMSG_DATA(c), fds.data(), sizeof(int) * fds.size());
    }
    ssize_t n;
    do {
        n = ::sendmsg(socket, &message, MSG_DONTWAIT | MSG_NOSIGNAL);
    } while (n < 0 && errno == EINTR);
    if (n != ssize_t(bytes.size())) {
        error = n < 0 ? Errno("sendmsg") : "short send";
        return false;
    }
    return true;
}

std::string ExecutablePath(int32_t pid, const std::string& procRoot) {
    if (pid <= 0) return {};
    const std::string link = procRoot + "/" + std::to_string(pid) + "/exe";
    char buffer[4096];
    const ssize_t n = ::readlink(link.c_str(), buffer, sizeof buffer);
    if (n <= 0 || size_t(n) >= sizeof buffer) return {};
    return std::string(buffer, size_t(n));
}

}  // namespace lorimo::ipc
