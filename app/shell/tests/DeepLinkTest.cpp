#include <gtest/gtest.h>

#include <QUrl>

#include <map>
#include <set>
#include <memory>
#include <vector>

#include "app/shell/DeepLink.h"
#include "app/shell/URLEventDispatcher.h"

namespace lorimo::shell {
namespace {

TEST(DeepLinkTest, LinksClassifyByPatternInCaseOrder) {
    struct Case {
        const char* url;
        std::optional<DeepLinkType> type;
    };
    const Case cases[] = {
        {"lorimo-video://login/native?token=abc", DeepLinkType::webLogin},
        {"lorimo-video://welcome", DeepLinkType::welcome},
        {"lorimo-video://welcome/", DeepLinkType::welcome},
        {"lorimo-video://welcome/x", std::nullopt},
        {"lorimo-video://create/from-ppt", DeepLinkType::createPPTImport},
        {"lorimo-video://go-live/from-video/presentation/4f2a9", DeepLinkType::goLiveFromVideoPresentation},
        {"lorimo-video://go-live/from-video/presentation/a/b", std::nullopt},
        {"lorimo-video://go-live/from-video/lite/", DeepLinkType::goLiveFromEmptyLite},
        {"lorimo-video://go-live/from-video/lite/4f2a9", DeepLinkType::goLiveFromVideoLite},
        {"lorimo-video://go-live/from-presentation/p81kq", DeepLinkType::goLiveFromPresentation},
        {"lorimo-video://gdrive-import/from-video/", DeepLinkType::googleDriveImport},
        {"lorimo-video://gdrive-import/token/?token=t&expiresAt=5", DeepLinkType::googleDriveToken},
        {"lorimo-video://dropbox-import/from-video/?data=eA", DeepLinkType::dropboxImport},
        {"lorimo-video-remote://remote-live/zoomapp/?token=t", DeepLinkType::remoteControl},
        {"lorimo-video-remote://remote-live/webex", DeepLinkType::remoteControl},
        {"lorimo-video-remote://remote-live/teams/", DeepLinkType::remoteControl},
        {"lorimo-video://open/?source=assistant", DeepLinkType::open},
        {"lorimo-video://open", std::nullopt},
        {"lorimo-video://WELCOME", std::nullopt},
        {"https://welcome", std::nullopt},
        {"/home/user/talk.lv", std::nullopt},
        {"", std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(deepLinkType(QString::fromUtf8(c.url)), c.type) << c.url;
}

TEST(DeepLinkTest, RawValuesRoundTripAndSchemesAreRecognised) {
    for (DeepLinkType type : kAllDeepLinkTypes) EXPECT_EQ(deepLinkTypeFromRawValue(rawValue(type)), type);
    EXPECT_FALSE(deepLinkTypeFromRawValue("lorimo-video://welcome/"));
    EXPECT_TRUE(hasDeepLinkScheme("lorimo-video://anything"));
    EXPECT_TRUE(hasDeepLinkScheme("lorimo-video-remote://remote-live/x/"));
    EXPECT_FALSE(hasDeepLinkScheme("file:///etc/passwd"));
    EXPECT_FALSE(hasDeepLinkScheme("lorimo-videox://welcome"));
    EXPECT_FALSE(hasDeepLinkScheme("/tmp/lorimo-video:file"));
}

TEST(DeepLinkTest, TheSourceAndTheRemoteAppAreReadExactly) {
    struct Case {
        const char* url;
        std::optional<DeepLinkSource> source;
    };
    const Case sources[] = {
        {"lorimo-video://open/?source=assistant", DeepLinkSource::assistant},
        {"lorimo-video://open/?x=1&source=assistant&source=other", DeepLinkSource::assistant},
        {"lorimo-video://open/?source=Assistant", std::nullopt},
        {"lorimo-video://open/?source=", std::nullopt},
        {"lorimo-video://open/?source", std::nullopt},
        {"lorimo-video://open/?source=other&source=assistant", std::nullopt},
        {"lorimo-video://open/?source=assist%61nt", DeepLinkSource::assistant},
        {"lorimo-video://open/", std::nullopt},
        {"lorimo-video://open/#source=assistant", std::nullopt},
    };
    for (const Case& c : sources) EXPECT_EQ(deepLinkSource(QUrl(c.url)), c.source) << c.url;

    EXPECT_EQ(remoteControllerApp(QUrl("lorimo-video-remote://remote-live/zoomapp/?token=t")), RemoteControllerApp::zoom);
    EXPECT_EQ(remoteControllerApp(QUrl("lorimo-video-remote://remote-live/webex")), RemoteControllerApp::webex);
    EXPECT_EQ(remoteControllerApp(QUrl("lorimo-video-remote://remote-live/teams/")), std::nullopt);
    EXPECT_EQ(remoteControllerApp(QUrl("lorimo-video-remote://remote-live/ZOOMAPP/")), std::nullopt);

    // The payload of the go-live links is the decoded last component, as data.
    EXPECT_EQ(lastPathComponent(QUrl("lorimo-video://go-live/from-presentation/p81kq?x=1")), "p81kq");
    EXPECT_EQ(lastPathComponent(QUrl("lorimo-video://go-live/from-video/lite/a%2Fb")), "a/b");
    EXPECT_EQ(lastPathComponent(QUrl("lorimo-video://welcome/")), "");
}

TEST(DeepLinkTest, TheSchemeErrorNamesTheUnregisteredSchemes) {
    DeepLinkError error{{"lorimo-video-remote"}};
    EXPECT_EQ(error.localizedDescription(), "Unregistered custom URL schemes: [\"lorimo-video-remote\"].");
    error.unregisteredURLSchemes.insert("lorimo-video");
    EXPECT_EQ(error.loggedError().localizedDescription,
              "Unregistered custom URL schemes: [\"lorimo-video\", \"lorimo-video-remote\"].");
    EXPECT_EQ(error.loggedError().domain, "com.lorimo.DeepLinkError");
    EXPECT_EQ(error.loggedError().code, 0);
    EXPECT_EQ(deepLinkScheme(DeepLinkType::remoteControl), "lorimo-video-remote");
    EXPECT_EQ(deepLinkScheme(DeepLinkType::open), "lorimo-video");
}

struct RecordingHandler final : DeepLinkHandler {
    std::vector<std::pair<DeepLinkType, QUrl>> links;
    void handleDeepLink(DeepLinkType type, const QUrl& url) override { links.emplace_back(type, url); }
};

// The pattern of the picker interactors: register when made, and when destroyed unregister only
// while the registered handler is still this one.
struct Picker final : DeepLinkHandler, std::enable_shared_from_this<Picker> {
    URLEventDispatcherProtocol& dispatcher;
    std::vector<QUrl> links;
    explicit Picker(URLEventDispatcherProtocol& d) : dispatcher(d) {}
    void handleDeepLink(DeepLinkType, const QUrl& url) override { links.push_back(url); }
    ~Picker() override {
        if (!dispatcher.handler(DeepLinkType::dropboxImport)) dispatcher.unregisterHandler(DeepLinkType::dropboxImport);
    }
};

struct FakeErrorLogger final : logging::ErrorLoggerProtocol {
    std::vector<logging::LoggedError> errors;
    void record(const logging::LoggedError& e, const std::map<std::string, std::string>&) override { record(e); }
    void record(const logging::LoggedError& e) override { errors.push_back(e); }
};

struct FakeRegistrar final : URLSchemeRegistrarProtocol {
    std::set<std::string> registered;
    std::vector<std::string> asked;
    int registrations = 0;
    bool isDefaultHandler(const std::string& scheme) override {
        asked.push_back(scheme);
        return registered.count(scheme) > 0;
    }
    void registerApplication() override { ++registrations; }
};

TEST(URLEventDispatcherTest, LinksReachTheNewestLiveHandlerOfTheirType) {
    auto logger = std::make_shared<FakeErrorLogger>();
    URLEventDispatcher dispatcher(logger, std::make_shared<FakeRegistrar>());
    EXPECT_FALSE(dispatcher.lastReceivedURL());

    auto older = std::make_shared<RecordingHandler>();
    auto newer = std::make_shared<RecordingHandler>();
    dispatcher.registerHandler(older, DeepLinkType::welcome);
    dispatcher.registerHandler(newer, DeepLinkType::welcome);
    EXPECT_EQ(dispatcher.handler(DeepLinkType::welcome), newer);
    dispatcher.handleURLEvent("lorimo-video://welcome/");
    EXPECT_TRUE(older->links.empty());
    ASSERT_EQ(newer->links.size(), 1u);
    EXPECT_EQ(newer->links[0].first, DeepLinkType::welcome);

    // A handler released without unregistering leaves its key; its links are dropped.
    auto gone = std::make_shared<RecordingHandler>();
    dispatcher.registerHandler(gone, DeepLinkType::createPPTImport);
    gone.reset();
    EXPECT_EQ(dispatcher.handler(DeepLinkType::createPPTImport), nullptr);
    dispatcher.handleURLEvent("lorimo-video://create/from-ppt");
    EXPECT_EQ(dispatcher.lastReceivedURL(), QUrl("lorimo-video://create/from-ppt"));

    dispatcher.unregisterHandler(DeepLinkType::welcome);
    dispatcher.handleURLEvent("lorimo-video://welcome");
    EXPECT_EQ(newer->links.size(), 1u);
    EXPECT_TRUE(logger->errors.empty());
}

TEST(URLEventDispatcherTest, AReleasedOlderPickerLeavesTheNewerOneRegistered) {
    URLEventDispatcher dispatcher(nullptr, nullptr);
    auto first = std::make_shared<Picker>(dispatcher);
    dispatcher.registerHandler(first, DeepLinkType::dropboxImport);
    auto second = std::make_shared<Picker>(dispatcher);
    dispatcher.registerHandler(second, DeepLinkType::dropboxImport);
    first.reset();
    EXPECT_EQ(dispatcher.handler(DeepLinkType::dropboxImport), second);
    dispatcher.handleURLEvent("lorimo-video://dropbox-import/from-video/?data=eA");
    ASSERT_EQ(second->links.size(), 1u);
    // The query reaches the handler as data, exactly as sent.
    EXPECT_EQ(second->links[0].query(), "data=eA");
}

TEST(URLEventDispatcherTest, EveryParsedURLIsRememberedButOnlyLinksAreHandled) {
    URLEventDispatcher dispatcher(nullptr, nullptr);
    auto handler = std::make_shared<RecordingHandler>();
    for (DeepLinkType type : kAllDeepLinkTypes) dispatcher.registerHandler(handler, type);

    dispatcher.handleURLEvent("https://example.com/page?q=1");
    EXPECT_EQ(dispatcher.lastReceivedURL(), QUrl("https://example.com/page?q=1"));
    dispatcher.handleURLEvent("lorimo-video://open");  // no pattern matches
    EXPECT_EQ(dispatcher.lastReceivedURL(), QUrl("lorimo-video://open"));
    EXPECT_TRUE(handler->links.empty());

    // Text that is no URL, empty text and oversized text change nothing.
    for (const QString& text : {QString("lorimo-video://welcome/ bad space"), QString(), QString("%zz"),
                                QString("lorimo-video://welcome/?x=") + QString(URLEventDispatcher::kMaximumURLLength, 'a')}) {
        dispatcher.handleURLEvent(text);
        EXPECT_EQ(dispatcher.lastReceivedURL(), QUrl("lorimo-video://open")) << text.left(40).toStdString();
    }
    EXPECT_TRUE(handler->links.empty());

    dispatcher.handleURLEvent("lorimo-video-remote://remote-live/zoomapp/?token=t%26x");
    ASSERT_EQ(handler->links.size(), 1u);
    EXPECT_EQ(handler->links[0].first, DeepLinkType::remoteControl);
}

TEST(URLEventDispatcherTest, TheSchemeCheckReRegistersAndRecordsOnlyWhenASchemeIsMissing) {
    std::vector<DeepLinkType> all(kAllDeepLinkTypes.begin(), kAllDeepLinkTypes.end());
    {
        auto logger = std::make_shared<FakeErrorLogger>();
        auto registrar = std::make_shared<FakeRegistrar>();
        registrar->registered = {"lorimo-video", "lorimo-video-remote"};
        URLEventDispatcher(logger, registrar).verifyURLSchemes(all);
        EXPECT_EQ(registrar->registrations, 0);
        EXPECT_TRUE(logger->errors.empty());
        EXPECT_EQ(registrar->asked, (std::vector<std::string>{"lorimo-video", "lorimo-video-remote"}));
    }
    {
        auto logger = std::make_shared<FakeErrorLogger>();
        auto registrar = std::make_shared<FakeRegistrar>();
        registrar->registered = {"lorimo-video"};
        URLEventDispatcher(logger, registrar).verifyURLSchemes(all);
        EXPECT_EQ(registrar->registrations, 1);
        ASSERT_EQ(logger->errors.size(), 1u);
        EXPECT_EQ(logger->errors[0].localizedDescription, "Unregistered custom URL schemes: [\"lorimo-video-remote\"].");
    }
}

}  // namespace
}  // namespace lorimo::shell
