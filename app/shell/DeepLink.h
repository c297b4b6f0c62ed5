#pragma once

// Links of the two custom schemes ("lorimo-video", "lorimo-video-remote") that web pages, the
// cloud-file pickers, companion applications and the virtual-camera assistant open the
// application with. A link is classified into a DeepLinkType by its pattern and handed to the one
// handler registered for that type.

#include <QString>
#include <QUrl>

#include <array>
#include <memory>
#include <optional>
#include <vector>

namespace lorimo::shell {

// The cases in matching order; each one's raw value is its URL pattern.
enum class DeepLinkType {
    webLogin,
    welcome,
    createPPTImport,
    goLiveFromVideoPresentation,
    goLiveFromEmptyLite,
    goLiveFromVideoLite,
    goLiveFromPresentation,
    googleDriveImport,
    googleDriveToken,
    dropboxImport,
    remoteControl,
    open,
};

inline constexpr std::array<DeepLinkType, 12> kAllDeepLinkTypes = {
    DeepLinkType::webLogin,          DeepLinkType::welcome,
    DeepLinkType::createPPTImport,   DeepLinkType::goLiveFromVideoPresentation,
    DeepLinkType::goLiveFromEmptyLite, DeepLinkType::goLiveFromVideoLite,
    DeepLinkType::goLiveFromPresentation, DeepLinkType::googleDriveImport,
    DeepLinkType::googleDriveToken,  DeepLinkType::dropboxImport,
    DeepLinkType::remoteControl,     DeepLinkType::open,
};

// "lorimo-video", "lorimo-video-remote".
inline constexpr const char* kDeepLinkScheme = "lorimo-video";
inline constexpr const char* kRemoteDeepLinkScheme = "lorimo-video-remote";

QString rawValue(DeepLinkType type);
std::optional<DeepLinkType> deepLinkTypeFromRawValue(const QString& raw);
// The type of a link, or none: the first pattern whose scheme, host and path components match.
std::optional<DeepLinkType> deepLinkType(const QString& url);
// The cloud-import types, which the main router leaves to the pickers.
bool isCloudImportLink(DeepLinkType type);
// Whether text is a link of one of the two schemes (what a second launch may hand over).
bool hasDeepLinkScheme(const QString& url);

class DeepLinkHandler {
public:
    virtual ~DeepLinkHandler() = default;
    virtual void handleDeepLink(DeepLinkType type, const QUrl& url) = 0;
};

// Receives the links the application is asked to open and passes each to its type's handler.
class URLEventDispatcherProtocol {
public:
    virtual ~URLEventDispatcherProtocol() = default;
    // Registers the handler (held weakly) for a type, replacing the one before.
    virtual void registerHandler(const std::shared_ptr<DeepLinkHandler>& handler, DeepLinkType type) = 0;
    virtual void unregisterHandler(DeepLinkType type) = 0;
    virtual std::shared_ptr<DeepLinkHandler> handler(DeepLinkType type) = 0;
    // The link of the most recent URL event, whether or not it was a deep link.
    virtual std::optional<QUrl> lastReceivedURL() = 0;
    // A link the application was asked to open (the get-URL event): remembered, classified and
    // handed to its handler; anything else is ignored.
    virtual void handleURLEvent(const QString& urlText) = 0;
    // Checks that the system hands every given type's scheme to this application.
    virtual void verifyURLSchemes(const std::vector<DeepLinkType>& types) = 0;
};

}  // namespace lorimo::shell
