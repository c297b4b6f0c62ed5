#pragma once

// Opens the maker's web pages and other web addresses in the user's browser. Only http, https and
// mailto addresses are opened; anything else (files, custom schemes) is refused and logged.

#include <QUrl>

#include <map>
#include <memory>

#include "app/services/ServiceError.h"
#include "app/shell/ShellServices.h"

namespace lorimo::shell {

// What actually opens an address: the desktop's default browser or mail program.
class ExternalURLOpenerProtocol {
public:
    virtual ~ExternalURLOpenerProtocol() = default;
    virtual bool openURL(const QUrl& url) = 0;
};

class DesktopURLOpener final : public ExternalURLOpenerProtocol {
public:
    bool openURL(const QUrl& url) override;
};

class URLOpener final : public URLOpenerProtocol {
public:
    // The maker's web site until the configuration names another.
    static constexpr const char* kDefaultServiceHost = "https://lorimo.video";

    URLOpener(std::shared_ptr<services::ServiceHostProtocol> serviceHost,
              std::shared_ptr<ExternalURLOpenerProtocol> externalURLOpener,
              std::map<QString, QString> defaultTrackingParameters);

    // With an empty map the address is opened unchanged; otherwise each item is appended to its
    // query, name and value percent-encoded.
    bool open(const QUrl& url, const std::map<QString, QString>& parameters) override;
    bool openWebPage(WebPage page) override;
    QUrl serviceHost() override;
    std::map<QString, QString> defaultTrackingParameters() override { return defaultTrackingParameters_; }

    // The address with the items appended (what open() hands the browser).
    static QUrl withQueryItems(const QUrl& url, const std::map<QString, QString>& parameters);
    static bool isOpenable(const QUrl& url);

private:
    std::shared_ptr<services::ServiceHostProtocol> serviceHost_;
    std::shared_ptr<ExternalURLOpenerProtocol> externalURLOpener_;
    std::map<QString, QString> defaultTrackingParameters_;
};

}  // namespace lorimo::shell
