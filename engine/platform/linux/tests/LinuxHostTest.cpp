#include "engine/platform/linux/LinuxHost.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>
#include <vector>

#include "engine/platform/linux/SystemInfo.h"
#include "foundation/testing/LogCapture.h"
#include "foundation/testing/TempDir.h"

namespace lorimo::platform {
namespace {

using namespace std::chrono_literals;

// An opener that appends its one argument to a file.
std::string MakeOpener(const test::TempDir& dir) {
    const std::string script = dir / "opener.sh";
    std::ofstream(script) << "#!/bin/sh\nprintf '%s\\n' \"$1\" >> \"" << dir / "opened.txt" << "\"\n";
    chmod(script.c_str(), 0755);
    return script;
}

std::string WaitForFile(const std::string& path, size_t lines) {
    for (int i = 0; i < 1000; ++i) {
        std::string text = test::TempDir::Read(path);
        if (static_cast<size_t>(std::count(text.begin(), text.end(), '\n')) >= lines) return text;
        std::this_thread::sleep_for(10ms);
    }
    return test::TempDir::Read(path);
}

TEST(LinuxHost, OpensOnlyAllowedSchemesWithoutAShell) {
    test::TempDir dir;
    test::LogCapture log;
    LinuxHost host(MakeOpener(dir));
    const struct {
        const char* url;
        bool opened;
        const char* logged;
    } cases[] = {
        {"https://example.org/a b?x=1", true, nullptr},
        {"mailto:someone@example.org", true, nullptr},
        {"file:///etc/passwd", false, "Refusing to open a URL with the scheme \"file\""},
        {"javascript:alert(1)", false, "\"javascript\""},
        {"lorimo-video://open", false, "\"lorimo-video\""},
        {"-e /bin/sh", false, "Refusing to open invalid URL \"-e /bin/sh\""},
        {"no scheme here", false, "Refusing to open invalid URL"},
    };
    size_t expectedLines = 0;
    for (const auto& c : cases) {
        host.OpenURL(c.url);
        if (c.opened) ++expectedLines;
        if (c.logged) {
            EXPECT_TRUE(log.Contains(c.logged)) << c.url;
        }
    }
    // Each link starts its own opener process, so the lines may arrive in either order.
    const std::string opened = WaitForFile(dir / "opened.txt", expectedLines);
    std::vector<std::string> lines;
    for (size_t start = 0, end; (end = opened.find('\n', start)) != std::string::npos; start = end + 1)
        lines.push_back(opened.substr(start, end - start));
    std::sort(lines.begin(), lines.end());
    EXPECT_EQ(lines, (std::vector<std::string>{"https://example.org/a%20b?x=1", "mailto:someone@example.org"}));
}

TEST(LinuxHost, URLHandlerSeesNormalisedLinks) {
    std::vector<std::string> seen;
    LinuxHost::SetURLHandler([&](const std::string& url) { seen.push_back(url); });
    LinuxHost host("/nonexistent-opener");
    host.OpenURL("https://example.org/%7Ex y");
    LinuxHost::SetURLHandler(nullptr);
    EXPECT_EQ(seen, (std::vector<std::string>{"https://example.org/~x%20y"}));
}

TEST(LinuxHost, MediaPlayerTypesClipboardAndRegistration) {
    std::vector<int32_t> asked;
    LinuxHost::SetMediaPlayerFactory([&](int32_t engineType, int32_t hostType) {
        asked.push_back(hostType);
        return std::make_unique<MediaPlayer>(engineType);
    });
    LinuxHost host;
    for (int32_t t : {0, 1, 2, 3, 7}) EXPECT_EQ(host.CreateMediaPlayer(t)->GetType(), t);
    EXPECT_EQ(asked, (std::vector<int32_t>{1, 2, 0, 3, 4}));
    LinuxHost::SetMediaPlayerFactory(nullptr);
    EXPECT_NE(host.CreateMediaPlayer(1), nullptr);  // a player that does nothing

    EXPECT_FALSE(host.HasClipboardText());
    host.SetClipboardText("copied");
    EXPECT_TRUE(host.HasClipboardText());
    EXPECT_EQ(host.GetClipboardText(), "copied");

    // platform::Init creates the installed host and registers it; after release a lookup is null.
    InstallLinuxHost();
    platform::Init();
    auto registered = ServicesImpl::Get().GetService<HostInterface>();
    ASSERT_NE(registered, nullptr);
    EXPECT_EQ(registered, GetHostInterface());
    EXPECT_EQ(StaticObjectId<HostInterface>::value, 0);
    registered.reset();
    ReleaseHostInterface();
    EXPECT_EQ(ServicesImpl::Get().GetService<HostInterface>(), nullptr);
    SetHostFactory(nullptr);
}

TEST(SystemInfo, DescribesThisMachine) {
    SetGPUDescriptionProvider([] { return std::string("llvmpipe"); });
    ScreenInfo screen{3840, 2160, 600.0f, 2.0f};
    SystemInfo info = GetSystemInfo(&screen);
    SetGPUDescriptionProvider(nullptr);
    EXPECT_EQ(info.architecture, "x64");
    EXPECT_EQ(info.osVersion.rfind("Linux ", 0), 0u);
    EXPECT_GT(info.cpuThreadCount, 0);
    EXPECT_GT(info.memoryMb, 0);
    EXPECT_EQ(info.gpuDescription, "llvmpipe");
    EXPECT_EQ(info.screenPixelWidth, 3840);
    EXPECT_NEAR(info.screenDpi, 1920 / 600.0f * 25.4f, 0.01);
    EXPECT_EQ(info.backingScaleFactor, 2.0f);
    EXPECT_EQ(GetSystemInfo().screenPixelWidth, 0);
}

}  // namespace
}  // namespace lorimo::platform
