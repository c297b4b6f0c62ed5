// Built-in declarations, the style index and the cascade.

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <thread>
#include <vector>

#include "engine/document/BuiltinStyles.h"
#include "engine/document/StyleIndex.h"
#include "engine/document/StyleProperties.h"

using namespace lorimo::tinyldom2;

namespace {

template <class T>
T object(const char* id = "", std::vector<Token> classes = {})
{
    T value;
    value.setId(id);
    value.setStyleClasses(std::move(classes));
    return value;
}

// A document style that gains declarations one by one.
struct Declarations {
    DocumentStyle style;

    StyleBlock& add(const char* selector)
    {
        StyleDeclaration declaration;
        declaration.setStyleSelector(SimpleSelector::parse(selector));
        style.mutableStyleDeclarations().push_back(std::move(declaration));
        return style.mutableStyleDeclarations().back().mutableStyleBlock();
    }
};

}  // namespace

TEST(BuiltinStyles, DocumentWithoutDeclarationsResolvesToTheBuiltInValues)
{
    StyleIndex index{DocumentStyle()};
    struct Case {
        const char* what;
        StyleRef ref;
        double thickness;
        const char* fillType;
    };
    ZCircle circle = object<ZCircle>("c");
    ZArrow arrow = object<ZArrow>("a");
    ZLine line = object<ZLine>("l");
    ZPencil pencil = object<ZPencil>("p");
    ZMarker marker = object<ZMarker>("m");
    ZImage image = object<ZImage>("i");
    Background background;
    Case cases[] = {
        {"circle", circle.style(index), 15.0, "solid"},
        {"arrow", arrow.style(index), 8.0, "linear"},
        {"line", line.style(index), 8.0, "solid"},
        {"pencil", pencil.style(index), 3.0, "solid"},
        {"marker", marker.style(index), 15.0, "solid"},
        {"image", image.style(index), 15.0, "solid"},
        {"background", background.style(index), 15.0, "linear"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(resolveStyleThickness(c.ref), c.thickness);
        EXPECT_STREQ(resolveStyleFillType(c.ref).toString(), c.fillType);
        EXPECT_EQ(resolveStyleFontClass(c.ref), "body");
        EXPECT_EQ(resolveStyleBorderThickness(c.ref), -1.0);
        EXPECT_EQ(resolveStyleRadius(c.ref), 30.0);
        const UniquePtr<ColorFilter>& filter = resolveStyleColorFilter(c.ref);
        ASSERT_NE(filter, nullptr);
        EXPECT_EQ(filter->kind(), 0);
    }
    StyleRef markerRef = marker.style(index);
    EXPECT_EQ(resolveStyleAlpha(markerRef), 0.7);
    EXPECT_EQ(resolveStyleColor(markerRef), (Color{0, 0, 0}));
    EXPECT_EQ(resolveStyleAlpha(image.style(index)), 0.3);
    EXPECT_EQ(resolveStyleGradEndColor(background.style(index)), (Color{255, 255, 255}));
}

TEST(BuiltinStyles, TextBackgroundClasses)
{
    StyleIndex index;
    struct Case {
        std::vector<Token> classes;
        bool displayBackground;
    } cases[] = {
        {{}, false},
        {{"title-background"}, true},
        {{"subtitle-background"}, true},
        {{"other", "body-background"}, true},
        {{"title"}, false},
    };
    for (const Case& c : cases) {
        ZText text = object<ZText>("t", c.classes);
        StyleRef ref = text.style(index);
        EXPECT_EQ(resolveStyleDisplayBackground(ref), c.displayBackground);
        if (c.displayBackground)
            EXPECT_EQ(resolveStyleBackgroundColor(ref), (Color{204, 204, 204}));
        else
            EXPECT_EQ(resolveStyleBackgroundColor(ref), (Color{0, 0, 0}));
    }
    // The rich-text type has no built-in class declarations.
    ZRichText rich = object<ZRichText>("r", {"title-background"});
    EXPECT_FALSE(resolveStyleDisplayBackground(rich.style(index)));
}

TEST(BuiltinStyles, OneProcessWideListBuiltOnce)
{
    std::vector<const StyleDeclarationList*> seen(8);
    std::vector<std::thread> threads;
    for (size_t i = 0; i < seen.size(); ++i)
        threads.emplace_back([&seen, i] { seen[i] = &builtinStyleDeclarations(); });
    for (auto& t : threads)
        t.join();
    EXPECT_EQ(std::set<const StyleDeclarationList*>(seen.begin(), seen.end()).size(), 1u);

    const StyleDeclarationList& list = *seen[0];
    ASSERT_EQ(list.size(), 13u);
    EXPECT_EQ(list.declarations()[0].selector.kind, SimpleSelector::Universal);
    EXPECT_EQ(list.declarations()[12].selector, SimpleSelector::forTypeAndClass("zText", "title-background"));
    // The first declaration sets every property, value and set flag.
    const StyleBlock& all = *list.declarations()[0].block;
    EXPECT_TRUE(all.isThicknessSet());
    EXPECT_TRUE(all.isColorFilterSet());
    // Declaration 8 (zMarker) sets only alpha and color.
    const StyleBlock& marker = *list.declarations()[7].block;
    EXPECT_TRUE(marker.alpha().has_value());
    EXPECT_FALSE(marker.thickness().has_value());
    EXPECT_FALSE(marker.isThicknessSet());

    StyleDeclarationList other = makeBuiltinStyleDeclarations();
    EXPECT_EQ(other.size(), 13u);
    EXPECT_NE(other.declarations()[0].block.get(), list.declarations()[0].block.get());
}

TEST(StyleCascade, LevelsAndOrder)
{
    struct Case {
        const char* what;
        std::vector<std::pair<const char*, double>> declarations;  // selector, thickness; < 0: none
        std::vector<Token> classes;
        double expected;
    } cases[] = {
        {"a universal declaration loses to the built-in type declaration", {{"*", 20}}, {}, 8},
        {"a type declaration of the document beats the built-in one", {{"zArrow", 20}}, {}, 20},
        {"class beats type, declared later", {{".c", 11}, {"zArrow", 12}}, {"c"}, 11},
        {"class beats type, declared earlier", {{"zArrow", 12}, {".c", 11}}, {"c"}, 11},
        {"type and class beats class and type", {{"zArrow.c", 13}, {".c", 11}, {"zArrow", 12}}, {"c"}, 13},
        {"id beats every later declaration", {{"#a1", 14}, {"zArrow.c", 13}, {".c", 11}}, {"c"}, 14},
        {"the later of two class declarations wins", {{".b", 21}, {".a", 22}}, {"b", "a"}, 22},
        {"whatever the order of the object's classes", {{".b", 21}, {".a", 22}}, {"a", "b"}, 22},
        {"a later declaration without the property hides nothing", {{".c", 11}, {".c", -1}}, {"c"}, 11},
        {"neither does one that gives it as nothing", {{".c", 11}, {".c", -2}}, {"c"}, 11},
        {"an id declaration of another object is passed over", {{"#zz", 14}}, {}, 8},
        {"a class the object lacks is passed over", {{".d", 11}}, {"c"}, 8},
        {"a type of another object is passed over", {{"zLine", 11}}, {}, 8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Declarations d;
        for (auto [selector, thickness] : c.declarations) {
            StyleBlock& block = d.add(selector);
            block.setAlpha(0.9);
            if (thickness >= 0)
                block.setThickness(thickness);
            else if (thickness == -2)
                block.mutableThickness().reset();  // set, without a value
        }
        StyleIndex index(d.style);
        ZArrow arrow = object<ZArrow>("a1", c.classes);
        EXPECT_EQ(resolveStyleThickness(arrow.style(index)), c.expected);
    }
}

TEST(StyleCascade, ResolvedValuesAreSharedAndCached)
{
    Declarations d;
    d.add("zCircle").setThickness(4);
    StyleIndex index(d.style);
    ZCircle first = object<ZCircle>("x", {"b", "a"});
    ZCircle second = object<ZCircle>("x", {"a", "b"});
    StyleRef a = first.style(index);
    StyleRef b = second.style(index);
    EXPECT_EQ(a.entry, b.entry);
    EXPECT_EQ(&resolveStyleThickness(a), &resolveStyleThickness(b));
    EXPECT_EQ(&resolveStyleThickness(a), &*d.style.styleDeclarations()[0].styleBlock().thickness());

    resolveAllStyles(a);
    for (int slot = 0; slot < kStylePropertyCount; ++slot)
        EXPECT_TRUE(a.deferredBlock().isFilled(slot)) << slot;
    // The shared entry of the type and classes filled along.
    EXPECT_TRUE(a.entry->parent->deferred.isFilled(ThicknessSlot));
}

TEST(StyleIndex, EntriesPerKey)
{
    StyleIndex index;
    std::vector<Token> ba{"b", "a"}, ab{"a", "b"}, aa{"a", "a"};
    StyleEntry& first = index.lookup("id", "zText", ba);
    EXPECT_EQ(&index.lookup("id", "zText", ab), &first);
    EXPECT_NE(&index.lookup("id", "zText", aa), &first);
    EXPECT_NE(&index.lookup("id", "zImage", ab), &first);
    EXPECT_NE(&index.lookup("other", "zText", ab), &first);
    EXPECT_EQ(index.lookup("other", "zText", ab).parent, first.parent);
    EXPECT_EQ(first.parent->classKeys.size(), 2u);
    EXPECT_EQ(first.parent->classKeys[0], index.intern("b"));  // the creating object's order
    EXPECT_EQ(first.idKey, index.intern("id"));
    EXPECT_EQ(first.typeKey, -1);
    EXPECT_EQ(first.parent->typeKey, index.intern("zText"));
}

TEST(StyleIndex, KeysWithSpacesDoNotCollide)
{
    // Joined with single spaces, these pairs of keys would be the same text.
    StyleIndex index;
    std::vector<Token> oneClass{"a b"}, twoClasses{"a", "b"}, none;
    EXPECT_NE(&index.lookup("x", "zText", oneClass), &index.lookup("x", "zText", twoClasses));
    EXPECT_NE(index.lookup("x", "zText", oneClass).parent, index.lookup("x", "zText", twoClasses).parent);
    EXPECT_NE(&index.lookup("p zText", "", none), &index.lookup("p", "zText", none));
    EXPECT_NE(&index.lookup("", "zText a", none), &index.lookup("", "zText", std::vector<Token>{"a"}));

    Declarations d;
    d.add(".a b").setThickness(7);
    StyleIndex styled(d.style);
    ZCircle spaced = object<ZCircle>("x", oneClass);
    ZCircle split = object<ZCircle>("x", twoClasses);
    EXPECT_EQ(resolveStyleThickness(spaced.style(styled)), 7);
    EXPECT_EQ(resolveStyleThickness(split.style(styled)), 15);
}

TEST(StyleIndex, RegistrationNumbersFollowTheBuiltIns)
{
    Declarations d;
    d.add("*");
    d.add("zText");
    d.add("#i");
    StyleIndex index(d.style);
    EXPECT_EQ(index.registrationCount(), 16);
    EXPECT_EQ(index.resetCount(), 0);
    StyleIndex builtinsOnly;
    EXPECT_EQ(builtinsOnly.registrationCount(), 13);
}

TEST(StyleIndex, RegisteringAfterResolutionResetsTheCaches)
{
    StyleIndex index;
    ZCircle circle = object<ZCircle>("c", {"k"});
    StyleRef ref = circle.style(index);
    const DeferredStyleBlock& cache = ref.deferredBlock();
    EXPECT_EQ(resolveStyleThickness(ref), 15.0);
    EXPECT_TRUE(cache.isFilled(ThicknessSlot));

    StyleBlock later;
    later.setThickness(2);
    index.addDeclaration(SimpleSelector::forClass("k"), later);
    EXPECT_EQ(resolveStyleThickness(ref), 2.0);
    EXPECT_EQ(index.resetCount(), 14);
    // The cache reference taken before the reset is still the entry's cache.
    EXPECT_EQ(&cache, &ref.deferredBlock());
    EXPECT_TRUE(cache.isFilled(ThicknessSlot));
    EXPECT_FALSE(cache.isFilled(AlphaSlot));

    StyleDeclarationList list;
    list.add(SimpleSelector::forId("c")).setThickness(3);
    index.addDeclarations(list);
    EXPECT_EQ(resolveStyleThickness(ref), 3.0);
}

TEST(StyleIndex, CachesAfterValuesChange)
{
    // Two objects resolve thickness through a type declaration (20) while a class declaration
    // (30) has no value yet; then a block changes. Caches are reset only by registration or by
    // resetCaches: a change alone is not seen, except that a value taken away from the block a
    // cache names is looked up again for the entry that reads it, and for no other.
    enum class Change { GainClassValue, LoseTypeValue, ChangeTypeValue };
    struct Case {
        const char* what;
        Change change;
        bool resetAfterwards;
        double circleThickness;
        bool otherCacheStaysFilled;
    } cases[] = {
        {"a value gained is not seen", Change::GainClassValue, false, 20.0, true},
        {"a value gained is seen after resetCaches", Change::GainClassValue, true, 30.0, false},
        {"a value lost is looked up again for this entry only", Change::LoseTypeValue, false, 15.0, true},
        {"a value lost, with resetCaches", Change::LoseTypeValue, true, 15.0, false},
        {"a changed value is read from the block the cache names", Change::ChangeTypeValue, false, 25.0, true},
    };
    for (const Case& c : cases) {
        Declarations d;
        d.add("zCircle").setThickness(20);
        d.add(".k");
        StyleIndex index(d.style);
        ZCircle circle = object<ZCircle>("c", {"k"});
        ZCircle other = object<ZCircle>("o", {"k"});
        StyleRef ref = circle.style(index);
        StyleRef otherRef = other.style(index);
        ASSERT_EQ(resolveStyleThickness(ref), 20.0) << c.what;
        ASSERT_EQ(resolveStyleThickness(otherRef), 20.0) << c.what;

        StyleBlock& typeBlock = d.style.mutableStyleDeclarations()[0].mutableStyleBlock();
        StyleBlock& classBlock = d.style.mutableStyleDeclarations()[1].mutableStyleBlock();
        switch (c.change) {
        case Change::GainClassValue:
            classBlock.setThickness(30);
            break;
        case Change::LoseTypeValue:
            typeBlock.mutableThickness().reset();
            break;
        case Change::ChangeTypeValue:
            typeBlock.setThickness(25);
            break;
        }
        if (c.resetAfterwards)
            index.resetCaches();
        EXPECT_EQ(resolveStyleThickness(ref), c.circleThickness) << c.what;
        EXPECT_EQ(otherRef.deferredBlock().isFilled(ThicknessSlot), c.otherCacheStaysFilled) << c.what;
        EXPECT_EQ(resolveStyleThickness(otherRef), c.circleThickness) << c.what;
        EXPECT_EQ(index.resetCount(), index.registrationCount()) << c.what;
    }
}

TEST(StyleIndex, ObjectsFindTheirEntriesByIdTypeAndClasses)
{
    StyleIndex index;
    StyleNameTable none(index);

    ZText text = object<ZText>("t1", {"title-background", "body-background"});
    StyleRef ref = text.style(index);
    StyleNameTable names(index);
    StyleKeyNames key = names.describe(ref);
    EXPECT_EQ(key.id, "t1");
    EXPECT_EQ(key.typeName, "zText");
    EXPECT_EQ(key.classNames, (std::vector<std::string>{"title-background", "body-background"}));
    // A table made before the entry existed knows none of its names.
    EXPECT_TRUE(none.describe(ref).id.empty());

    // An unknown object is matched under the name it was read with.
    Declarations d;
    d.add("zHologram").setThickness(6);
    d.add("#").setRadius(9);  // an empty id
    StyleIndex styled(d.style);
    UniquePtr<ZObject> unknown = ZObject::createForName("zHologram");
    EXPECT_EQ(resolveStyleThickness(unknown->style(styled)), 6.0);
    StyleRef unknownRef = unknown->style(index);
    EXPECT_EQ(StyleNameTable(index).describe(unknownRef).typeName, "zHologram");

    // Backgrounds, layers and the overview have no id: the empty id selector matches them.
    Background background;
    Overview overview;
    UniquePtr<BackgroundLayer> layer = BackgroundLayer::createForKind(0);
    EXPECT_EQ(resolveStyleRadius(background.style(styled)), 9.0);
    EXPECT_EQ(resolveStyleRadius(overview.style(styled)), 9.0);
    EXPECT_EQ(resolveStyleRadius(layer->style(styled)), 9.0);
    StyleRef layerRef = layer->style(styled);
    EXPECT_EQ(StyleNameTable(styled).describe(layerRef).typeName, "backgroundImage");
    EXPECT_NE(background.style(styled).entry, ZImage().style(styled).entry);
}
