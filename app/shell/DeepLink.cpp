#include "app/shell/DeepLink.h"

#include <QByteArray>
#include <QStringList>
#include <QUrlQuery>

namespace lorimo::shell {
namespace {

struct ParsedLink {
    std::optional<QString> scheme;
    std::optional<QString> host;
    QStringList pathComponents;
};

qsizetype firstOf(const QString& text, QStringView characters) {
    for (qsizetype i = 0; i < text.size(); ++i)
        if (characters.contains(text[i])) return i;
    return -1;
}

// Splits a link the way the patterns are written: scheme, host as written (no case folding), and
// path components with a leading "/" component; a trailing slash adds none. Query and fragment
// play no part. Segments are percent-decoded.
ParsedLink parse(const QString& text) {
    ParsedLink link;
    QString rest = text;
    const qsizetype colon = rest.indexOf(':');
    const qsizetype firstDelimiter = firstOf(rest, u"/?#");
    if (colon > 0 && (firstDelimiter < 0 || colon < firstDelimiter)) {
        link.scheme = rest.left(colon);
        rest = rest.mid(colon + 1);
    }
    const qsizetype end = firstOf(rest, u"?#");
    if (end >= 0) rest = rest.left(end);
    if (rest.startsWith(QLatin1String("//"))) {
        rest = rest.mid(2);
        const qsizetype slash = rest.indexOf('/');
        link.host = slash < 0 ? rest : rest.left(slash);
        rest = slash < 0 ? QString() : rest.mid(slash);
    }
    if (rest.isEmpty()) return link;
    if (rest.startsWith('/')) link.pathComponents << QStringLiteral("/");
    for (const QString& segment : rest.split('/', Qt::SkipEmptyParts))
        link.pathComponents << QString::fromUtf8(QByteArray::fromPercentEncoding(segment.toUtf8()));
    return link;
}

bool matches(const ParsedLink& pattern, const ParsedLink& url) {
    if (pattern.scheme != url.scheme || pattern.host != url.host) return false;
    const auto& p = pattern.pathComponents;
    const auto& u = url.pathComponents;
    if (p.size() != u.size()) return p.isEmpty() && u.size() == 1 && u.front() == QLatin1String("/");
    for (qsizetype i = 0; i < p.size(); ++i)
        if (p[i] != QLatin1String("*") && p[i] != u[i]) return false;
    return true;
}

// The patterns, parsed once, in matching order.
const std::vector<std::pair<DeepLinkType, ParsedLink>>& patterns() {
    static const std::vector<std::pair<DeepLinkType, ParsedLink>> parsed = [] {
        std::vector<std::pair<DeepLinkType, ParsedLink>> list;
        for (DeepLinkType type : kAllDeepLinkTypes) list.emplace_back(type, parse(rawValue(type)));
        return list;
    }();
    return parsed;
}

}  // namespace

QString rawValue(DeepLinkType type) {
    const std::string_view raw = rawValueOf(type);
    return QString::fromUtf8(raw.data(), qsizetype(raw.size()));
}

std::optional<DeepLinkType> deepLinkTypeFromRawValue(const QString& raw) {
    return caseForRawValue<DeepLinkType>(std::string_view(raw.toStdString()));
}

std::optional<DeepLinkType> deepLinkType(const QString& url) {
    const ParsedLink parsed = parse(url);
    for (const auto& [type, pattern] : patterns())
        if (matches(pattern, parsed)) return type;
    return std::nullopt;
}

bool isCloudImportLink(DeepLinkType type) {
    return type == DeepLinkType::googleDriveImport || type == DeepLinkType::googleDriveToken ||
           type == DeepLinkType::dropboxImport;
}

bool hasDeepLinkScheme(const QString& url) {
    const ParsedLink parsed = parse(url);
    return parsed.scheme == QString(kDeepLinkScheme) || parsed.scheme == QString(kRemoteDeepLinkScheme);
}

std::string deepLinkScheme(DeepLinkType type) {
    const std::string_view raw = rawValueOf(type);
    return std::string(raw.substr(0, raw.find(':')));
}

std::optional<DeepLinkSource> deepLinkSource(const QUrl& url) {
    if (!url.hasQuery()) return std::nullopt;
    const QUrlQuery query(url);
    for (const auto& [name, value] : query.queryItems(QUrl::FullyDecoded)) {
        if (name != QLatin1String("source")) continue;
        return caseForRawValue<DeepLinkSource>(std::string_view(value.toStdString()));
    }
    return std::nullopt;
}

QString lastPathComponent(const QUrl& url) {
    const QStringList components = parse(url.toString(QUrl::FullyEncoded)).pathComponents;
    if (components.isEmpty() || components.last() == QLatin1String("/")) return {};
    return components.last();
}

std::optional<RemoteControllerApp> remoteControllerApp(const QUrl& url) {
    return caseForRawValue<RemoteControllerApp>(std::string_view(lastPathComponent(url).toStdString()));
}

std::string DeepLinkError::localizedDescription() const {
    std::string list = "[";
    bool first = true;
    for (const std::string& scheme : unregisteredURLSchemes) {
        if (!first) list += ", ";
        first = false;
        list += "\"" + scheme + "\"";
    }
    return "Unregistered custom URL schemes: " + list + "].";
}

logging::LoggedError DeepLinkError::loggedError() const { return {kDomain, 0, localizedDescription()}; }

}  // namespace lorimo::shell
