// Model -> XML -> reader -> model: whatever the writer produces reads back into a model equal to
// the original field by field, and writing that gives the same text again, so no field,
// constructor, enumeration value or kept value is lost or changed on the way (random models
// over the whole schema, and hand-made ones).

#include <clocale>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "engine/document/SumInitializer.h"
#include "engine/document/reader/Deserialize.h"
#include "engine/document/writer/Serialize.h"
#include "engine/document/writer/testing/ModelEquality.h"
#include "engine/document/writer/testing/ModelFiller.h"
#include "engine/document/writer/testing/SampleDocuments.h"

using namespace lorimo::tinyldom2;
using namespace lorimo::tinyldom2::xml;
using lorimo::tinyldom2::testing::ModelEquality;
using lorimo::tinyldom2::testing::ModelFiller;

namespace {

// Writes, reads and writes again; the two texts must be equal.
::testing::AssertionResult roundTrips(const Lorimo& root, std::string* firstText = nullptr)
{
    std::string first;
    WriteResult written = Serialize(root, first);
    if (written.failed())
        return ::testing::AssertionFailure() << "write failed: " << written.message();
    Lorimo back;
    ReadResult read = Deserialize(first, back);
    if (read.failed())
        return ::testing::AssertionFailure() << "read failed: " << read.message() << "\n" << first;
    std::string second;
    written = Serialize(back, second);
    if (written.failed())
        return ::testing::AssertionFailure() << "second write failed: " << written.message();
    ModelEquality equality;
    if (!equality.equal(root, back))
        return ::testing::AssertionFailure() << "read model differs at " << equality.difference() << "\n" << first;
    if (first != second)
        return ::testing::AssertionFailure() << "texts differ:\n" << first << "\n---\n" << second;
    if (firstText)
        *firstText = first;
    return ::testing::AssertionSuccess();
}

}  // namespace

TEST(RoundTrip, RandomModelsOverTheWholeSchema)
{
    for (uint32_t seed = 1; seed <= 300; ++seed) {
        ModelFiller filler(seed);
        Lorimo root;
        filler.fill(root);
        EXPECT_TRUE(roundTrips(root)) << "seed " << seed;
    }
}

TEST(RoundTrip, DenseModelsWithEveryFieldSet)
{
    ModelFiller::Options options;
    options.fieldChance = 1.0;
    options.extraChance = 0.5;
    options.unknownChance = 0.2;
    for (uint32_t seed = 1; seed <= 40; ++seed) {
        ModelFiller filler(seed, options);
        Lorimo root;
        filler.fill(root);
        EXPECT_TRUE(roundTrips(root)) << "seed " << seed;
    }
}

TEST(RoundTrip, UnknownDataIsKeptAndReadAsUnknown)
{
    Lorimo root;
    root.setAspectRatio(AspectRatio("21:9"));
    auto unknown = std::make_unique<UnknownZObject>("zHologram");
    unknown->setId("h1");
    std::vector<ExtraField> kept;
    kept.push_back({"beam", std::make_unique<XPrimitive<Double>>(0.1)});
    unknown->setExtraFields(std::move(kept));
    root.mutableZObjects().push_back(std::move(unknown));

    std::string text;
    ASSERT_TRUE(roundTrips(root, &text));
    Lorimo back;
    ReadResult read = Deserialize(text, back);
    ASSERT_FALSE(read.failed());
    EXPECT_TRUE(read.metUnknownData());
    EXPECT_EQ(back.aspectRatio().extensionLevel(), 2);
    EXPECT_STREQ(back.aspectRatio().toString(), "21:9");
    ASSERT_EQ(back.zObjects().size(), 1u);
    auto* object = dynamic_cast<const UnknownZObject*>(back.zObjects()[0].get());
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(object->constructorName(), "zHologram");
    EXPECT_EQ(object->id(), "h1");
    ASSERT_EQ(object->extraFields().size(), 1u);
    auto* beam = dynamic_cast<const XPrimitive<Double>*>(object->extraFields()[0].value.get());
    ASSERT_NE(beam, nullptr);
    EXPECT_EQ(beam->value(), 0.1);
}

