// The calculated-styles document: one row per styled object, sorted by id, element and classes,
// each with the properties the cascade resolved, extension properties in an xFields block.

#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <tinyxml2.h>

#include "engine/document/writer/CalculatedStyles.h"
#include "foundation/testing/LogCapture.h"
#include "engine/document/writer/tests/WriterTestUtil.h"

using namespace lorimo::tinyldom2;
using namespace lorimo::tinyldom2::xml;

namespace {

struct Row {
    std::string id;
    std::string element;
    std::string classes;
    bool operator==(const Row&) const = default;
};

std::ostream& operator<<(std::ostream& os, const Row& r)
{
    return os << "{" << r.id << "|" << r.element << "|" << r.classes << "}";
}

std::vector<Row> rowsOf(const std::string& text, tinyxml2::XMLDocument& document)
{
    std::vector<Row> rows;
    if (document.Parse(text.c_str()) != tinyxml2::XML_SUCCESS)
        return rows;
    const tinyxml2::XMLElement* top = document.RootElement();
    if (!top || std::string(top->Name()) != "calculatedStyles")
        return rows;
    for (const auto* e = top->FirstChildElement(); e; e = e->NextSiblingElement()) {
        EXPECT_STREQ(e->Name(), "calculatedStyle");
        const tinyxml2::XMLAttribute* a = e->FirstAttribute();
        // Always all three attributes, in this order.
        EXPECT_TRUE(a && std::string(a->Name()) == "id");
        EXPECT_TRUE(a && a->Next() && std::string(a->Next()->Name()) == "element");
        EXPECT_TRUE(a && a->Next() && a->Next()->Next() && std::string(a->Next()->Next()->Name()) == "classes");
        rows.push_back({e->Attribute("id"), e->Attribute("element"), e->Attribute("classes")});
        // Exactly one style block.
        EXPECT_TRUE(e->FirstChildElement("styleBlock"));
        EXPECT_EQ(e->FirstChildElement(), e->LastChildElement());
    }
    return rows;
}

std::unique_ptr<ZObject> object(std::unique_ptr<ZObject> o, const char* id, std::initializer_list<const char*> classes)
{
    o->setId(id);
    Array<Token> tokens;
    for (const char* c : classes)
        tokens.emplace_back(c);
    o->setStyleClasses(std::move(tokens));
    return o;
}

std::string calculated(const Lorimo& root)
{
    std::string text;
    WriteResult result = SerializeCalculatedStyles(root, text);
    EXPECT_FALSE(result.failed()) << result.message();
    return text;
}

}  // namespace

TEST(CalculatedStyles, EmptyDocumentHasTheBackgroundAndTheOverview)
{
    tinyxml2::XMLDocument document;
    std::vector<Row> rows = rowsOf(calculated(Lorimo()), document);
    EXPECT_EQ(rows, (std::vector<Row>{{"", "background", ""}, {"", "overview", ""}}));
}

TEST(CalculatedStyles, RowsSortedByIdElementAndSortedClasses)
{
    Lorimo root;
    root.mutableZObjects().push_back(object(std::make_unique<ZText>(), "b", {"title", "big"}));
    root.mutableZObjects().push_back(object(std::make_unique<ZImage>(), "a", {}));
    root.mutableZObjects().push_back(object(std::make_unique<UnknownZObject>("zHologram"), "a", {"x"}));
    auto& layers = root.mutableBackground().mutableLayers();
    layers.push_back(std::make_unique<BackgroundImage>());
    layers.push_back(std::make_unique<BackgroundImage>());
    // Z-objects of the document style's snippets count too.
    auto snippets = std::make_unique<Snippets>();
    FrameSnippet frame;
    frame.mutableZObjects().push_back(object(std::make_unique<ZGroup>(), "s1", {}));
    snippets->mutableSnippetList().push_back(std::move(frame));
    root.mutableDocumentStyle().setFrameSnippets(UniquePtr<FrameSnippets>(std::move(snippets)));
    auto pair = std::make_unique<StackAndPlanet>();
    pair->mutablePlanetChapter().mutableZObjects().push_back(object(std::make_unique<ZCircle>(), "p1", {}));
    pair->mutableStackChapter().mutableZObjects().push_back(object(std::make_unique<ZSquare>(), "t1", {}));
    root.mutableDocumentStyle().setTopicSnippets(UniquePtr<TopicSnippets>(std::move(pair)));

    tinyxml2::XMLDocument document;
    std::vector<Row> rows = rowsOf(calculated(root), document);
    EXPECT_EQ(rows, (std::vector<Row>{
                        {"", "background", ""},
                        {"", "backgroundImage", ""},
                        {"", "backgroundImage", ""},
                        {"", "overview", ""},
                        {"a", "zHologram", "x"},
                        {"a", "zImage", ""},
                        {"b", "zText", "big title"},
                        {"p1", "zCircle", ""},
                        {"s1", "zGroup", ""},
                        {"t1", "zSquare", ""},
                    }));
}

