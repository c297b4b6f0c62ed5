#include "app/shell/DeepLink.h"

#include <QByteArray>
#include <QRegularExpression>
#include <QStringList>

namespace lorimo::shell {
namespace {

struct ParsedLink {
    std::optional<QString> scheme;
    std::optional<QString> host;
    QStringList pathComponents;
};

// Splits a link the way the patterns are written: scheme, host as written (no case folding), and
// path components with a leading "/" component; a trailing slash adds none. Query and fragment
// play no part.
ParsedLink parse(const QString& text) {
    ParsedLink link;
    QString rest = text;
    const qsizetype colon = rest.indexOf(':');
    const qsizetype firstDelimiter = rest.indexOf(QRegularExpression("[/?#]"));
    if (colon > 0 && (firstDelimiter < 0 || colon < firstDelimiter)) {
        link.scheme = rest.left(colon);
        rest = rest.mid(colon + 1);
    }
    const qsizetype end = rest.indexOf(QRegularExpression("[?#]"));
    if (end >= 0) rest = rest.left(end);
    if (rest.startsWith("//")) {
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
    if (p.size() != u.size()) return p.isEmpty() && u.size() == 1 && u.front() == "/";
    for (qsizetype i = 0; i < p.size(); ++i)
        if (p[i] != "*" && p[i] != u[i]) return false;
    return true;
}

}  // namespace

QString rawValue(DeepLinkType type) {
    switch (type) {
    case DeepLinkType::webLogin: return QStringLiteral("lorimo-video://login/native");
    case DeepLinkType::welcome: return QStringLiteral("lorimo-video://welcome");
    case DeepLinkType::createPPTImport: return QStringLiteral("lorimo-video://create/from-ppt");
    case DeepLinkType::goLiveFromVideoPresentation: return QStringLiteral("lorimo-video://go-live/from-video/presentation/*");
    case DeepLinkType::goLiveFromEmptyLite: return QStringLiteral("lorimo-video://go-live/from-video/lite");
    case DeepLinkType::goLiveFromVideoLite: return QStringLiteral("lorimo-video://go-live/from-video/lite/*");
    case DeepLinkType::goLiveFromPresentation: return QStringLiteral("lorimo-video://go-live/from-presentation/*");
    case DeepLinkType::googleDriveImport: return QStringLiteral("lorimo-video://gdrive-import/from-video/");
    case DeepLinkType::googleDriveToken: return QStringLiteral("lorimo-video://gdrive-import/token/");
    case DeepLinkType::dropboxImport: return QStringLiteral("lorimo-video://dropbox-import/from-video/");
    case DeepLinkType::remoteControl: return QStringLiteral("lorimo-video-remote://remote-live/*/");
    case DeepLinkType::open: return QStringLiteral("lorimo-video://open/");
    }
    return {};
}

std::optional<DeepLinkType> deepLinkTypeFromRawValue(const QString& raw) {
    for (DeepLinkType type : kAllDeepLinkTypes)
        if (rawValue(type) == raw) return type;
    return std::nullopt;
}

std::optional<DeepLinkType> deepLinkType(const QString& url) {
    const ParsedLink parsed = parse(url);
    for (DeepLinkType type : kAllDeepLinkTypes)
        if (matches(parse(rawValue(type)), parsed)) return type;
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

}  // namespace lorimo::shell
