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
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "app/logging/ErrorLoggerProtocol.h"
#include "app/shell/KeyLists.h"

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

template <>
struct RawValues<DeepLinkType> {
    static constexpr std::array<std::pair<DeepLinkType, std::string_view>, 12> cases{{
        {DeepLinkType::webLogin, "lorimo-video://login/native"},
        {DeepLinkType::welcome, "lorimo-video://welcome"},
        {DeepLinkType::createPPTImport, "lorimo-video://create/from-ppt"},
        {DeepLinkType::goLiveFromVideoPresentation, "lorimo-video://go-live/from-video/presentation/*"},
        {DeepLinkType::goLiveFromEmptyLite, "lorimo-video://go-live/from-video/lite"},
        {DeepLinkType::goLiveFromVideoLite, "lorimo-video://go-live/from-video/lite/*"},
        {DeepLinkType::goLiveFromPresentation, "lorimo-video://go-live/from-presentation/*"},
        {DeepLinkType::googleDriveImport, "lorimo-video://gdrive-import/from-video/"},
        {DeepLinkType::googleDriveToken, "lorimo-video://gdrive-import/token/"},
        {DeepLinkType::dropboxImport, "lorimo-video://dropbox-import/from-video/"},
        {DeepLinkType::remoteControl, "lorimo-video-remote://remote-live/*/"},
        {DeepLinkType::open, "lorimo-video://open/"},
    }};
};
LORIMO_RAW_VALUE_IDENTITY(DeepLinkType)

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
// The scheme of a pattern ("lorimo-video" or "lorimo-video-remote").
std::string deepLinkScheme(DeepLinkType type);

// The value of the link's first "source" query item, when it is "assistant" exactly; none for a
// link without query items, without a "source" item, with an empty or any other value.
std::optional<DeepLinkSource> deepLinkSource(const QUrl& url);
// The companion application a remote-live link names in its last path component; none for any
// other text.
std::optional<RemoteControllerApp> remoteControllerApp(const QUrl& url);
// The link's last path component (the identifier the go-live links carry), decoded; empty when the
// path has none.
QString lastPathComponent(const QUrl& url);

// Schemes the system does not hand to this application.
struct DeepLinkError {
    static constexpr const char* kDomain = "com.lorimo.DeepLinkError";
    std::set<std::string> unregisteredURLSchemes;
    // "Unregistered custom URL schemes: ["lorimo-video-remote"]."
    std::string localizedDescription() const;
    logging::LoggedError loggedError() const;
};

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
