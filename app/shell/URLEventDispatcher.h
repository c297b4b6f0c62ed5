#pragma once

// The one receiver of the links the application is asked to open (from the command line and from
// a second launch through the instance socket): it remembers the last one, classifies it and hands
// it to the handler registered for its type. Handlers are held weakly; a later registration for a
// type replaces the earlier one. At start it checks that the desktop hands both link schemes to
// this application, re-registers it when not, and records the error.

#include <QUrl>

#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <shared_mutex>
#include <string>
#include <vector>

#include "app/logging/ErrorLoggerProtocol.h"
#include "app/shell/DeepLink.h"

namespace lorimo::shell {

// Which program the desktop opens a URL scheme with, and registering this one.
class URLSchemeRegistrarProtocol {
public:
    virtual ~URLSchemeRegistrarProtocol() = default;
    // Whether links of the scheme open in this application.
    virtual bool isDefaultHandler(const std::string& scheme) = 0;
    // Makes this application the handler of every scheme its desktop entry declares.
    virtual void registerApplication() = 0;
};

// Through xdg-utils: "xdg-mime query default x-scheme-handler/<scheme>" names the desktop entry
// that opens a scheme; "xdg-mime default <entry> x-scheme-handler/..." and
// "update-desktop-database" register ours when it is installed. Programs run with fixed
// arguments, never through a shell.
class XdgURLSchemeRegistrar final : public URLSchemeRegistrarProtocol {
public:
    static constexpr const char* kDesktopEntry = "lorimo-video.desktop";
    bool isDefaultHandler(const std::string& scheme) override;
    void registerApplication() override;
};

class URLEventDispatcher final : public URLEventDispatcherProtocol {
public:
    // Longer text is not a link anyone sends; it is ignored.
    static constexpr qsizetype kMaximumURLLength = 64 * 1024;

    URLEventDispatcher(std::shared_ptr<logging::ErrorLoggerProtocol> errorLogger,
                       std::shared_ptr<URLSchemeRegistrarProtocol> schemeRegistrar);

    void registerHandler(const std::shared_ptr<DeepLinkHandler>& handler, DeepLinkType type) override;
    void unregisterHandler(DeepLinkType type) override;
    std::shared_ptr<DeepLinkHandler> handler(DeepLinkType type) override;
    std::optional<QUrl> lastReceivedURL() override;
    void handleURLEvent(const QString& urlText) override;
    void verifyURLSchemes(const std::vector<DeepLinkType>& types) override;

private:
    std::shared_ptr<logging::ErrorLoggerProtocol> errorLogger_;
    std::shared_ptr<URLSchemeRegistrarProtocol> schemeRegistrar_;
    std::shared_mutex mutex_;  // guards deepLinkHandlers_
    // Keyed by the type's raw value; a released handler leaves its key, and a lookup finds none.
    std::map<std::string, std::weak_ptr<DeepLinkHandler>> deepLinkHandlers_;
    std::mutex lastMutex_;
    std::optional<QUrl> lastReceivedURL_;
};

}  // namespace lorimo::shell
