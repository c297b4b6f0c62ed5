#include "app/shell/URLEventDispatcher.h"

#include <QLoggingCategory>
#include <QProcess>
#include <QStandardPaths>

#include <set>

Q_LOGGING_CATEGORY(lcDeepLinks, "lorimo.deeplinks", QtInfoMsg)

namespace lorimo::shell {
namespace {

constexpr int kProgramTimeoutMs = 10000;

// Runs a program with fixed arguments; its standard output, or none when it did not run or failed.
std::optional<QString> run(const QString& program, const QStringList& arguments) {
    QProcess process;
    process.setProgram(program);
    process.setArguments(arguments);
    process.setStandardInputFile(QProcess::nullDevice());
    process.start();
    if (!process.waitForFinished(kProgramTimeoutMs)) {
        process.kill();
        process.waitForFinished(1000);
        qCWarning(lcDeepLinks) << program << "did not finish";
        return std::nullopt;
    }
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) return std::nullopt;
    return QString::fromUtf8(process.readAllStandardOutput());
}

QString mimeType(const std::string& scheme) { return QStringLiteral("x-scheme-handler/") + QString::fromStdString(scheme); }

}  // namespace

bool XdgURLSchemeRegistrar::isDefaultHandler(const std::string& scheme) {
    const auto answer = run(QStringLiteral("xdg-mime"), {QStringLiteral("query"), QStringLiteral("default"), mimeType(scheme)});
    return answer && answer->trimmed() == QLatin1String(kDesktopEntry);
}

void XdgURLSchemeRegistrar::registerApplication() {
    // Only an installed entry can be the schemes' handler; a build run from its folder has none
    // and leaves the user's associations alone.
    const QString entry = QStandardPaths::locate(QStandardPaths::ApplicationsLocation, QLatin1String(kDesktopEntry));
    if (entry.isEmpty()) {
        qCWarning(lcDeepLinks) << "The desktop entry" << kDesktopEntry << "is not installed; the link schemes stay unregistered";
        return;
    }
    QStringList arguments{QStringLiteral("default"), QLatin1String(kDesktopEntry)};
    std::set<std::string> schemes;
    for (DeepLinkType type : kAllDeepLinkTypes) schemes.insert(deepLinkScheme(type));
    for (const std::string& scheme : schemes) arguments << mimeType(scheme);
    if (!run(QStringLiteral("xdg-mime"), arguments)) qCWarning(lcDeepLinks) << "xdg-mime could not register the link schemes";
    // The folder that holds the entry gets its cache of handlers rebuilt.
    const QString folder = entry.left(entry.lastIndexOf('/'));
    if (!run(QStringLiteral("update-desktop-database"), {folder}))
        qCWarning(lcDeepLinks) << "update-desktop-database did not update" << folder;
}

URLEventDispatcher::URLEventDispatcher(std::shared_ptr<logging::ErrorLoggerProtocol> errorLogger,
                                       std::shared_ptr<URLSchemeRegistrarProtocol> schemeRegistrar)
    : errorLogger_(std::move(errorLogger)), schemeRegistrar_(std::move(schemeRegistrar)) {}

void URLEventDispatcher::registerHandler(const std::shared_ptr<DeepLinkHandler>& handler, DeepLinkType type) {
    std::unique_lock lock(mutex_);
    deepLinkHandlers_[std::string(rawValueOf(type))] = handler;
}

void URLEventDispatcher::unregisterHandler(DeepLinkType type) {
    std::unique_lock lock(mutex_);
    deepLinkHandlers_.erase(std::string(rawValueOf(type)));
}

std::shared_ptr<DeepLinkHandler> URLEventDispatcher::handler(DeepLinkType type) {
    std::shared_lock lock(mutex_);
    auto it = deepLinkHandlers_.find(std::string(rawValueOf(type)));
    return it == deepLinkHandlers_.end() ? nullptr : it->second.lock();
}

std::optional<QUrl> URLEventDispatcher::lastReceivedURL() {
    std::lock_guard lock(lastMutex_);
    return lastReceivedURL_;
}

void URLEventDispatcher::handleURLEvent(const QString& urlText) {
    if (urlText.isEmpty() || urlText.size() > kMaximumURLLength) return;
    const QUrl url(urlText, QUrl::StrictMode);
    if (!url.isValid()) return;
    {
        std::lock_guard lock(lastMutex_);
        lastReceivedURL_ = url;
    }
    const auto type = deepLinkType(urlText);
    if (!type) return;
    // Dropped without a word when nobody takes the type: there is no queue of pending links.
    if (auto target = handler(*type)) target->handleDeepLink(*type, url);
}

void URLEventDispatcher::verifyURLSchemes(const std::vector<DeepLinkType>& types) {
    if (!schemeRegistrar_) return;
    DeepLinkError error;
    std::set<std::string> checked;
    for (DeepLinkType type : types) {
        const std::string scheme = deepLinkScheme(type);
        if (!checked.insert(scheme).second) continue;
        if (!schemeRegistrar_->isDefaultHandler(scheme)) error.unregisteredURLSchemes.insert(scheme);
    }
    if (error.unregisteredURLSchemes.empty()) return;
    schemeRegistrar_->registerApplication();
    if (errorLogger_) errorLogger_->record(error.loggedError());
}

}  // namespace lorimo::shell
