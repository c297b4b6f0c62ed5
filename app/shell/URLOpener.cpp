#include "app/shell/URLOpener.h"

#include <QDesktopServices>
#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcURLOpener, "lorimo.urlopener", QtInfoMsg)

namespace lorimo::shell {

bool DesktopURLOpener::openURL(const QUrl& url) { return QDesktopServices::openUrl(url); }

URLOpener::URLOpener(std::shared_ptr<services::ServiceHostProtocol> serviceHost,
                     std::shared_ptr<ExternalURLOpenerProtocol> externalURLOpener,
                     std::map<QString, QString> defaultTrackingParameters)
    : serviceHost_(std::move(serviceHost)),
      externalURLOpener_(std::move(externalURLOpener)),
      defaultTrackingParameters_(std::move(defaultTrackingParameters)) {}

bool URLOpener::isOpenable(const QUrl& url) {
    if (!url.isValid()) return false;
    const QString scheme = url.scheme().toLower();
    if (scheme == QLatin1String("mailto")) return true;
    return (scheme == QLatin1String("http") || scheme == QLatin1String("https")) && !url.host().isEmpty();
}

QUrl URLOpener::withQueryItems(const QUrl& url, const std::map<QString, QString>& parameters) {
    if (parameters.empty()) return url;
    QByteArray query = url.query(QUrl::FullyEncoded).toUtf8();
    for (const auto& [name, value] : parameters) {
        if (!query.isEmpty()) query += '&';
        query += QUrl::toPercentEncoding(name) + '=' + QUrl::toPercentEncoding(value);
    }
    QUrl result = url;
    result.setQuery(QString::fromUtf8(query), QUrl::StrictMode);
    return result.isValid() ? result : url;
}

bool URLOpener::open(const QUrl& url, const std::map<QString, QString>& parameters) {
    if (!isOpenable(url)) {
        // Only the scheme: the rest of a refused address may carry what a log must not.
        qCWarning(lcURLOpener).noquote() << "Refused to open an address with the scheme" << url.scheme().left(32);
        return false;
    }
    return externalURLOpener_ && externalURLOpener_->openURL(withQueryItems(url, parameters));
}

bool URLOpener::openWebPage(WebPage page) {
    const char* path = "/";
    switch (page) {
    case WebPage::community: path = "/community"; break;
    case WebPage::help: path = "/help"; break;
    case WebPage::keyboardShortcuts: path = "/help/keyboard-shortcuts"; break;
    }
    QUrl url = serviceHost();
    QString base = url.path();
    if (base.endsWith('/')) base.chop(1);
    url.setPath(base + QString::fromUtf8(path));
    return open(url, {});
}

QUrl URLOpener::serviceHost() {
    if (!serviceHost_) return QUrl(QString::fromUtf8(kDefaultServiceHost));
    return QUrl(QString::fromStdString(serviceHost_->url().absoluteString()));
}

}  // namespace lorimo::shell
