#include <gtest/gtest.h>

#include "app/shell/DeepLink.h"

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

}  // namespace
}  // namespace lorimo::shell
