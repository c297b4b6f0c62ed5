// Field tables, set flags, extra fields and construction defaults of the generated records.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/document/Model.h"

using namespace lorimo::tinyldom2;

namespace {

struct Expected {
    const char* name;
    bool required;
    bool extension;
};

void expectTable(const std::vector<FieldDescriptor>& fields, const std::vector<Expected>& expected)
{
    ASSERT_EQ(fields.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(expected[i].name);
        EXPECT_STREQ(fields[i].name, expected[i].name);
        EXPECT_EQ(fields[i].required, expected[i].required);
        EXPECT_EQ(fields[i].extension, expected[i].extension);
        EXPECT_EQ(fields[i].index, static_cast<int32_t>(i));
    }
}

// The sorted table holds the same descriptors, by name, each keeping its index.
template <class T>
void expectSortedCopy()
{
    const auto& fields = T::fields();
    const auto& sorted = T::sortedFields();
    ASSERT_EQ(sorted.size(), fields.size());
    for (size_t i = 0; i < sorted.size(); ++i) {
        if (i > 0) {
            EXPECT_LT(std::string(sorted[i - 1].name), std::string(sorted[i].name));
        }
        EXPECT_STREQ(fields[sorted[i].index].name, sorted[i].name);
    }
}

}  // namespace

TEST(ModelTables, RootFieldsInDeclarationOrder)
{
    EXPECT_STREQ(Lorimo::typeName(), "lorimo");
    expectTable(Lorimo::fields(), {
        {"aspectRatio", false, false},
        {"background", false, false},
        {"backgroundSound", false, false},
        {"branding", false, true},
        {"documentStyle", false, false},
        {"editorPath", false, true},
        {"editorWorkflowMode", false, true},
        {"freeNavigationCameraRotationBehaviour", false, true},
        {"grouping", false, true},
        {"logo", false, false},
        {"navoLogo", false, true},
        {"overview", false, false},
        {"path", false, false},
        {"pathStartPointToken", false, true},
        {"lorimoType", false, true},
        {"templateInfo", false, false},
        {"topicType", false, true},
        {"zObjects", false, false},
    });
    // Sorted by name lorimoType moves up between logo and navoLogo, keeping index 14.
    const auto& sorted = Lorimo::sortedFields();
    std::vector<std::string> firstTwelve;
    for (size_t i = 0; i < 12; ++i)
        firstTwelve.push_back(sorted[i].name);
    EXPECT_EQ(firstTwelve, (std::vector<std::string>{"aspectRatio", "background", "backgroundSound", "branding",
                                                     "documentStyle", "editorPath", "editorWorkflowMode",
                                                     "freeNavigationCameraRotationBehaviour", "grouping", "logo",
                                                     "lorimoType", "navoLogo"}));
    EXPECT_EQ(sorted[10].index, 14);
    expectSortedCopy<Lorimo>();
}

TEST(ModelTables, RecordsAndComposedFields)
{
    EXPECT_STREQ(SpanStyle::typeName(), "spanStyle");
    expectTable(SpanStyle::fields(), {
        {"color", false, false},
        {"fontFamily", false, false},
        {"fontSize", false, false},
        {"fontStyle", false, false},
        {"fontWeight", false, false},
        {"letterSpacing", false, true},
        {"underline", false, false},
    });
    expectSortedCopy<SpanStyle>();

    // The sound fields include the media asset fields; own fields follow.
    EXPECT_STREQ(PathSound::typeName(), "pathSound");
    expectTable(PathSound::fields(), {
        {"assetSourceFilename", false, false},
        {"offlineAssetId", false, false},
        {"onlineAssetId", false, false},
        {"onlineAssetUrl", false, false},
        {"audioType", false, false},
        {"mediaLength", false, false},
        {"loop", false, false},
        {"pathLength", false, false},
    });
    std::vector<std::string> sortedNames;
    std::vector<int32_t> sortedIndexes;
    for (const auto& d : PathSound::sortedFields()) {
        sortedNames.push_back(d.name);
        sortedIndexes.push_back(d.index);
    }
    EXPECT_EQ(sortedNames, (std::vector<std::string>{"assetSourceFilename", "audioType", "loop", "mediaLength",
                                                     "offlineAssetId", "onlineAssetId", "onlineAssetUrl", "pathLength"}));
    EXPECT_EQ(sortedIndexes, (std::vector<int32_t>{0, 4, 6, 5, 1, 2, 3, 7}));
    EXPECT_STREQ(StyleBlock::typeName(), "StyleBlock");
    EXPECT_EQ(StyleBlock::fields().size(), 32u);
    expectSortedCopy<StyleBlock>();
}

