#pragma once

// The services the launch, the main router and the main module use, as interfaces. Each is
// implemented by the module that owns it; the launch reaches them only through the container.

#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "bridge/LOLorimoNimboApplicationProtocol.h"

class QWidget;

namespace lorimo::shell {

class UserDefaultsProtocol;

// The application object's windows.
class WindowProviderProtocol {
public:
    virtual ~WindowProviderProtocol() = default;
    // Every top-level window, shown or not (Qt's own helper windows left out).
    virtual QList<QWidget*> windows() = 0;
    virtual QWidget* keyWindow() = 0;
};

class AutolaunchManagerDelegate {
public:
    virtual ~AutolaunchManagerDelegate() = default;
    virtual void autolaunchManagerDidUpdate(bool isSupported, bool isEnabled) = 0;
};

// Starting the application when a conferencing program picks up the virtual camera.
class AutolaunchManagerProtocol {
public:
    virtual ~AutolaunchManagerProtocol() = default;
    // Whether the link is the assistant's open link ("open" with source "assistant").
    virtual bool isLaunchedByAssistant(const QUrl& url) = 0;
    virtual void setup() = 0;
    virtual void setAutolaunchEnabled(bool enabled) = 0;
    virtual std::shared_ptr<bridge::LOVirtualCameraControllerProtocol> virtualCameraController() = 0;
    // The suite shared with the assistant.
    virtual std::shared_ptr<UserDefaultsProtocol> sharedUserDefaults() = 0;
    virtual void addDelegate(const std::shared_ptr<AutolaunchManagerDelegate>& delegate) = 0;
    virtual void removeDelegate(const AutolaunchManagerDelegate* delegate) = 0;
};

class UpdateManagerProtocol {
public:
    virtual ~UpdateManagerProtocol() = default;
    virtual bool hasUpdater() = 0;
    // Whether the updater would take a "check for updates" command now.
    virtual bool canCheckForUpdates() = 0;
    // In the background at launch; user-started from the menu.
    virtual void checkForUpdates(bool inBackground) = 0;
};

// The documents opened lately, as absolute paths.
class RecentFileServiceProtocol {
public:
    virtual ~RecentFileServiceProtocol() = default;
    virtual void addRecentFile(const QString& path) = 0;
    virtual QStringList recentFiles() = 0;
};

// Opens the maker's web pages in the browser.
class URLOpenerProtocol {
public:
    enum class WebPage { community, help, keyboardShortcuts };
    virtual ~URLOpenerProtocol() = default;
    // Opens the address with the query items added; whether it opened.
    virtual bool open(const QUrl& url, const std::map<QString, QString>& parameters) = 0;
    virtual bool openWebPage(WebPage page) = 0;
    virtual QUrl serviceHost() = 0;
    virtual std::map<QString, QString> defaultTrackingParameters() = 0;
};

class SystemInfoProviderProtocol {
public:
    virtual ~SystemInfoProviderProtocol() = default;
    // The processor's brand name, when the system tells it.
    virtual std::optional<std::string> cpuBrandString() = 0;
};

// The event sink of module presenters (the shared event logger).
class MainEventDelegate {
public:
    virtual ~MainEventDelegate() = default;
};

}  // namespace lorimo::shell