TEST(RoundTrip, BenchmarkDocumentsReadBackUnchanged)
{
    // The documents the reading and writing speed is measured on read back field for field,
    // so a faster reader cannot trade exactness for speed unnoticed.
    struct Case {
        const char* name;
        Lorimo (*make)();
        bool unknownData;
    };
    for (const Case& c : {Case{"synthetic", &lorimo::tinyldom2::testing::makeSyntheticDocument, true},
                          Case{"realistic", &lorimo::tinyldom2::testing::makeRealisticDocument, false}}) {
        SCOPED_TRACE(c.name);
        Lorimo root = c.make();
        std::string text;
        ASSERT_TRUE(roundTrips(root, &text));
        Lorimo back;
        ReadResult read = Deserialize(text, back);
        ASSERT_FALSE(read.failed());
        EXPECT_EQ(read.metUnknownData(), c.unknownData);
    }
}

TEST(RoundTrip, InitialisedModelsAreComplete)
{
    // Sum initialisation fills every empty sum slot and marks it set, so a model made with it
    // always writes and reads back.
    Lorimo root;
    root.mutableZObjects().push_back(nullptr);
    root.setBranding(nullptr);
    std::string text;
    EXPECT_TRUE(Serialize(root, text).failed());
    SumInitializer()(root);
    auto* group = dynamic_cast<ZGroup*>(root.mutableZObjects()[0].get());
    ASSERT_NE(group, nullptr);
    group->setId("g");
    EXPECT_TRUE(roundTrips(root));
}

TEST(RoundTrip, ExactNumbersAndEscapedTexts)
{
    Lorimo root;
    auto image = std::make_unique<ZImage>();
    image->setId("id with \"quotes\" & <markup>\nand a line break");
    image->setWidth(0.1 + 0.2);
    image->setHeight(1e-310);
    image->setLocalToWorld(Transform{1.0 / 3, -0.0, 2.5e10, -1e-7});
    root.mutableZObjects().push_back(std::move(image));
    std::string text;
    ASSERT_TRUE(roundTrips(root, &text));
    Lorimo back;
    ASSERT_FALSE(Deserialize(text, back).failed());
    auto* read = dynamic_cast<const ZImage*>(back.zObjects()[0].get());
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->id(), "id with \"quotes\" & <markup>\nand a line break");
    EXPECT_EQ(read->width(), 0.1 + 0.2);
    EXPECT_EQ(read->height(), 1e-310);
    EXPECT_EQ(read->localToWorld(), (Transform{1.0 / 3, -0.0, 2.5e10, -1e-7}));
}

TEST(RoundTrip, EqualityNoticesAChangedField)
{
    // The comparison the round trips rely on sees a single changed value deep in a model.
    ModelFiller::Options options;
    options.fieldChance = 1.0;
    ModelFiller filler(3, options);
    Lorimo a;
    filler.fill(a);
    std::string text;
    ASSERT_TRUE(Serialize(a, text));
    Lorimo b;
    ASSERT_FALSE(Deserialize(text, b).failed());
    ModelEquality equality;
    EXPECT_TRUE(equality.equal(a, b)) << equality.difference();
    auto object = std::make_unique<ZGroup>();
    object->setId("extra");
    b.mutableZObjects().push_back(std::move(object));
    EXPECT_FALSE(equality.equal(a, b));
    EXPECT_EQ(equality.difference(), ".zObjects (size)");
    b.mutableZObjects().pop_back();
    b.mutableOverview().setUsesChapters(!b.overview().usesChapters());
    EXPECT_FALSE(equality.equal(a, b));
    EXPECT_EQ(equality.difference(), ".overview.usesChapters");
}

TEST(RoundTrip, CommaDecimalLocaleChangesNothing)
{
    std::string inC;
    ModelFiller::Options options;
    options.fieldChance = 1.0;
    {
        ModelFiller filler(11, options);
        Lorimo root;
        filler.fill(root);
        ASSERT_TRUE(Serialize(root, inC));
    }
    std::string old = std::setlocale(LC_ALL, nullptr);
    if (!std::setlocale(LC_ALL, "de_DE.UTF-8"))
        GTEST_SKIP() << "de_DE.UTF-8 is not installed";
    ModelFiller filler(11, options);
    Lorimo root;
    filler.fill(root);
    std::string inGerman;
    EXPECT_TRUE(roundTrips(root, &inGerman));
    std::setlocale(LC_ALL, old.c_str());
    EXPECT_EQ(inGerman, inC);
}
