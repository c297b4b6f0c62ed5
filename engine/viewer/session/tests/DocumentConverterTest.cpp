#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/viewer/session/DocumentConverter.h"
#include "engine/viewer/session/ViewerDocument.h"
#include "foundation/testing/LogCapture.h"

namespace lorimo::viewer {
namespace {

namespace tl = tinyldom2;
using lorimo::test::LogCapture;

// An older vemba document (the record's defaults: vemba, Frame topics, Standard mode, no grouping).
struct FrameDocument {
    tl::Lorimo model;

    tl::ZRectangleFrame& AddFrame(const char* id, std::vector<tl::Ref> children) {
        auto frame = std::make_unique<tl::ZRectangleFrame>();
        frame->setId(id);
        frame->setChildren(std::move(children));
        frame->setWidth(300);
        frame->setHeight(200);
        frame->setLocalToWorld(tl::Transform{10, 20, 1, 0.5});
        frame->setStyleClasses({"frameStyle"});
        auto& added = *frame;
        model.mutableZObjects().push_back(std::move(frame));
        return added;
    }
    void AddText(const char* id, std::vector<tl::Token> classes = {}) {
        auto text = std::make_unique<tl::ZText>();
        text->setId(id);
        text->setStyleClasses(std::move(classes));
        model.mutableZObjects().push_back(std::move(text));
    }
    void AddPage(const char* id, double height, double width, tl::Transform at) {
        auto page = std::make_unique<tl::ZInvisibleFrame>();
        page->setId(id);
        page->setIsPage(true);
        page->setHeight(height);
        page->setWidth(width);
        page->setLocalToWorld(at);
        page->setChildren({"inner"});
        model.mutableZObjects().push_back(std::move(page));
    }
};

std::vector<std::string> Ids(const tl::Lorimo& model) {
    std::vector<std::string> ids;
    for (const auto& object : model.zObjects()) ids.push_back(object->id());
    return ids;
}

template <class T, class Base>
const T& As(const Base& object) {
    const T* value = dynamic_cast<const T*>(&object);
    EXPECT_NE(value, nullptr);
    return *value;
}

// "child:behaviour" per topic child, behaviours by kind name.
std::vector<std::string> Children(const std::vector<tl::TopicChild>& children) {
    std::vector<std::string> out;
    for (const tl::TopicChild& child : children) {
        const char* behaviour = dynamic_cast<const tl::Visual*>(child.behaviour().get())   ? "visual"
                                : dynamic_cast<const tl::Cover*>(child.behaviour().get()) ? "cover"
                                : dynamic_cast<const tl::Content*>(child.behaviour().get()) ? "content"
                                                                                           : "?";
        out.push_back(child.child() + ":" + behaviour);
    }
    return out;
}

TEST(DocumentConverterTest, AFrameWithAPageBecomesAStackChapterScaledToThePage) {
    const struct {
        const char* aspect;
        double height, width, scale, expected;
    } cases[] = {
        {"16:9", 900, 1600, 2, 200},
        {"4:3", 300, 400, 1, 100},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.aspect);
        FrameDocument document;
        document.model.setAspectRatio(tl::AspectRatio(c.aspect));
        document.AddFrame("frame", {"a", "page"});
        document.AddText("a");
        document.AddPage("page", c.height, c.width, tl::Transform{5, 6, c.scale, 0.25});
        LogCapture log;
        EXPECT_TRUE(DocumentConverter::Convert(document.model));
        EXPECT_TRUE(log.empty());

        const tl::Lorimo& model = document.model;
        EXPECT_STREQ(model.topicType().toString(), "WrappedInTopicContainer");
        ASSERT_EQ(Ids(model), (std::vector<std::string>{"frame", "__converter_id_0001__", "a", "page"}));
        const auto& container = As<tl::ZTopicContainer>(*model.zObjects()[0]);
        EXPECT_EQ(container.styleClasses(), std::vector<tl::Token>{"frameStyle"});
        const auto& chapter = As<tl::StackChapter>(*container.topic());
        const auto& position = As<tl::Absolute>(*chapter.position());
        EXPECT_EQ(position.localToWorld(), (tl::Transform{5, 6, c.expected, 0.25}));
        EXPECT_EQ(Children(chapter.topicChildren()),
                  (std::vector<std::string>{"a:visual", "page:visual", "__converter_id_0001__:visual"}));

        const auto& shape = As<tl::ZShape>(*model.zObjects()[1]);
        EXPECT_STREQ(shape.shapeType().toString(), "rectangle");
        EXPECT_EQ(shape.width(), 300);
        EXPECT_EQ(shape.height(), 200);
        EXPECT_EQ(shape.localToWorld(), (tl::Transform{10, 20, 1, 0.5}));

        const auto& page = As<tl::ZTopicContainer>(*model.zObjects()[3]);
        EXPECT_EQ(As<tl::Page>(*page.topic()).children(), std::vector<tl::Ref>{"inner"});
    }
}

TEST(DocumentConverterTest, AFrameWithoutPageGetsAPlanetChapterAndItsStylesMoveToIdDeclarations) {
    FrameDocument document;
    document.AddFrame("frame", {});
    const size_t before = document.model.documentStyle().styleDeclarations().size();
    LogCapture log;
    EXPECT_TRUE(DocumentConverter::Convert(document.model));
    EXPECT_EQ(log.Count("WARN ConvertFrame: Fixing frame without page or smart structure"), 1u);
    EXPECT_EQ(log.size(), 1u);

    const tl::Lorimo& model = document.model;
    ASSERT_EQ(Ids(model), (std::vector<std::string>{"frame", "__converter_id_0002__"}));
    const auto& chapter = As<tl::PlanetChapter>(*As<tl::ZTopicContainer>(*model.zObjects()[0]).topic());
    EXPECT_DOUBLE_EQ(As<tl::WrapChildrenNoBaseline>(*chapter.position()).rotationRad(), 0.5);
    const auto& structure = As<tl::LinearSmartStructure>(*chapter.smartStructure());
    EXPECT_EQ(structure.id(), "__converter_id_0001__");
    EXPECT_TRUE(structure.children().empty());
    EXPECT_EQ(Children(chapter.topicChildren()), std::vector<std::string>{"__converter_id_0002__:visual"});

    // Values the frame only had by default are written explicitly on the new ids.
    const auto& declarations = model.documentStyle().styleDeclarations();
    ASSERT_EQ(declarations.size(), before + 2);
    auto blockOf = [&](const std::string& selector) -> const tl::StyleBlock* {
        for (size_t i = before; i < declarations.size(); ++i)
            if (declarations[i].styleSelector().print() == selector) return &declarations[i].styleBlock();
        return nullptr;
    };
    const tl::StyleBlock* frameBlock = blockOf("#frame");
    ASSERT_NE(frameBlock, nullptr);
    EXPECT_TRUE(frameBlock->padding().has_value());
    EXPECT_FALSE(frameBlock->color().has_value());
    const tl::StyleBlock* shapeBlock = blockOf("#__converter_id_0002__");
    ASSERT_NE(shapeBlock, nullptr);
    EXPECT_TRUE(shapeBlock->color() && shapeBlock->fillType() && shapeBlock->alpha() && shapeBlock->gradEndAlpha() &&
                shapeBlock->gradEndColor() && shapeBlock->gradStartAlpha() && shapeBlock->gradStartColor() &&
                shapeBlock->borderThickness() && shapeBlock->borderAlpha() && shapeBlock->borderColor() &&
                shapeBlock->thickness() && shapeBlock->padding());
}

TEST(DocumentConverterTest, ZoomRevealMarksTheCoverChildren) {
    const struct {
        bool zoomReveal;
        const char* coverType;
        std::vector<std::string> expected;
    } cases[] = {
        {false, "single", {"a:visual", "b:visual"}},
        {true, "single", {"a:content", "b:cover"}},
        {true, "manual", {"a:cover", "b:content"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.coverType);
        FrameDocument document;
        auto& frame = document.AddFrame("frame", {"a", "b"});
        frame.setEnabledZoomReveal(c.zoomReveal);
        frame.setCoverType(tl::CoverType(c.coverType));
        frame.setCoverObject(tl::Ref("b"));
        frame.setManualCovers({"a"});
        document.AddText("a");
        document.AddText("b");
        LogCapture log;
        EXPECT_TRUE(DocumentConverter::Convert(document.model));
        const auto& chapter = As<tl::PlanetChapter>(*As<tl::ZTopicContainer>(*document.model.zObjects()[0]).topic());
        std::vector<std::string> expected = c.expected;
        expected.push_back("__converter_id_0002__:visual");
        EXPECT_EQ(Children(chapter.topicChildren()), expected);
    }
}

TEST(DocumentConverterTest, FailuresAreReportedAndSkipTheStyleSteps) {
    {
        FrameDocument document;
        document.AddFrame("frame", {"a"}).mutableSmartStructure() = std::make_unique<tl::ChainSmartStructure>();
        document.AddText("a", {"baseLine"});
        LogCapture log;
        EXPECT_FALSE(DocumentConverter::Convert(document.model));
        EXPECT_EQ(log.Count("ERROR DocumentConverter: expected LINEAR_SMART_STRUCTURE but found: chainSmartStructure"), 1u);
        // The frame is gone without a replacement; no declarations, "baseLine" kept.
        EXPECT_EQ(Ids(document.model), std::vector<std::string>{"a"});
        EXPECT_TRUE(document.model.documentStyle().styleDeclarations().empty());
        EXPECT_EQ(document.model.zObjects()[0]->styleClasses(), std::vector<tl::Token>{"baseLine"});
    }
    {
        FrameDocument document;
        document.AddFrame("frame", {"missing", "a"});
        document.AddText("a");
        LogCapture log;
        EXPECT_FALSE(DocumentConverter::Convert(document.model));
        EXPECT_EQ(log.Count("ERROR DocumentConverter: invalid zObject reference"), 1u);
        ASSERT_EQ(Ids(document.model), (std::vector<std::string>{"frame", "__converter_id_0002__", "a"}));
        const auto& chapter = As<tl::PlanetChapter>(*As<tl::ZTopicContainer>(*document.model.zObjects()[0]).topic());
        EXPECT_EQ(Children(chapter.topicChildren()),
                  (std::vector<std::string>{"missing:visual", "a:visual", "__converter_id_0002__:visual"}));
        EXPECT_TRUE(document.model.documentStyle().styleDeclarations().empty());
    }
    {
        // The document keeps the failure, so a save can refuse to lose the dropped frame.
        FrameDocument document;
        document.AddFrame("frame", {}).mutableSmartStructure() = std::make_unique<tl::ChainSmartStructure>();
        LogCapture log;
        const Document viewerDocument(std::move(document.model));
        EXPECT_TRUE(viewerDocument.ConversionFailed());
        EXPECT_FALSE(Document(tl::Lorimo()).ConversionFailed());
    }
}

TEST(DocumentConverterTest, BaseLineClassesGoOnlyWithoutAClassDeclaration) {
    for (bool declared : {false, true}) {
        SCOPED_TRACE(declared);
        FrameDocument document;
        document.AddText("a", {"x", "baseLine", "y", "baseLine"});
        if (declared) {
            tl::StyleDeclaration declaration;
            declaration.setStyleSelector(tl::SimpleSelector::forClass("baseLine"));
            declaration.setStyleBlock(tl::StyleBlock());
            document.model.mutableDocumentStyle().mutableStyleDeclarations().push_back(std::move(declaration));
        }
        EXPECT_TRUE(DocumentConverter::Convert(document.model));
        const std::vector<tl::Token> kept = {"x", "baseLine", "y", "baseLine"};
        const std::vector<tl::Token> removed = {"x", "y"};
        EXPECT_EQ(document.model.zObjects()[0]->styleClasses(), declared ? kept : removed);
    }
}

TEST(DocumentConverterTest, OtherDocumentsAndObjectsAreLeftAlone) {
    const std::vector<std::function<void(tl::Lorimo&)>> notConverted = {
        [](tl::Lorimo& m) { m.setTopicType(tl::TopicType("WrappedInTopicContainer")); },
        [](tl::Lorimo& m) { m.setLorimoType(tl::LorimoType("converted-from-core")); },
        [](tl::Lorimo& m) { m.setGrouping(tl::Grouping("on")); },
        [](tl::Lorimo& m) { m.setEditorWorkflowMode(tl::EditorWorkflowMode("SlideLayout")); },
    };
    for (size_t i = 0; i < notConverted.size(); ++i) {
        SCOPED_TRACE(i);
        FrameDocument document;
        document.AddFrame("frame", {});
        document.AddText("t", {"baseLine"});
        notConverted[i](document.model);
        EXPECT_TRUE(DocumentConverter::Convert(document.model));
        EXPECT_NE(dynamic_cast<const tl::ZRectangleFrame*>(document.model.zObjects()[0].get()), nullptr);
        EXPECT_EQ(document.model.zObjects()[1]->styleClasses(), std::vector<tl::Token>{"baseLine"});
    }
    // A bracket frame and an invisible frame that is not a page pass through.
    FrameDocument document;
    auto invisible = std::make_unique<tl::ZInvisibleFrame>();
    invisible->setId("i");
    document.model.mutableZObjects().push_back(std::move(invisible));
    auto bracket = std::make_unique<tl::ZBracketFrame>();
    bracket->setId("b");
    document.model.mutableZObjects().push_back(std::move(bracket));
    EXPECT_TRUE(DocumentConverter::Convert(document.model));
    EXPECT_NE(dynamic_cast<const tl::ZInvisibleFrame*>(document.model.zObjects()[0].get()), nullptr);
    EXPECT_NE(dynamic_cast<const tl::ZBracketFrame*>(document.model.zObjects()[1].get()), nullptr);
}

}  // namespace
}  // namespace lorimo::viewer
