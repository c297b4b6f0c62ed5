#include <gtest/gtest.h>

#include <unordered_set>

#include "app/shell/DeepLink.h"
#include "app/shell/KeyLists.h"

namespace lorimo::shell {
namespace {

TEST(KeyListsTest, ValuesCompareAndHashByTheirRawValue) {
    // Text raw values: equal exactly when the texts are.
    for (DocumentType a : allCases<DocumentType>())
        for (DocumentType b : allCases<DocumentType>())
            EXPECT_EQ(a == b, rawValueOf(a) == rawValueOf(b));
    EXPECT_EQ(rawValueOf(DocumentType::lite), "lite");
    EXPECT_EQ(caseForRawValue<DocumentType>(std::string_view("navo")), DocumentType::navo);
    for (const char* text : {"Lite", "lite ", "", "navo\\n"})
        EXPECT_FALSE(caseForRawValue<DocumentType>(std::string_view(text))) << text;
    EXPECT_EQ(hashByRawValue(DocumentType::lite), std::hash<std::string_view>{}("lite"));
    // The same text in two types hashes the same.
    EXPECT_EQ(hashByRawValue(RemoteControllerApp::webex), std::hash<std::string_view>{}("webex"));

    // Number raw values compare the numbers.
    EXPECT_EQ(rawValueOf(FontSize::large), 29.0);
    EXPECT_EQ(caseForRawValue<FontSize>(42.0), FontSize::extraLarge);
    EXPECT_FALSE(caseForRawValue<FontSize>(42.5));
    EXPECT_FALSE(FontSize::small == FontSize::medium);

    // Two preview sizes share 300 by 168, so they are one value.
    EXPECT_TRUE(PreviewSize::contentSidebarPreview == PreviewSize::remotePreview);
    EXPECT_FALSE(PreviewSize::contentSidebarPreview == PreviewSize::nextFramePreview);
    EXPECT_EQ(hashByRawValue(PreviewSize::contentSidebarPreview), hashByRawValue(PreviewSize::remotePreview));
    std::unordered_set<PreviewSize, RawValueHash<PreviewSize>> sizes(
        {PreviewSize::contentSidebarPreview, PreviewSize::remotePreview, PreviewSize::nextFramePreview});
    EXPECT_EQ(sizes.size(), 2u);
    EXPECT_EQ(caseForRawValue<PreviewSize>(RawSize{300, 168}), PreviewSize::contentSidebarPreview);

    // The link types are keyed by their patterns.
    EXPECT_EQ(rawValueOf(DeepLinkType::remoteControl), "lorimo-video-remote://remote-live/*/");
    std::unordered_set<DeepLinkType, RawValueHash<DeepLinkType>> types(kAllDeepLinkTypes.begin(), kAllDeepLinkTypes.end());
    EXPECT_EQ(types.size(), 12u);
}

TEST(KeyListsTest, FileExtensionsMatchExactly) {
    EXPECT_EQ(allCases<FileExtension>().size(), 13u);
    EXPECT_EQ(caseForRawValue<FileExtension>(std::string_view("pptx")), FileExtension::pptx);
    EXPECT_FALSE(caseForRawValue<FileExtension>(std::string_view("LV")));
    EXPECT_EQ(LOFileExtensions::jpeg(), "jpeg");
    EXPECT_EQ(LOFileExtensions::mov(), "mov");
}

}  // namespace
}  // namespace lorimo::shell
