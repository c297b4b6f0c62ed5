#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/platform/linux/ipc/Dictionary.h"
#include "engine/platform/linux/ipc/LocalSocket.h"

namespace lorimo::ipc {
namespace {

bool IsOpen(int fd) { return ::fcntl(fd, F_GETFD) != -1; }

ino_t InodeOf(int fd) {
    struct stat st {};
    ::fstat(fd, &st);
    return st.st_ino;
}

// The wire form written by hand, so that the decoder is tested against the format and not only
// against its own encoder.
struct Bytes {
    std::vector<uint8_t> b;
    Bytes& Raw(std::initializer_list<uint8_t> bytes) {
        b.insert(b.end(), bytes);
        return *this;
    }
    Bytes& Text(const std::string& s) {
        b.insert(b.end(), s.begin(), s.end());
        return *this;
    }
    Bytes& U16(uint16_t v) { return Raw({uint8_t(v), uint8_t(v >> 8)}); }
    Bytes& U32(uint32_t v) { return Raw({uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)}); }
    Bytes& U64(uint64_t v) {
        for (int i = 0; i < 8; ++i) b.push_back(uint8_t(v >> (8 * i)));
        return *this;
    }
    Bytes& Header(uint32_t count) { return Text("LVD1").U32(count); }
    Bytes& Key(ValueKind kind, const std::string& key) { return Raw({uint8_t(kind)}).U16(uint16_t(key.size())).Text(key); }
};

TEST(IpcDictionary, EveryValueKindSurvivesASocketRoundTripWithItsDescriptors) {
    int pair[2];
    ASSERT_EQ(::socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, pair), 0);
    int pipeFds[2];
    ASSERT_EQ(::pipe2(pipeFds, O_CLOEXEC), 0);

    Dictionary message;
    message.SetInteger("version", 6);
    message.SetInteger("big", ~uint64_t(0));
    message.SetBool("yes", true);
    message.SetBool("no", false);
    message.SetString("text", "caf\xC3\xA9");
    message.SetData("data", std::string("\0\xFF\x01", 3));
    message.SetEndpoint("endpoint", "/run/user/1/lorimo-video/producer");
    message.SetFd("fd", pipeFds[0]);
    message.SetSurface("surface", pipeFds[1]);
    std::string error;
    ASSERT_TRUE(SendMessage(pair[0], message, error)) << error;

    Dictionary got;
    ASSERT_EQ(ReceiveMessage(pair[1], got, error), ReceiveStatus::Message) << error;
    EXPECT_EQ(got.Size(), 9u);
    EXPECT_EQ(got.GetInteger("version"), 6u);
    EXPECT_EQ(got.GetInteger("big"), ~uint64_t(0));
    EXPECT_TRUE(got.GetBool("yes"));
    EXPECT_FALSE(got.GetBool("no"));
    ASSERT_NE(got.Find("no"), nullptr);
    EXPECT_EQ(got.Find("no")->kind, ValueKind::Boolean);
    EXPECT_EQ(got.GetString("text"), "caf\xC3\xA9");
    EXPECT_EQ(got.GetString("data"), std::string("\0\xFF\x01", 3));
    EXPECT_EQ(got.Find("endpoint")->kind, ValueKind::Endpoint);
    EXPECT_EQ(got.GetString("endpoint"), "/run/user/1/lorimo-video/producer");
    const int readEnd = got.Find("fd")->fd;
    const int writeEnd = got.TakeFd("surface");
    EXPECT_EQ(got.Find("surface")->fd, -1) << "taken";
    EXPECT_EQ(InodeOf(readEnd), InodeOf(pipeFds[0])) << "the descriptor names the same pipe";
    EXPECT_EQ(InodeOf(writeEnd), InodeOf(pipeFds[1]));

    // Missing values and values of another kind read as empty.
    EXPECT_EQ(got.GetInteger("missing"), 0u);
    EXPECT_EQ(got.GetInteger("text"), 0u);
    EXPECT_FALSE(got.GetBool("version"));

    got.Clear();
    EXPECT_FALSE(IsOpen(readEnd)) << "received descriptors belong to the dictionary";
    EXPECT_TRUE(IsOpen(writeEnd)) << "a taken descriptor belongs to the caller";
    EXPECT_TRUE(IsOpen(pipeFds[0])) << "descriptors set for sending stay the sender's";
    ::close(writeEnd);
    ::close(pipeFds[0]);
    ::close(pipeFds[1]);
    ::close(pair[0]);
    ::close(pair[1]);
}

