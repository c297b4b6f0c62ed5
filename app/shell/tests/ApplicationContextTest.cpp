#include <gtest/gtest.h>

#include <QRegularExpression>

#include "app/shell/ApplicationContext.h"

namespace lorimo::shell {
namespace {

TEST(ApplicationContextTest, ANewContextIsEmptyAndTheSharedOneIsOne) {
    ApplicationContext context;
    EXPECT_TRUE(context.videoRecords.empty());
    EXPECT_FALSE(context.documentContext.documentType || context.documentContext.sourceLorimoOID ||
                 context.liveSessionContext.id || context.liteEditingContext.selectedTemplateCodeName ||
                 context.liteEditingContext.appliedBrandKitID);
    EXPECT_EQ(context.documentContext.numberOfRecordingAttempts, 0);
    EXPECT_EQ(context.documentContext.numberOfTopics, 0);
    EXPECT_FALSE(context.screenShareContext.didChooseAlreadyEnabledScreenRecording);
    EXPECT_FALSE(context.autoLoginContext.alreadyInvokedAutoRedirectToWebLogin);
    EXPECT_EQ(&ApplicationContext::shared(), &ApplicationContext::shared());
}

TEST(ApplicationContextTest, AddingARecordReplacesTheOneUnderTheSameID) {
    ApplicationContext context;
    context.documentContext.documentType = DocumentType::lite;
    context.liteEditingContext.appliedBrandKitID = "brand-1";
    context.liteEditingContext.selectedTemplateCodeName = "template-1";
    context.addVideoRecord("rec");
    const VideoRecordContext* first = context.videoRecord("rec");
    ASSERT_TRUE(first);
    const std::string firstID = first->videoID;
    EXPECT_TRUE(QRegularExpression("^[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}$")
                    .match(QString::fromStdString(firstID))
                    .hasMatch())
        << firstID;
    EXPECT_EQ(first->documentType, DocumentType::lite);
    EXPECT_EQ(first->brandKitID, "brand-1");
    EXPECT_EQ(first->templateCodeName, "template-1");

    EXPECT_TRUE(context.modifyVideoRecord("rec", [](VideoRecordContext& r) {
        r.hadNameTag = true;
        r.furthestTopicReachedByNavigation = 4;
    }));
    context.addVideoRecord("rec");
    const VideoRecordContext* second = context.videoRecord("rec");
    EXPECT_EQ(context.videoRecords.size(), 1u);
    EXPECT_NE(second->videoID, firstID);
    EXPECT_FALSE(second->hadNameTag);
    EXPECT_EQ(second->furthestTopicReachedByNavigation, 0);

    // Changing or removing a record that is not there creates nothing.
    EXPECT_FALSE(context.modifyVideoRecord("other", [](VideoRecordContext& r) { r.hadNameTag = true; }));
    context.removeVideoRecord("other");
    EXPECT_EQ(context.videoRecords.size(), 1u);
    context.removeVideoRecord("rec");
    EXPECT_TRUE(context.videoRecords.empty());
}

TEST(ApplicationContextTest, TheFurthestTopicOnlyRisesAndNeedsARecord) {
    ApplicationContext context;
    context.updateFurthestTopicReached(5, "none");
    EXPECT_TRUE(context.videoRecords.empty());
    context.addVideoRecord("rec");
    for (const auto& [index, expected] : std::vector<std::pair<int64_t, int64_t>>{{3, 3}, {2, 3}, {3, 3}, {-1, 3}, {9, 9}}) {
        context.updateFurthestTopicReached(index, "rec");
        EXPECT_EQ(context.videoRecord("rec")->furthestTopicReachedByNavigation, expected) << index;
    }
}

TEST(ApplicationContextTest, ScriptCodesGoToTheRecordOfTheVideoFile) {
    ApplicationContext context;
    context.addVideoRecord("without-url");
    context.addVideoRecord("with-url");
    const QUrl movie = QUrl::fromLocalFile("/tmp/movie.mp4");
    context.modifyVideoRecord("with-url", [&](VideoRecordContext& r) { r.videoURL = movie; });
    context.setUnicodeScriptCodesList("Latn,Cyrl", QUrl::fromLocalFile("/tmp/other.mp4"));
    EXPECT_FALSE(context.videoRecord("with-url")->unicodeScriptCodesList);
    context.setUnicodeScriptCodesList("Latn,Cyrl", movie);
    EXPECT_EQ(context.videoRecord("with-url")->unicodeScriptCodesList, "Latn,Cyrl");
    EXPECT_FALSE(context.videoRecord("without-url")->unicodeScriptCodesList);
    EXPECT_EQ(context.videoRecord(movie), context.videoRecord("with-url"));
    context.setUnicodeScriptCodesList(std::nullopt, movie);
    EXPECT_FALSE(context.videoRecord("with-url")->unicodeScriptCodesList);
}

TEST(ApplicationContextTest, ClosingTheDocumentWindowsResetsExactlyFourFields) {
    ApplicationContext context;
    context.documentContext = {DocumentType::navo, std::string("oid"), 2, 7};
    context.liveSessionContext.id = "live";
    context.screenShareContext.didChooseAlreadyEnabledScreenRecording = true;
    context.liteEditingContext = {std::string("template"), std::string("brand")};
    context.autoLoginContext.alreadyInvokedAutoRedirectToWebLogin = true;
    context.addVideoRecord("rec");

    context.documentWindowsDidClose();
    EXPECT_FALSE(context.documentContext.documentType);
    EXPECT_FALSE(context.documentContext.sourceLorimoOID);
    EXPECT_EQ(context.documentContext.numberOfRecordingAttempts, 0);
    EXPECT_FALSE(context.liteEditingContext.selectedTemplateCodeName);
    EXPECT_EQ(context.documentContext.numberOfTopics, 7);
    EXPECT_EQ(context.liteEditingContext.appliedBrandKitID, "brand");
    EXPECT_EQ(context.liveSessionContext.id, "live");
    EXPECT_TRUE(context.screenShareContext.didChooseAlreadyEnabledScreenRecording);
    EXPECT_TRUE(context.autoLoginContext.alreadyInvokedAutoRedirectToWebLogin);
    EXPECT_EQ(context.videoRecords.size(), 1u);
    // A later recording still carries the brand kit.
    context.addVideoRecord("next");
    EXPECT_EQ(context.videoRecord("next")->brandKitID, "brand");
}

}  // namespace
}  // namespace lorimo::shell
