// Sum values: creation by name and kind, unknown constructors and the visitor adapters.

#include <gtest/gtest.h>

#include <string>
#include <type_traits>

#include "engine/document/Model.h"

using namespace lorimo::tinyldom2;

namespace {

// Names the class whose overload the adapter reached.
struct NameOfClass {
    template <class T>
    std::string operator()(T& value) const
    {
        using C = std::remove_const_t<T>;
        if constexpr (std::is_base_of_v<BasicUnknownConstructor, C>)
            return "unknown:" + value.constructorName();
        else
            return C::typeName();
    }
};

template <class S>
void expectEveryAdapterReachesItsOverload()
{
    for (int32_t kind = 0; kind <= S::constructorCount; ++kind) {
        UniquePtr<S> value = kind < S::constructorCount ? S::createForKind(kind) : S::createForName("notAConstructor");
        ASSERT_NE(value, nullptr);
        EXPECT_EQ(value->kind(), kind);
        std::string expected =
            kind < S::constructorCount ? S::constructors()[kind].name : std::string("unknown:notAConstructor");

        NameOfClass f;
        std::string seen;
        auto record = [&](auto& v) { seen = f(v); };
        typename S::template VoidSumVisitor<decltype(record)> voidVisitor(record);
        value->accept(voidVisitor);
        EXPECT_EQ(seen, expected);

        seen.clear();
        typename S::template VoidConstSumVisitor<decltype(record)> voidConstVisitor(record);
        static_cast<const S&>(*value).accept(voidConstVisitor);
        EXPECT_EQ(seen, expected);

        std::string result = "initial";
        typename S::template SumVisitor<NameOfClass> visitor(f, &result);
        value->accept(visitor);
        EXPECT_EQ(result, expected);

        result = "initial";
        typename S::template ConstSumVisitor<NameOfClass> constVisitor(f, &result);
        static_cast<const S&>(*value).accept(constVisitor);
        EXPECT_EQ(result, expected);
    }
}

}  // namespace

TEST(Sums, EveryAdapterReachesTheOverloadOfTheVisitedClass)
{
    expectEveryAdapterReachesItsOverload<ZObject>();
    expectEveryAdapterReachesItsOverload<ColorFilter>();
    expectEveryAdapterReachesItsOverload<VisualLayoutRole>();
    expectEveryAdapterReachesItsOverload<PathAction>();
    expectEveryAdapterReachesItsOverload<TopicChildBehaviour>();
}

TEST(Sums, CreateByName)
{
    struct Case {
        const char* name;
        int32_t kind;
    } cases[] = {
        {"solidColorBlend", 1},
        {"noColorFilter", 0},
        {"SolidColorBlend", 2},  // case-sensitive: unknown
        {"solidColorBlen", 2},
        {"", 2},
    };
    for (const Case& c : cases) {
        UniquePtr<ColorFilter> value = ColorFilter::createForName(c.name);
        ASSERT_NE(value, nullptr) << c.name;
        EXPECT_EQ(value->kind(), c.kind) << c.name;
        if (c.kind == 2) {
            auto* unknown = dynamic_cast<UnknownColorFilter*>(value.get());
            ASSERT_NE(unknown, nullptr);
            EXPECT_EQ(unknown->constructorName(), c.name);
        }
    }
    EXPECT_NE(dynamic_cast<SolidColorBlend*>(ColorFilter::createForName("solidColorBlend").get()), nullptr);
}

TEST(Sums, CreateByKindOutsideTheTableGivesNothing)
{
    EXPECT_EQ(ColorFilter::createForKind(2), nullptr);
    EXPECT_EQ(ColorFilter::createForKind(-1), nullptr);
    EXPECT_EQ(ZObject::createForKind(26), nullptr);
    EXPECT_EQ(PathGenerationStrategy::createForKind(6), nullptr);
    EXPECT_NE(dynamic_cast<Legacy*>(PathGenerationStrategy::createForKind(0).get()), nullptr);

    UniquePtr<ZObject> circle = ZObject::createForKind(2);
    auto* asCircle = dynamic_cast<ZCircle*>(circle.get());
    ASSERT_NE(asCircle, nullptr);
    EXPECT_EQ(asCircle->radius(), 30.0);
    EXPECT_STREQ(asCircle->coverType().toString(), "single");
}

TEST(Sums, ConstructorTables)
{
    EXPECT_STREQ(ZObject::typeName(), "ZObject");
    EXPECT_EQ(ZObject::constructors().size(), 26u);
    EXPECT_STREQ(ZObject::constructors()[13].name, "zImage");
    EXPECT_EQ(ZObject::constructors()[13].value, 13);
    EXPECT_EQ(findEntryByName(ZObject::sortedConstructors(), "zImage")->value, 13);
    EXPECT_EQ(VisualLayoutRole::createForName("slideAnchor_4_3")->kind(), 1);
    EXPECT_STREQ(SlideAnchor_16_9::typeName(), "slideAnchor_16_9");
    EXPECT_STREQ(PlaybackLengthUserIntent::typeName(), "PlaybackLengthUserIntent");
    EXPECT_EQ(UnknownNavoLogo("x").kind(), 1);
    EXPECT_EQ(ZImage::extensionLevel(), 0);
    EXPECT_EQ(UnknownZObject::extensionLevel(), 2);
    EXPECT_EQ(UnknownTopic("x").kind(), 3);
}

TEST(Sums, UnknownVariantsKeepTheSharedFields)
{
    UniquePtr<ZObject> object = ZObject::createForName("zHologram");
    auto* unknown = dynamic_cast<UnknownZObject*>(object.get());
    ASSERT_NE(unknown, nullptr);
    EXPECT_EQ(unknown->kind(), 26);
    EXPECT_EQ(unknown->constructorName(), "zHologram");
    EXPECT_TRUE(unknown->id().empty());
    EXPECT_TRUE(unknown->styleClasses().empty());
    EXPECT_EQ(unknown->localToWorld(), (Transform{0, 0, 1, 0}));
    EXPECT_EQ(UnknownZObject::fields().size(), 4u);
    EXPECT_STREQ(UnknownZObject::fields()[3].name, "id");

    UniquePtr<BackgroundLayer> layer = BackgroundLayer::createForName("backgroundVideo");
    EXPECT_EQ(layer->kind(), 2);
    EXPECT_EQ(layer->depth(), 1000.0);
    EXPECT_EQ(layer->fadeScale(), 0.002);

    // A step of an unknown kind keeps its actions and sounds.
    UniquePtr<PathStep> step = PathStep::createForName("flyToSomewhere");
    step->mutableActions().push_back(PathAction::createForKind(2));
    step->mutableSound().emplace();
    EXPECT_EQ(step->actions().size(), 1u);
    EXPECT_TRUE(step->isActionsSet());
    EXPECT_EQ(UnknownPathStep::fields().size(), 6u);
}