TEST(IpcDictionary, RefusesBadMessagesAndClosesTheirDescriptors) {
    const std::string longKey(300, 'k');
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        size_t fds;
        const char* error;
    };
    const std::vector<Case> cases = {
        {"empty", {}, 0, "truncated"},
        {"wrong magic", Bytes().Text("XVD1").U32(0).b, 0, "not a dictionary"},
        {"count without entries", Bytes().Header(1).b, 0, "truncated"},
        {"too many entries", Bytes().Header(65).b, 0, "too many entries"},
        {"integer cut short", Bytes().Header(1).Key(ValueKind::Integer, "v").Raw({6, 0, 0}).b, 0, "truncated"},
        {"key length zero", Bytes().Header(1).Raw({1}).U16(0).U64(6).b, 0, "bad key length"},
        {"key longer than the limit", Bytes().Header(1).Raw({1}).U16(300).Text(longKey).U64(6).b, 0, "bad key length"},
        {"key beyond the message", Bytes().Header(1).Raw({1}).U16(40).Text("short").b, 0, "truncated"},
        {"string length beyond the message",
         Bytes().Header(1).Key(ValueKind::String, "s").U32(0xFFFFFFF0u).Text("abc").b, 0, "length beyond the message"},
        {"data length one too many", Bytes().Header(1).Key(ValueKind::Data, "d").U32(4).Text("abc").b, 0,
         "length beyond the message"},
        {"unknown kind", Bytes().Header(1).Key(ValueKind(9), "x").U64(0).b, 0, "unknown value kind"},
        {"boolean other than 0 or 1", Bytes().Header(1).Key(ValueKind::Boolean, "b").Raw({2}).b, 0, "bad boolean"},
        {"endpoint with a zero byte", Bytes().Header(1).Key(ValueKind::Endpoint, "e").U32(3).Raw({'a', 0, 'b'}).b, 0,
         "bad endpoint"},
        {"duplicate key",
         Bytes().Header(2).Key(ValueKind::Integer, "v").U64(1).Key(ValueKind::Integer, "v").U64(2).b, 0,
         "duplicate key"},
        {"bytes after the last entry", Bytes().Header(0).Raw({0}).b, 0, "bytes after the last entry"},
        {"descriptor index without descriptors", Bytes().Header(1).Key(ValueKind::Surface, "surface").U32(0).b, 0,
         "descriptor index out of range"},
        {"descriptor index past the last", Bytes().Header(1).Key(ValueKind::Fd, "fd").U32(2).b, 2,
         "descriptor index out of range"},
        {"one descriptor named twice",
         Bytes().Header(2).Key(ValueKind::Fd, "a").U32(0).Key(ValueKind::Fd, "b").U32(0).b, 2,
         "descriptor named twice"},
        {"descriptor that no value names", Bytes().Header(1).Key(ValueKind::Integer, "v").U64(6).b, 1,
         "descriptor count mismatch"},
        {"more descriptors than allowed", Bytes().Header(0).b, kMaxFds + 1, "too many descriptors"},
    };
    for (const Case& c : cases) {
        std::vector<int> fds;
        for (size_t i = 0; i < c.fds; ++i) fds.push_back(::open("/dev/null", O_RDONLY | O_CLOEXEC));
        Dictionary out;
        out.SetInteger("stale", 1);
        std::string error;
        EXPECT_FALSE(Decode(c.bytes.data(), c.bytes.size(), fds.data(), fds.size(), out, error)) << c.name;
        EXPECT_EQ(error, c.error) << c.name;
        EXPECT_EQ(out.Size(), 0u) << c.name << ": nothing half-read is left";
        for (int fd : fds) EXPECT_FALSE(IsOpen(fd)) << c.name << ": refused descriptors are closed";
    }
}

TEST(IpcDictionary, TheHandWrittenFormDecodesAndEncodingKeepsItsBounds) {
    const std::vector<uint8_t> hello =
        Bytes().Header(2).Key(ValueKind::Integer, "preferredFormat").U64(1).Key(ValueKind::Integer, "version").U64(6).b;
    Dictionary out;
    std::string error;
    ASSERT_TRUE(Decode(hello.data(), hello.size(), nullptr, 0, out, error)) << error;
    EXPECT_EQ(out.GetInteger("version"), 6u);
    EXPECT_EQ(out.GetInteger("preferredFormat"), 1u);
    std::vector<uint8_t> again;
    std::vector<int> fds;
    ASSERT_TRUE(Encode(out, again, fds));
    EXPECT_EQ(again, hello) << "keys are written in order, so the same dictionary gives the same bytes";

    Dictionary tooMany;
    for (size_t i = 0; i <= kMaxEntries; ++i) tooMany.SetInteger("k" + std::to_string(i), i);
    EXPECT_FALSE(Encode(tooMany, again, fds));
    Dictionary tooLong;
    tooLong.SetData("blob", std::string(kMaxMessageBytes, 'x'));
    EXPECT_FALSE(Encode(tooLong, again, fds));
    Dictionary badKey;
    badKey.SetInteger(std::string(kMaxKeyBytes + 1, 'k'), 1);
    EXPECT_FALSE(Encode(badKey, again, fds));
    Dictionary tooManyFds;
    for (size_t i = 0; i <= kMaxFds; ++i) tooManyFds.SetFd("fd" + std::to_string(i), 0);
    EXPECT_FALSE(Encode(tooManyFds, again, fds));
}

}  // namespace
}  // namespace lorimo::ipc
