#include "engine/platform/linux/LinuxHost.h"

#include <spawn.h>
#include <sys/wait.h>

#include <cctype>
#include <cstring>
#include <thread>

#include "foundation/HTTPRequest.h"
#include "foundation/Log.h"

extern char** environ;

namespace lorimo::platform {

namespace {

struct HostHooks {
    std::mutex mutex;
    LinuxHost::URLHandler urlHandler;
    LinuxHost::MediaPlayerFactory mediaPlayerFactory;
};
HostHooks& Hooks() {
    static HostHooks hooks;
    return hooks;
}

// The scheme of an absolute URL in lower case, or empty when the text has none.
std::string SchemeOf(const std::string& url) {
    const size_t colon = url.find(':');
    if (colon == std::string::npos || colon == 0) return {};
    if (!std::isalpha(static_cast<unsigned char>(url[0]))) return {};
    std::string scheme;
    for (size_t i = 0; i < colon; ++i) {
        const auto c = static_cast<unsigned char>(url[i]);
        if (!std::isalnum(c) && c != '+' && c != '-' && c != '.') return {};
        scheme += static_cast<char>(std::tolower(c));
    }
    return scheme;
}

// What a log line may show of a link: scheme, host and path, never the query, which can hold
// tokens.
std::string Loggable(const std::string& url) {
    return url.substr(0, url.find_first_of("?#"));
}

}  // namespace

LinuxHost::LinuxHost(std::string opener) : opener_(std::move(opener)) {}

bool LinuxHost::IsOpenableScheme(const std::string& scheme) {
    return scheme == "http" || scheme == "https" || scheme == "mailto";
}

void LinuxHost::OpenURL(const std::string& url) {
    const std::string normalized = NormalizeURL(url);
    const std::string scheme = SchemeOf(normalized);
    if (scheme.empty()) {
        LogFormat(LOG_WARN, "LinuxHost: Refusing to open invalid URL \"%s\"", Loggable(url));
        return;
    }
    URLHandler handler;
    {
        std::lock_guard<std::mutex> guard(Hooks().mutex);
        handler = Hooks().urlHandler;
    }
    if (handler) {
        handler(normalized);
        return;
    }
    if (!IsOpenableScheme(scheme)) {
        LogFormat(LOG_WARN, "LinuxHost: Refusing to open a URL with the scheme \"%s\"", scheme);
        return;
    }
    // No shell: the link is one argument and cannot become a command or an option (it starts
    // with its scheme).
    std::vector<char*> argv = {opener_.data(), const_cast<char*>(normalized.c_str()), nullptr};
    pid_t pid = 0;
    const int error = posix_spawnp(&pid, opener_.c_str(), nullptr, nullptr, argv.data(), environ);
    if (error != 0) {
        LogFormat(LOG_ERROR, "LinuxHost::OpenURL: cannot run %s: %s", opener_, std::strerror(error));
        return;
    }
    // Reap the opener without making the caller wait for it.
    std::thread([pid] {
        int status = 0;
        waitpid(pid, &status, 0);
    }).detach();
}

int32_t LinuxHost::HostMediaPlayerType(int32_t engineType) {
    switch (engineType) {
    case 0:
        return 1;
    case 1:
        return 2;
    case 2:
        return 0;
    case 3:
        return 3;
    default:
        return 4;
    }
}

std::unique_ptr<MediaPlayer> LinuxHost::CreateMediaPlayer(int32_t type) {
    MediaPlayerFactory factory;
    {
        std::lock_guard<std::mutex> guard(Hooks().mutex);
        factory = Hooks().mediaPlayerFactory;
    }
    if (factory) {
        if (std::unique_ptr<MediaPlayer> player = factory(type, HostMediaPlayerType(type))) return player;
    }
    // Without a factory the player exists and does nothing.
    return std::make_unique<MediaPlayer>(type);
}

void LinuxHost::SetClipboardText(const std::string& text) {
    std::lock_guard<std::mutex> guard(clipboardMutex_);
    clipboard_ = text;
}

std::string LinuxHost::GetClipboardText() {
    std::lock_guard<std::mutex> guard(clipboardMutex_);
    return clipboard_;
}

bool LinuxHost::HasClipboardText() {
    return !GetClipboardText().empty();
}

void LinuxHost::SetURLHandler(URLHandler handler) {
    std::lock_guard<std::mutex> guard(Hooks().mutex);
    Hooks().urlHandler = std::move(handler);
}

void LinuxHost::SetMediaPlayerFactory(MediaPlayerFactory factory) {
    std::lock_guard<std::mutex> guard(Hooks().mutex);
    Hooks().mediaPlayerFactory = std::move(factory);
}

void InstallLinuxHost(std::string opener) {
    SetHostFactory([opener = std::move(opener)]() -> std::shared_ptr<HostInterface> {
        return std::make_shared<LinuxHost>(opener);
    });
}

}  // namespace lorimo::platform