TEST(ModelTables, ConstructorsTakeTheSumBaseFieldsFirstAndMixinsAsExtensions)
{
    EXPECT_STREQ(ZImage::typeName(), "zImage");
    expectTable(ZImage::fields(), {
        {"styleClasses", false, false},
        {"localToWorld", false, false},
        {"groupId", false, true},
        {"id", true, false},
        {"assetSourceFilename", false, false},
        {"offlineAssetId", false, false},
        {"onlineAssetId", false, false},
        {"onlineAssetUrl", false, false},
        {"height", false, false},
        {"imageScaleX", false, false},
        {"imageScaleY", false, false},
        {"isFlipped", false, false},
        {"mask", false, false},
        {"width", false, false},
        {"isPlaceholder", false, false},
        {"showPlaceholderInPresentMode", false, true},
        {"hyperlink", false, true},  // HasHyperlink and Lockable are extension mixins here
        {"locked", false, true},
        {"editorImageMetadata", false, true},
        {"originalMediaAsset", false, true},
    });
    expectSortedCopy<ZImage>();

    expectTable(ZShape::fields(), {
        {"styleClasses", false, false},
        {"localToWorld", false, false},
        {"groupId", false, true},
        {"id", true, false},
        {"height", false, false},
        {"width", false, false},
        {"hyperlink", false, true},
        {"locked", false, true},
        {"customShape", false, true},
        {"shapeType", true, false},
    });

    EXPECT_STREQ(FlyToObject::typeName(), "flyToObject");
    expectTable(FlyToObject::fields(), {
        {"startPointToken", false, true},
        {"actions", false, false},
        {"comingFrom", false, true},
        {"narrative", false, true},
        {"pathSounds", false, true},
        {"sound", false, false},
        {"target", true, false},
    });
    expectSortedCopy<FlyToObject>();

    // A mixin's own table keeps its core level; only inclusion as an extension changes it.
    std::vector<FieldDescriptor> lockable;
    Lockable::appendFields(lockable, false);
    expectTable(lockable, {{"locked", false, false}});
    // A required field stays required inside an extension mixin.
    EXPECT_TRUE(ZAnimatedImage::fields()[4].required);
    EXPECT_TRUE(ZAnimatedImage::fields()[4].extension);
    // styleClasses is an extension field of background layers only.
    EXPECT_TRUE(BackgroundImage::fields()[5].extension);
    EXPECT_FALSE(Background::fields()[0].extension);
}

TEST(ModelTables, FieldCountsOfRelatedTypes)
{
    struct Case {
        const char* type;
        size_t count;
    } cases[] = {
        {"zRectangleFrame", ZRectangleFrame::fields().size()},
        {"zCircleFrame", ZCircleFrame::fields().size()},
        {"zInvisibleFrame", ZInvisibleFrame::fields().size()},
        {"zSquare", ZSquare::fields().size()},
        {"zTriangle", ZTriangle::fields().size()},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.count, 14u) << c.type;
    EXPECT_EQ(ZBracketFrame::fields().size(), 15u);
    EXPECT_EQ(ZMarker::fields().size(), 5u);
    EXPECT_EQ(StackChapter::fields().size(), 9u);
    EXPECT_EQ(PlanetChapter::fields().size(), 11u);
    EXPECT_EQ(PdfAsset::fields().size(), 14u);
    EXPECT_EQ(UnknownBackgroundLayer::fields().size(), 8u);
    EXPECT_EQ(UnknownPathStep::fields().size(), 6u);
    EXPECT_TRUE(UnknownColorFilter::fields().empty());
    EXPECT_TRUE(NoColorFilter::sortedFields().empty());
    EXPECT_EQ(findEntryByName(NoColorFilter::sortedFields(), "anything"), nullptr);
    EXPECT_EQ(findEntryByName(NoColorFilter::sortedFields(), ""), nullptr);
}