TEST(CalculatedStyles, PropertiesFromTheCascadeWithExtensionsInXFields)
{
    Lorimo root;
    root.mutableZObjects().push_back(object(std::make_unique<ZText>(), "t", {"big"}));
    StyleDeclaration declaration;
    declaration.setStyleSelector(SimpleSelector::forClass("big"));
    StyleBlock block;
    block.setAlpha(0.25);
    block.setOpacity(0.5);
    declaration.setStyleBlock(std::move(block));
    root.mutableDocumentStyle().mutableStyleDeclarations().push_back(std::move(declaration));

    std::string text = calculated(root);
    tinyxml2::XMLDocument document;
    ASSERT_EQ(rowsOf(text, document).size(), 3u);
    const tinyxml2::XMLElement* row = document.RootElement()->LastChildElement();
    ASSERT_STREQ(row->Attribute("id"), "t");
    const tinyxml2::XMLElement* styleBlock = row->FirstChildElement("styleBlock");
    const tinyxml2::XMLElement* alpha = styleBlock->FirstChildElement("alpha");
    ASSERT_TRUE(alpha);
    EXPECT_STREQ(alpha->FirstChildElement("double")->Attribute("value"), "0.25");
    // Core properties first, then the one xFields block with the extension properties.
    const tinyxml2::XMLElement* xFields = styleBlock->LastChildElement();
    ASSERT_STREQ(xFields->Name(), "xFields");
    EXPECT_EQ(styleBlock->FirstChildElement("xFields"), xFields);
    bool opacity = false;
    for (const auto* f = xFields->FirstChildElement(); f; f = f->NextSiblingElement()) {
        EXPECT_STREQ(f->Name(), "xField");
        if (std::string(f->Attribute("name")) == "opacity") {
            opacity = true;
            EXPECT_STREQ(f->FirstChildElement("xJust")->FirstChildElement("xDouble")->Attribute("value"), "0.5");
        }
    }
    EXPECT_TRUE(opacity);
}

TEST(CalculatedStyles, ResolvedBlockWithoutExtensionPropertiesHasNoXFields)
{
    StyleBlock core;
    core.setAlpha(1);
    core.setColor(Color{1, 2, 3});
    StyleBlock extension;
    extension.setOpacity(0.5);
    DeferredStyleBlock resolved;
    resolved.setSlot(AlphaSlot, &core);
    resolved.setSlot(ColorSlot, &core);
    resolved.setSlot(OpacitySlot, &core);  // core does not set it: nothing written

    lorimo::tinyldom2::xml::testing::WriteFixture f;
    ASSERT_TRUE(writeResolvedStyleBlock(resolved, f.out));
    EXPECT_EQ(f.written(),
              R"(<styleBlock><alpha><double value="1"/></alpha><color><color value="#010203"/></color></styleBlock>)");

    resolved.setSlot(OpacitySlot, &extension);
    lorimo::tinyldom2::xml::testing::WriteFixture g;
    ASSERT_TRUE(writeResolvedStyleBlock(resolved, g.out));
    EXPECT_EQ(g.written(), R"(<styleBlock><alpha><double value="1"/></alpha><color><color value="#010203"/></color>)"
                           R"(<xFields><xField name="opacity"><xJust><xDouble value="0.5"/></xJust></xField></xFields></styleBlock>)");
}

TEST(CalculatedStyles, AnUnwritableValueIsLeftOutOfItsRowWithOneWarning)
{
    struct Case {
        const char* what;
        void (*spoil)(StyleBlock&);
        const char* property;
    } cases[] = {
        {"colour filter without a constructor",
         [](StyleBlock& b) { b.setColorFilter(Maybe<UniquePtr<ColorFilter>>(UniquePtr<ColorFilter>())); },
         "colorFilter"},
        {"fill type out of range",
         [](StyleBlock& b) {
             FillType bad;
             bad.index = 99;
             b.setFillType(Maybe<FillType>(bad));
         },
         "fillType"},
    };
    for (const Case& c : cases) {
        Lorimo root;
        root.mutableZObjects().push_back(object(std::make_unique<ZText>(), "t", {"big"}));
        root.mutableZObjects().push_back(object(std::make_unique<ZText>(), "u", {"big"}));
        StyleDeclaration declaration;
        declaration.setStyleSelector(SimpleSelector::forClass("big"));
        StyleBlock block;
        block.setAlpha(0.25);
        c.spoil(block);
        declaration.setStyleBlock(std::move(block));
        root.mutableDocumentStyle().mutableStyleDeclarations().push_back(std::move(declaration));

        lorimo::test::LogCapture log;
        std::string text = calculated(root);
        EXPECT_EQ(log.Count(std::string("WARN Serializer::writeResolvedStyleBlock: style property ") + c.property +
                            " left out"),
                  2u)
            << c.what;  // one per row that holds it
        EXPECT_EQ(log.size(), 2u) << c.what;

        tinyxml2::XMLDocument document;
        ASSERT_EQ(rowsOf(text, document).size(), 4u) << c.what;
        for (const auto* row = document.RootElement()->FirstChildElement(); row; row = row->NextSiblingElement()) {
            // Rows without the class take every property from the built-in declarations.
            const tinyxml2::XMLElement* styleBlock = row->FirstChildElement("styleBlock");
            bool spoiled = std::string(row->Attribute("classes")) == "big";
            bool written = styleBlock->FirstChildElement(c.property) != nullptr;
            if (const tinyxml2::XMLElement* xFields = styleBlock->FirstChildElement("xFields")) {
                EXPECT_TRUE(xFields->FirstChildElement()) << c.what;  // never an empty block
                for (const auto* f = xFields->FirstChildElement(); f; f = f->NextSiblingElement())
                    written = written || std::string(f->Attribute("name")) == c.property;
            }
            EXPECT_EQ(written, !spoiled) << c.what << " " << row->Attribute("element");
            if (spoiled) {
                EXPECT_STREQ(styleBlock->FirstChildElement("alpha")->FirstChildElement("double")->Attribute("value"),
                             "0.25")
                    << c.what;
            }
        }
    }
}

TEST(CalculatedStyles, StreamFormWritesTheSameText)
{
    Lorimo root;
    root.mutableZObjects().push_back(object(std::make_unique<ZText>(), "t", {}));
    std::ostringstream stream;
    ASSERT_TRUE(SerializeCalculatedStyles(root, stream));
    EXPECT_EQ(stream.str(), calculated(root));
}
