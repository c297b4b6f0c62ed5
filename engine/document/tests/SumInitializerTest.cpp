// Sum initialisation: empty sum slots get their default variants; nothing else changes.

#include <gtest/gtest.h>

#include "engine/document/SumInitializer.h"

using namespace lorimo::tinyldom2;

namespace {

template <class T, class S>
T* as(const UniquePtr<S>& value)
{
    return dynamic_cast<T*>(value.get());
}

}  // namespace

TEST(SumInitialization, ArraysGetDefaultsInPlaceAndKeepTheirVariants)
{
    Lorimo root;
    auto& objects = root.mutableZObjects();
    objects.push_back(ZObject::createForKind(13));
    objects.push_back(nullptr);
    objects.push_back(ZObject::createForName("zHologram"));
    std::vector<ExtraField> extra;
    extra.push_back({"kept", std::make_unique<XPrimitive<Int>>(5)});
    objects[2]->setExtraFields(std::move(extra));
    ZObject* image = objects[0].get();
    ZObject* unknown = objects[2].get();

    SumInitializer()(root);
    ASSERT_EQ(objects.size(), 3u);
    EXPECT_EQ(objects[0].get(), image);
    ASSERT_NE(as<ZGroup>(objects[1]), nullptr);
    EXPECT_EQ(objects[2].get(), unknown);
    EXPECT_EQ(as<UnknownZObject>(objects[2])->constructorName(), "zHologram");
    ASSERT_EQ(unknown->extraFields().size(), 1u);
    EXPECT_EQ(unknown->extraFields()[0].name, "kept");
}

TEST(SumInitialization, RequiredSlotsAreFilledAndCountAsSet)
{
    // Filled values are written by the writer, so a saved document reads back: the required
    // topic must not be dropped.
    ZTopicContainer container;
    SumInitializer()(container);
    ASSERT_NE(as<Page>(container.topic()), nullptr);
    EXPECT_TRUE(container.isTopicSet());

    TopicChild child;
    SumInitializer()(child);
    EXPECT_NE(as<Content>(child.behaviour()), nullptr);
    EXPECT_TRUE(child.isBehaviourSet());
    EXPECT_FALSE(child.role().has_value());
    EXPECT_FALSE(child.isRoleSet());

    // The default of a snippet sum gives its chapters their required position and structure.
    UniquePtr<TopicSnippets> snippets = makeSumDefault<TopicSnippets>();
    auto* stackAndPlanet = as<StackAndPlanet>(snippets);
    ASSERT_NE(stackAndPlanet, nullptr);
    EXPECT_NE(as<Absolute>(stackAndPlanet->planetChapter().position()), nullptr);
    EXPECT_NE(as<UnifiedSmartStructure>(stackAndPlanet->planetChapter().smartStructure()), nullptr);
    EXPECT_NE(as<Absolute>(stackAndPlanet->stackChapter().position()), nullptr);
    EXPECT_TRUE(stackAndPlanet->planetChapter().isPositionSet());
    EXPECT_TRUE(stackAndPlanet->planetChapter().isSmartStructureSet());
}

TEST(SumInitialization, VariantsItCreatesHaveTheirRequiredFieldsSet)
{
    // A value the walk creates is written whole: its required fields, down through required
    // records and the variants created for them, count as set.
    DocumentStyle style;
    style.mutableTopicSnippets().emplace();
    style.mutableChartStyle().emplace();
    SumInitializer()(style);
    auto* snippets = as<StackAndPlanet>(*style.topicSnippets());
    ASSERT_NE(snippets, nullptr);
    EXPECT_TRUE(snippets->isPlanetChapterSet());
    EXPECT_TRUE(snippets->isStackChapterSet());
    const TopicPlanetChapterSnippet& planet = snippets->planetChapter();
    EXPECT_TRUE(planet.isPositionSet());
    EXPECT_TRUE(as<Absolute>(planet.position())->isLocalToWorldSet());
    EXPECT_TRUE(planet.smartStructure()->isIdSet());
    EXPECT_FALSE(planet.isZObjectsSet());  // not required
    auto* chart = as<ChartPdfStyle>(*style.chartStyle());
    ASSERT_NE(chart, nullptr);
    EXPECT_TRUE(chart->isDarkStyleSet());
    EXPECT_TRUE(chart->darkStyle().isLabelColorSet());

    Lorimo root;
    root.mutablePath().push_back(nullptr);
    root.mutablePath().push_back(PathStep::createForKind(0));
    SumInitializer()(root);
    EXPECT_TRUE(as<FlyToObject>(root.path()[0])->isTargetSet());
    // A step that was there already is left as it is.
    EXPECT_FALSE(as<FlyToObject>(root.path()[1])->isTargetSet());
}

TEST(SumInitialization, OptionalsAreEnteredOnlyWhenTheyHoldAValue)
{
    StyleDeclaration declaration;
    SumInitializer()(declaration);
    EXPECT_FALSE(declaration.styleBlock().colorFilter().has_value());
    EXPECT_FALSE(declaration.isStyleBlockSet());

    declaration.mutableStyleBlock().mutableColorFilter().emplace();  // a value, but no variant
    SumInitializer()(declaration);
    ASSERT_TRUE(declaration.styleBlock().colorFilter().has_value());
    EXPECT_NE(as<NoColorFilter>(*declaration.styleBlock().colorFilter()), nullptr);
}

TEST(SumInitialization, UnknownStepsAreWalkedThroughTheirSharedFields)
{
    UniquePtr<PathStep> step = PathStep::createForName("flyElsewhere");
    step->mutableActions().push_back(nullptr);
    step->mutablePathSounds().emplace_back();
    SumInitializer initializer;
    PathStep::VoidSumVisitor<SumInitializer> walk(initializer);
    step->accept(walk);
    ASSERT_EQ(step->actions().size(), 1u);
    EXPECT_NE(as<FadeInObject>(step->actions()[0]), nullptr);
}

TEST(SumInitialization, SecondRunChangesNothing)
{
    Lorimo root;
    root.mutableZObjects().push_back(nullptr);
    root.mutableZObjects().push_back(ZObject::createForKind(22));  // a topic container without topic
    UniquePtr<EditorPath> v2 = EditorPath::createForName("editorPathV2");
    root.setEditorPath(std::move(v2));

    SumInitializer()(root);
    ZObject* group = root.zObjects()[0].get();
    auto* container = as<ZTopicContainer>(root.zObjects()[1]);
    ASSERT_NE(container, nullptr);
    Topic* topic = container->topic().get();
    auto* editorPath = as<EditorPathV2>(root.editorPath());
    ASSERT_NE(editorPath, nullptr);
    EXPECT_NE(as<Legacy>(editorPath->pathGenerationStrategy()), nullptr);
    EXPECT_FALSE(editorPath->isPathGenerationStrategySet());  // a construction default, not filled

    SumInitializer()(root);
    EXPECT_EQ(root.zObjects()[0].get(), group);
    EXPECT_EQ(container->topic().get(), topic);
    EXPECT_EQ(root.zObjects().size(), 2u);
}