TEST(ModelTables, LookupByName)
{
    const auto& sorted = SpanStyle::sortedFields();
    struct Case {
        const char* name;
        int32_t index;  // -1: not found
    } cases[] = {
        {"fontSize", 2},
        {"color", 0},
        {"underline", 6},
        {"font", -1},       // a prefix of an entry
        {"fontSizeX", -1},  // an entry is a prefix of it
        {"zzz", -1},        // after the last entry
        {"", -1},
        {"FontSize", -1},  // exact case only
    };
    for (const Case& c : cases) {
        const FieldDescriptor* found = findEntryByName(sorted, c.name);
        if (c.index < 0) {
            EXPECT_EQ(found, nullptr) << c.name;
        } else {
            ASSERT_NE(found, nullptr) << c.name;
            EXPECT_EQ(found->index, c.index);
        }
    }
    // Byte order: every upper-case letter sorts before every lower-case one.
    std::vector<EnumEntry> table = sortedByName(std::vector<EnumEntry>{{"b", 0, false}, {"Z", 1, false}, {"a", 2, false}});
    EXPECT_STREQ(table[0].name, "Z");
    EXPECT_EQ(findEntryByName(table, "Z")->value, 1);
}

template <class Entry>
void expectExactLookups(const std::vector<Entry>& table)
{
    NameIndex<Entry> index(table);
    auto known = [&](const std::string& name) -> const Entry* {
        for (const Entry& e : table)
            if (name == e.name)
                return &e;
        return nullptr;
    };
    for (const Entry& entry : table) {
        EXPECT_EQ(index.find(entry.name), &entry) << entry.name;
        std::string name = entry.name;
        // Near misses find nothing, unless they are another entry's exact name.
        std::vector<std::string> misses = {name + "x", name.substr(0, name.size() / 2), "", "x" + name};
        if (!name.empty()) {
            misses.push_back(name.substr(0, name.size() - 1));
            std::string last = name;
            last.back() = static_cast<char>(last.back() ^ 1);
            misses.push_back(last);
            std::string first = name;
            first[0] = static_cast<char>(first[0] ^ 0x20);
            misses.push_back(first);
        }
        for (const std::string& miss : misses)
            EXPECT_EQ(index.find(miss.c_str()), known(miss)) << '"' << miss << "\" near " << name;
    }
}

TEST(ModelTables, NameIndexFindsExactNamesOnly)
{
    expectExactLookups(ZObject::constructors());
    expectExactLookups(ZText::fields());
    expectExactLookups(SpanStyle::fields());
    expectExactLookups(ShapeType::entries());
    // Names shorter than the hashed bytes, names sharing their ends, and an empty name.
    expectExactLookups(std::vector<EnumEntry>{{"", 0, false}, {"a", 1, false}, {"ab", 2, false}, {"abc", 3, false},
                                              {"abcd", 4, false}, {"abXcd", 5, false}, {"abYcd", 6, false},
                                              {"imageScaleX", 7, false}, {"imageScaleY", 8, false}});
    NameIndex<EnumEntry> none{std::vector<EnumEntry>{}};
    EXPECT_EQ(none.find(""), nullptr);
    EXPECT_EQ(none.find("anything"), nullptr);
}

