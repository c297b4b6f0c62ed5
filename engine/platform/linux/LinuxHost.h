#pragma once
// The host on Linux. Links go to the application's URL handler when one is installed, otherwise
// to the desktop's opener (xdg-open), and only with the schemes that may be opened. The
// clipboard is kept in the process until the application installs the desktop's.

#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "engine/runtime/Host.h"

namespace lorimo::platform {

class LinuxHost : public HostInterface {
public:
    using URLHandler = std::function<void(const std::string& url)>;
    using MediaPlayerFactory = std::function<std::unique_ptr<MediaPlayer>(int32_t engineType, int32_t hostType)>;

    // `opener` is the program that opens a link (run without a shell, the link its one argument).
    explicit LinuxHost(std::string opener = "xdg-open");

    void OpenURL(const std::string& url) override;
    std::unique_ptr<MediaPlayer> CreateMediaPlayer(int32_t type) override;
    void SetClipboardText(const std::string& text) override;
    std::string GetClipboardText() override;
    bool HasClipboardText() override;

    // The application's link dispatcher, which sees every link after normalisation.
    static void SetURLHandler(URLHandler handler);
    static void SetMediaPlayerFactory(MediaPlayerFactory factory);

    // The host's player type for an engine type: 0 → 1, 1 → 2, 2 → 0, 3 → 3, other → 4.
    static int32_t HostMediaPlayerType(int32_t engineType);
    // The schemes the opener is given: http, https, mailto.
    static bool IsOpenableScheme(const std::string& scheme);

private:
    std::string opener_;
    std::mutex clipboardMutex_;
    std::string clipboard_;
};

// Makes platform::Init create a LinuxHost.
void InstallLinuxHost(std::string opener = "xdg-open");

}  // namespace lorimo::platform
