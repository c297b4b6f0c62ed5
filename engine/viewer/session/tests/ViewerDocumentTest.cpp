#include <gtest/gtest.h>

#include <clocale>
#include <memory>
#include <regex>
#include <string>
#include <utility>
#include <vector>

#include "engine/document/writer/testing/ModelEquality.h"
#include "engine/document/writer/testing/SampleDocuments.h"
#include "engine/viewer/session/EngineVersion.h"
#include "engine/viewer/session/ViewerDocument.h"
#include "foundation/Path.h"
#include "foundation/testing/LogCapture.h"
#include "foundation/testing/TempDir.h"

namespace lorimo::viewer {
namespace {

namespace tl = tinyldom2;
using lorimo::test::LogCapture;
using lorimo::test::TempDir;

// A small document that reads back as it was written.
tl::Lorimo SmallModel(const char* aspect) {
    tl::Lorimo model;
    model.setAspectRatio(tl::AspectRatio(aspect));
    auto image = std::make_unique<tl::ZAnimatedImage>();
    image->setId("image-1");
    image->setMediaAssetId("asset-1");
    model.mutableZObjects().push_back(std::move(image));
    return model;
}

std::string SmallText(const char* aspect = "4:3") {
    std::string text = Document(SmallModel(aspect)).SerializeToString();
    EXPECT_FALSE(text.empty());
    return text;
}

TEST(ViewerDocumentTest, OpenReportsEachOutcomeAndLeavesTheTargetAloneOnFailure) {
    TempDir dir;
    const std::string good = SmallText("4:3");
    const struct {
        const char* name;
        std::string content;  // no file written when empty and `missing`
        bool missing;
        DocumentOpenResult result;
        const char* logged;
    } cases[] = {
        {"good.xml", good, false, DocumentOpenResult::Ok, nullptr},
        {"nul.xml", good + std::string("\0<garbage", 9), false, DocumentOpenResult::Ok, nullptr},
        {"unknown.xml", "<lorimo><aspectRatio><xEnum type=\"aspectRatio\" value=\"21:9\"/></aspectRatio></lorimo>",
         false, DocumentOpenResult::UnknownElement, "WARN Lorimo open failed: unknown element found: "},
        {"empty.xml", "", false, DocumentOpenResult::XmlError, "ERROR Lorimo open failed: XML could not be loaded by LDOM: "},
        {"broken.xml", "<lorimo><zObjects>", false, DocumentOpenResult::XmlError,
         "ERROR Lorimo open failed: XML could not be loaded by LDOM: "},
        {"nul-first.xml", std::string("\0", 1) + good, false, DocumentOpenResult::XmlError,
         "ERROR Lorimo open failed: XML could not be loaded by LDOM: "},
        {"missing.xml", "", true, DocumentOpenResult::FileError, "ERROR Lorimo open failed: could not open document "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (!c.missing) TempDir::Write(dir / c.name, c.content);
        // The target starts as another loaded document: a failure must leave it as it was.
        Document target(SmallModel("16:9"));
        LogCapture log;
        EXPECT_EQ(OpenDocument(Path(PathLocation::NONE, dir / c.name), target), c.result);
        const bool failed = c.result == DocumentOpenResult::XmlError || c.result == DocumentOpenResult::FileError;
        EXPECT_TRUE(target.IsLoaded());
        if (failed) {
            EXPECT_EQ(target.GetAspectRatio(), AspectRatioKind::SixteenByNine);
            EXPECT_EQ(target.CollectMediaAssetIds(), std::vector<std::string>{"asset-1"});
        } else if (c.result == DocumentOpenResult::Ok) {
            EXPECT_EQ(target.GetAspectRatio(), AspectRatioKind::FourByThree);
        } else {
            EXPECT_EQ(target.GetAspectRatio(), AspectRatioKind::None);
            EXPECT_TRUE(target.CollectMediaAssetIds().empty());
        }
        if (c.logged) {
            EXPECT_EQ(log.Count(c.logged), 1u);
        }
    }
}

TEST(ViewerDocumentTest, WrittenDocumentReadsBackEqualAlsoUnderACommaLocale) {
    TempDir dir;
    LogCapture log;  // the realistic document's frames are converted, some with a warning
    const Document original(tl::testing::makeRealisticDocument());
    for (const char* locale : {"C", "de_DE.UTF-8"}) {
        SCOPED_TRACE(locale);
        const std::string old = std::setlocale(LC_ALL, nullptr);
        if (!std::setlocale(LC_ALL, locale)) continue;
        const Path path(PathLocation::NONE, dir / "saved.xml");
        EXPECT_TRUE(original.Serialize(path));
        Document copy;
        EXPECT_EQ(OpenDocument(path, copy), DocumentOpenResult::Ok);
        std::setlocale(LC_ALL, old.c_str());
        tl::testing::ModelEquality equality;
        EXPECT_TRUE(equality.equal(original.GetRoot(), copy.GetRoot())) << equality.difference();
    }
}

TEST(ViewerDocumentTest, AFailedSaveIsReportedAndKeepsTheOldFile) {
    TempDir dir;
    const Document document(SmallModel("4:3"));
    LogCapture log;
    // The parent is a file, so nothing can be written below it.
    TempDir::Write(dir / "file", "x");
    EXPECT_FALSE(document.Serialize(Path(PathLocation::NONE, dir / "file/saved.xml")));
    EXPECT_EQ(log.Count("ERROR Document::Serialize: serialization failed (-1)"), 1u);
    EXPECT_EQ(TempDir::Read(dir / "file"), "x");

    // A model the reader would refuse (a required sum without a constructor) is not written.
    tl::Lorimo bad;
    bad.mutableZObjects().push_back(nullptr);
    TempDir::Write(dir / "old.xml", "old");
    EXPECT_FALSE(Document(std::move(bad)).Serialize(Path(PathLocation::NONE, dir / "old.xml")));
    EXPECT_EQ(TempDir::Read(dir / "old.xml"), "old");
}

TEST(ViewerDocumentTest, SoundsComeBackgroundFirstThenStepSoundsThenPathSounds) {
    tl::Lorimo model;
    model.setBackgroundSound(tl::Sound());
    for (int i = 0; i < 2; ++i) {
        auto step = std::make_unique<tl::FlyToOverview>();
        if (i == 1) step->setSound(tl::Sound());
        step->mutablePathSounds().emplace_back();
        auto action = std::make_unique<tl::FadeInObject>();
        action->mutablePathSounds().emplace_back();
        action->mutablePathSounds().emplace_back();
        step->mutableActions().push_back(std::move(action));
        model.mutablePath().push_back(std::move(step));
    }
    const Document document(std::move(model));
    const tl::Lorimo& root = document.GetRoot();
    const std::vector<const tl::SoundAsset*> expected = {
        &*root.backgroundSound(),
        &*root.path()[1]->sound(),
        &root.path()[0]->pathSounds()[0],
        &root.path()[0]->actions()[0]->pathSounds()[0],
        &root.path()[0]->actions()[0]->pathSounds()[1],
        &root.path()[1]->pathSounds()[0],
        &root.path()[1]->actions()[0]->pathSounds()[0],
        &root.path()[1]->actions()[0]->pathSounds()[1],
    };
    EXPECT_EQ(document.CollectSounds(), expected);
    EXPECT_EQ(document.GetBackgroundSound(), &*root.backgroundSound());
    EXPECT_EQ(Document().GetBackgroundSound(), nullptr);
    EXPECT_TRUE(Document().CollectSounds().empty());
}

// Three steps of two actions; `marks` names "step.action" (action 0: the step itself) carrying a token.
tl::Lorimo PathWithTokens(const std::vector<std::pair<std::string, std::string>>& marks) {
    tl::Lorimo model;
    for (int i = 0; i < 3; ++i) {
        auto step = std::make_unique<tl::FlyToOverview>();
        for (int j = 0; j < 2; ++j) step->mutableActions().push_back(std::make_unique<tl::FadeInObject>());
        model.mutablePath().push_back(std::move(step));
    }
    for (const auto& [where, token] : marks) {
        const int i = where[0] - '0', a = where[2] - '0';
        auto& step = model.mutablePath()[i];
        if (a == 0) step->setStartPointToken(tl::Ref(token));
        else step->mutableActions()[a - 1]->setStartPointToken(tl::Ref(token));
    }
    return model;
}

TEST(ViewerDocumentTest, PathStartPositionFollowsTheDocumentToken) {
    struct Case {
        const char* name;
        const char* documentToken;  // null: not set
        std::vector<std::pair<std::string, std::string>> marks;
        PathPosition expected;
    };
    const Case cases[] = {
        {"no token, even with a marked step", nullptr, {{"1.0", "t"}}, {0, 0}},
        {"second action of the third step", "t", {{"2.2", "t"}}, {2, 2}},
        {"a step's own token", "t", {{"1.0", "t"}}, {1, 0}},
        {"the first match wins", "t", {{"1.1", "t"}, {"2.0", "t"}}, {1, 1}},
        {"a longer token is no match", "t", {{"1.0", "tt"}, {"2.1", "t"}}, {2, 1}},
        {"no step carries it", "t", {{"1.0", "u"}}, {0, 0}},
        {"an empty token matches an empty one", "", {{"2.0", ""}}, {2, 0}},
    };
    for (const Case& c : cases) {
        tl::Lorimo model = PathWithTokens(c.marks);
        if (c.documentToken) {
            tl::PathStartPointToken token;
            token.setId(c.documentToken);
            model.setPathStartPointToken(std::move(token));
        }
        EXPECT_EQ(Document(std::move(model)).GetPathStartPosition(), c.expected) << c.name;
    }
    EXPECT_EQ(Document().GetPathStartPosition(), PathPosition(0, 0));
}

TEST(ViewerDocumentTest, MediaAssetIdsOfTopLevelAnimatedImagesOnly) {
    tl::Lorimo model;
    for (const char* id : {"shared", "", "shared"}) {
        auto image = std::make_unique<tl::ZAnimatedImage>();
        image->setMediaAssetId(id);
        model.mutableZObjects().push_back(std::move(image));
    }
    model.mutableZObjects().push_back(std::make_unique<tl::ZImage>());
    EXPECT_EQ(Document(std::move(model)).CollectMediaAssetIds(), (std::vector<std::string>{"shared", "", "shared"}));
}

TEST(ViewerDocumentTest, FontFacesGiveTheirSourceOriginAndKegPath) {
    tl::Lorimo model;
    tl::FontFamily family;
    family.setName("Sans");
    tl::FontFace plain;
    plain.setFontSrc("fonts/a/Face.ttf");
    tl::FontFace bold;
    bold.setFontSrc("ignored.ttf");
    bold.setFontWeight(tl::FontWeight("bold"));
    bold.setFontStyle(tl::FontStyle("italic"));
    tl::FontSourceWithOrigin origin;
    origin.setOrigin(tl::FontOrigin("lorimo"));
    origin.setSource("brand.d/Bold");
    bold.setFontSrcWithOrigin(std::move(origin));
    family.mutableFontFaces().push_back(std::move(plain));
    family.mutableFontFaces().push_back(std::move(bold));
    model.mutableDocumentStyle().mutableFontFamilies().push_back(std::move(family));
    const Document document(std::move(model));

    std::vector<std::string> seen;
    document.ForEachFontFace([&](const FontFaceId& face, const FontSource& source) {
        seen.push_back(face.ToString() + " " + source.source + " " + source.kegPath + " " + std::to_string(source.origin));
    });
    EXPECT_EQ(seen, (std::vector<std::string>{"Sans:normal:normal fonts/a/Face.ttf fonts/a/Face.keg 0",
                                              "Sans:bold:italic brand.d/Bold brand.d/Bold.keg 1"}));
}

TEST(ViewerDocumentTest, AMovedDocumentKeepsAWorkingStyleIndex) {
    LogCapture log;
    Document first(tl::testing::makeRealisticDocument());
    Document moved(std::move(first));
    EXPECT_FALSE(first.IsLoaded());
    Document target;
    target = std::move(moved);
    EXPECT_TRUE(target.IsLoaded());
    // Resolving through the index reads the moved model's blocks (the sanitizer sees stale ones).
    const tl::Lorimo& root = target.GetRoot();
    ASSERT_FALSE(root.zObjects().empty());
    const tl::StyleRef ref = root.zObjects()[0]->style(target.GetStyleIndex());
    EXPECT_NE(ref.entry, nullptr);
}

// The build fills in the identifiers; whatever it passes must keep the logged form.
TEST(EngineVersionTest, TheRecordHasTheVersionAndTheThreeBuildIdentifiers) {
    const EngineVersionInfo& info = GetEngineVersionString();
    EXPECT_EQ(&info, &GetEngineVersionString());
    EXPECT_EQ(info.version, "10.12.1");
    EXPECT_TRUE(std::regex_match(info.build, std::regex("core-[0-9a-f]{10};ldom-[0-9a-f]{8};nimbo-[0-9a-f]{10}")))
        << info.build;
}

}  // namespace
}  // namespace lorimo::viewer