TEST(ModelFields, SetFlagsFollowWritesNotValues)
{
    SpanStyle style;
    EXPECT_FALSE(style.isFontSizeSet());
    EXPECT_FALSE(style.fontSize().has_value());

    (void)style.fontSize();
    EXPECT_FALSE(style.isFontSizeSet());

    // Taking the mutable reference marks the field, whether or not it is written.
    (void)style.mutableUnderline();
    EXPECT_TRUE(style.isUnderlineSet());
    EXPECT_FALSE(style.underline().has_value());

    style.setFontSize(12.5);
    EXPECT_TRUE(style.isFontSizeSet());
    EXPECT_EQ(style.fontSize(), 12.5);

    // Clearing an optional keeps it set: the document said "nothing".
    style.mutableFontSize().reset();
    EXPECT_TRUE(style.isFontSizeSet());
    EXPECT_FALSE(style.isColorSet());

    SpanStyle moved = std::move(style);
    EXPECT_TRUE(moved.isFontSizeSet());
    EXPECT_TRUE(moved.isUnderlineSet());
}

TEST(ModelFields, ConstructionDefaults)
{
    ZCircle circle;
    EXPECT_EQ(circle.radius(), 30.0);
    EXPECT_STREQ(circle.coverType().toString(), "single");
    EXPECT_EQ(circle.localToWorld(), (Transform{0, 0, 1, 0}));
    EXPECT_TRUE(circle.id().empty());

    ZText text;
    EXPECT_TRUE(text.text().paragraphs.empty());
    EXPECT_EQ(text.text().width, -1);

    ZShape shape;
    EXPECT_STREQ(shape.shapeType().toString(), "custom");
    EXPECT_TRUE(ZVideo().letterboxYoutubeThumbnail());
    EXPECT_EQ(ZImage().imageScaleX(), 1.0);
    EXPECT_EQ(ZPdf().pageNumber(), 1);
    EXPECT_EQ(PathSound().pathLength(), 1);
    EXPECT_EQ(LinearSmartStructure().widthUpscaleOnArcPercent(), 0.5);
    EXPECT_TRUE(FrameSnippet().backgroundVisible());

    BackgroundImage layer;
    EXPECT_EQ(layer.depth(), 1000.0);
    EXPECT_EQ(layer.fadeScale(), 0.002);

    RichText rich;
    EXPECT_TRUE(rich.extraLineGap());
    EXPECT_TRUE(rich.overhangBug());
    EXPECT_STREQ(rich.valignment().toString(), "top");
    EXPECT_FALSE(rich.width().has_value());

    ParagraphStyle paragraph;
    EXPECT_STREQ(paragraph.alignment().toString(), "left");
    EXPECT_STREQ(paragraph.listType().toString(), "none");
    EXPECT_STREQ(paragraph.direction().toString(), "leftToRight");

    FontFace face;
    EXPECT_STREQ(face.fontStyle().toString(), "normal");
    EXPECT_STREQ(face.fontWeight().toString(), "normal");

    // Required sum fields start empty; omissible ones hold their default variant, unset.
    EXPECT_EQ(ZTopicContainer().topic(), nullptr);
    EXPECT_EQ(TopicChild().behaviour(), nullptr);
    EditorPathV2 path;
    ASSERT_NE(path.pathGenerationStrategy(), nullptr);
    EXPECT_EQ(path.pathGenerationStrategy()->kind(), 0);
    EXPECT_FALSE(path.isPathGenerationStrategySet());
    ASSERT_NE(EditorPathSound().playbackLengthUserIntent(), nullptr);
    EXPECT_NE(dynamic_cast<BackgroundSound*>(EditorPathSound().playbackLengthUserIntent().get()), nullptr);
}

TEST(ModelFields, NewRootHoldsItsDefaultsWithNoFieldSet)
{
    Lorimo root;
    EXPECT_STREQ(root.aspectRatio().toString(), "off");
    EXPECT_STREQ(root.lorimoType().toString(), "vemba");
    EXPECT_STREQ(root.topicType().toString(), "Frame");
    EXPECT_STREQ(root.editorWorkflowMode().toString(), "Standard");
    EXPECT_STREQ(root.grouping().toString(), "off");
    EXPECT_STREQ(root.freeNavigationCameraRotationBehaviour().toString(), "rotateAlways");
    ASSERT_NE(root.branding(), nullptr);
    EXPECT_NE(dynamic_cast<NoBrandKit*>(root.branding().get()), nullptr);
    auto* editorPath = dynamic_cast<EditorPathV1*>(root.editorPath().get());
    ASSERT_NE(editorPath, nullptr);
    ASSERT_NE(editorPath->pathGenerationStrategy(), nullptr);
    EXPECT_NE(dynamic_cast<Legacy*>(editorPath->pathGenerationStrategy().get()), nullptr);
    EXPECT_TRUE(editorPath->steps().empty());
    EXPECT_STREQ(root.background().layerType().toString(), "opaque");
    ASSERT_NE(root.overview().overviewBounds(), nullptr);
    EXPECT_EQ(root.overview().overviewBounds()->kind(), 0);
    EXPECT_FALSE(root.backgroundSound().has_value());
    EXPECT_FALSE(root.logo().has_value());
    EXPECT_TRUE(root.zObjects().empty());
    EXPECT_TRUE(root.documentStyle().styleDeclarations().empty());

    const auto& fields = Lorimo::fields();
    bool anySet = root.isAspectRatioSet() || root.isBackgroundSet() || root.isBackgroundSoundSet() ||
                  root.isBrandingSet() || root.isDocumentStyleSet() || root.isEditorPathSet() ||
                  root.isEditorWorkflowModeSet() || root.isFreeNavigationCameraRotationBehaviourSet() ||
                  root.isGroupingSet() || root.isLogoSet() || root.isNavoLogoSet() || root.isOverviewSet() ||
                  root.isPathSet() || root.isPathStartPointTokenSet() || root.isLorimoTypeSet() ||
                  root.isTemplateInfoSet() || root.isTopicTypeSet() || root.isZObjectsSet();
    EXPECT_EQ(fields.size(), 18u);
    EXPECT_FALSE(anySet);
}

TEST(ModelFields, ReplacingASumFieldDeletesTheOldVariant)
{
    ZTopicContainer container;
    container.setTopic(Topic::createForKind(1));
    Topic* first = container.topic().get();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->kind(), 1);
    container.setTopic(Topic::createForKind(2));
    EXPECT_EQ(container.topic()->kind(), 2);
    EXPECT_TRUE(container.isTopicSet());  // the leak checker reports the first topic if it survived
}

TEST(ModelFields, ExtraFieldsAreKeptAndReplaced)
{
    ZImage image;
    EXPECT_TRUE(image.extraFields().empty());

    std::vector<ExtraField> first;
    first.push_back({"a", std::make_unique<XPrimitive<Int>>(1)});
    first.push_back({"b", std::make_unique<XEnum>("T", "v")});
    image.setExtraFields(std::move(first));
    EXPECT_TRUE(first.empty());
    ASSERT_EQ(image.extraFields().size(), 2u);
    EXPECT_EQ(image.extraFields()[0].name, "a");

    std::vector<ExtraField> second;
    second.push_back({"c", std::make_unique<XMaybeValue>()});
    image.setExtraFields(std::move(second));
    ASSERT_EQ(image.extraFields().size(), 1u);
    EXPECT_EQ(image.extraFields()[0].name, "c");

    image.setExtraFields({});
    EXPECT_TRUE(image.extraFields().empty());

    // Moving an object moves its extra fields along.
    std::vector<ExtraField> third;
    third.push_back({"d", std::make_unique<XPrimitive<Bool>>(true)});
    image.setExtraFields(std::move(third));
    ZImage moved = std::move(image);
    EXPECT_EQ(moved.extraFields().size(), 1u);
}
