// SWF files that cost far more than their size: each is refused by the cap it reaches, with a
// message that names the cap, its setting and where in the file (or in the load) it was reached,
// while the same files load under the default limits.

#include <gtest/gtest.h>

#include <atomic>
#include <functional>

#include "engine/vector/loader/SWFLoader.h"
#include "engine/vector/loader/SWFLoaderJob.h"
#include "engine/vector/loader/tests/SWFTestFiles.h"
#include "engine/vector/swf/SWFBudget.h"
#include "engine/vector/swf/testing/HostileSWF.h"
#include "foundation/Config.h"
#include "foundation/Stream.h"
#include "foundation/testing/LogCapture.h"

namespace lorimo::xvg {
namespace {

using namespace test;
using swf::SWFBudget;
using swf::SWFLimits;

// A load as the loader job runs it (load, merge, prefab data) under the given budget.
SWFLoaderJobResult LoadLikeTheJob(const Bytes& bytes, SWFBudget& budget) {
    SWFLoadOptions options{Path(PathLocation::NONE, ""), true};
    SWFLoader loader(options, &budget);
    MemoryStream stream(bytes.data(), int64_t(bytes.size()));
    CoreReaderAdapter<Stream> adapter(&stream);
    CoroutineContext<SWFLoaderJobResult> run = SWFLoaderJob::Finish("model", loader.LoadFromReader(adapter), &budget);
    return WaitForCoroutine(run);
}

TEST(SWFBudget, LimitsComeFromTheEngineConfiguration) {
    const Json::Value saved = GetEngineConfig();
    GetEngineConfig() = Json::Value(Json::objectValue);
    const SWFLimits defaults = SWFLimits::FromConfig();
    EXPECT_EQ(defaults.maxBodyBytes, 64 << 20);
    EXPECT_EQ(defaults.maxTags, 100000);
    EXPECT_EQ(defaults.maxStyles, 100000);
    EXPECT_EQ(defaults.maxRecords, 500000);
    EXPECT_EQ(defaults.maxPoints, 4000000);
    EXPECT_EQ(defaults.maxContourSteps, 200000000);

    Json::Value& config = GetEngineConfig();
    config["core.vector.swf.max_body_bytes"] = 1000;
    config["core.vector.swf.max_tags"] = 20;
    config["core.vector.swf.max_styles"] = 30;
    config["core.vector.swf.max_records"] = 40;
    config["core.vector.swf.max_points"] = 50;
    config["core.vector.swf.max_contour_steps"] = 60;
    const SWFLimits set = SWFLimits::FromConfig();
    EXPECT_EQ(set.maxBodyBytes, 1000);
    EXPECT_EQ(set.maxTags, 20);
    EXPECT_EQ(set.maxStyles, 30);
    EXPECT_EQ(set.maxRecords, 40);
    EXPECT_EQ(set.maxPoints, 50);
    EXPECT_EQ(set.maxContourSteps, 60);

    // Negative, fractional or textual values keep the default.
    config["core.vector.swf.max_tags"] = -1;
    config["core.vector.swf.max_styles"] = 2.5;
    config["core.vector.swf.max_points"] = "many";
    const SWFLimits bad = SWFLimits::FromConfig();
    EXPECT_EQ(bad.maxTags, defaults.maxTags);
    EXPECT_EQ(bad.maxStyles, defaults.maxStyles);
    EXPECT_EQ(bad.maxPoints, defaults.maxPoints);
    GetEngineConfig() = saved;
}

TEST(SWFBudget, HostileFilesAreRefusedWhereTheyPassACap) {
    struct Case {
        const char* name;
        Bytes file;
        std::function<void(SWFLimits&)> limit;
        const char* message;
    };
    const Case cases[] = {
        {"inflated body", swf::testing::EmptyPlacementsFile(3000), [](SWFLimits& l) { l.maxBodyBytes = 4096; },
         "SWFLoader::Load: refused: more than 4096 bytes in the inflated body (core.vector.swf.max_body_bytes), in "
         "the body"},
        // The sprite tag is the first; the thousandth of its empty placements (five bytes each,
        // after the 13-byte frame header, the sprite's 6-byte header, id and frame count) is the
        // 1001st tag.
        {"tags in a sprite", swf::testing::EmptyPlacementsFile(3000), [](SWFLimits& l) { l.maxTags = 1000; },
         "SWFLoader::Load: refused: more than 1000 tags (core.vector.swf.max_tags), tag at byte 5018"},
        {"style arrays", swf::testing::StyleArraysFile(30, 100), [](SWFLimits& l) { l.maxStyles = 1000; },
         "SWFLoader::Load: refused: more than 1000 styles (core.vector.swf.max_styles), style array at byte "},
        {"shape records", swf::testing::SpokesFile(3000), [](SWFLimits& l) { l.maxRecords = 1000; },
         "SWFLoader::Load: refused: more than 1000 records (core.vector.swf.max_records), shape record at byte "},
        // At the hub every pass weighs each spoke still free: about 1000 * 1000 / 4 in all.
        {"a vertex of many distinct neighbours", swf::testing::DistinctSpokesFile(2000),
         [](SWFLimits& l) { l.maxContourSteps = 100000; },
         "SWFLoader::Load: refused: more than 100000 contour steps (core.vector.swf.max_contour_steps), chaining the "
         "layer ending at byte "},
        {"glyph entries of no bits", swf::testing::EmptyGlyphEntriesFile(20), [](SWFLimits& l) { l.maxRecords = 1000; },
         "SWFLoader::Load: refused: more than 1000 records (core.vector.swf.max_records), glyph entry at byte "},
        {"empty font glyphs", swf::testing::EmptyFontGlyphsFile(3000), [](SWFLimits& l) { l.maxRecords = 1000; },
         "SWFLoader::Load: refused: more than 1000 records (core.vector.swf.max_records), font glyph at byte "},
        {"converted shape", swf::testing::SpokesFile(3000), [](SWFLimits& l) { l.maxPoints = 1000; },
         "SWFLoader::Load: refused: more than 1000 path points (core.vector.swf.max_points), reached by shape 1"},
        {"one shape placed many times", swf::testing::RepeatedPlacementsFile(100, 50),
         [](SWFLimits& l) { l.maxPoints = 2000; },
         "XVGMerger::Merge: refused: more than 2000 path points (core.vector.swf.max_points), reached by placement "
         "of shape 1"},
        {"baked copies of nested sprites", swf::testing::NestedSpritesFile(6), [](SWFLimits& l) { l.maxPoints = 300; },
         "SWFEntityFactory::CreatePrefabData: refused: more than 300 path points (core.vector.swf.max_points), "
         "reached by baked copy of shape "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Within the default limits the file loads.
        SWFBudget roomy;
        EXPECT_EQ(LoadLikeTheJob(c.file, roomy).error, 0);
        EXPECT_FALSE(roomy.IsExceeded());

        SWFLimits limits;
        c.limit(limits);
        SWFBudget budget(limits);
        lorimo::test::LogCapture log;
        const SWFLoaderJobResult result = LoadLikeTheJob(c.file, budget);
        EXPECT_EQ(result.error, int32_t(SWFLoadError::OverBudget));
        EXPECT_TRUE(result.prefabData.nodes.empty());
        EXPECT_EQ(log.Count(std::string("ERROR ") + c.message), 1u) << ::testing::PrintToString(log.All());
    }
}

TEST(SWFBudget, TheBodyIsHeldAtItsRealSizeWhateverTheHeaderDeclares) {
    const Bytes tags = Concat({SquareShapeTag(1, 0, 0, 100), Place(1, 1), ShowFrame(), End()});
    SWFLimits limits;
    limits.maxBodyBytes = 4096;
    for (const bool compressed : {false, true}) {
        SCOPED_TRACE(compressed ? "compressed" : "uncompressed");
        FileOptions options;
        options.compressed = compressed;
        options.declaredLength = 0x7FFFFFFF;
        SWFBudget budget(limits);
        EXPECT_EQ(LoadLikeTheJob(File(tags, options), budget).error, 0);
        EXPECT_FALSE(budget.IsExceeded());

        // A body that really holds more than the cap is refused.
        const Bytes big = Concat({TagBytes(9, Bytes(5000, 0)), tags});
        SWFBudget over(limits);
        lorimo::test::LogCapture log;
        EXPECT_EQ(LoadLikeTheJob(File(big, options), over).error, int32_t(SWFLoadError::OverBudget));
        EXPECT_NE(over.GetFailure().find("core.vector.swf.max_body_bytes"), std::string::npos);
    }
}

TEST(SWFBudget, ACancelledLoadStopsAtItsNextStep) {
    std::atomic<bool> cancel{false};
    SWFBudget budget;
    budget.SetCancelFlag(&cancel);
    EXPECT_TRUE(budget.TakeTag(0));
    cancel = true;
    EXPECT_TRUE(budget.IsStopped());
    EXPECT_FALSE(budget.TakeTag(10));
    EXPECT_EQ(budget.TakeStyles(5, 10), 0u);
    EXPECT_EQ(budget.TakeRecords(1, 10, "shape record"), 0u);
    EXPECT_FALSE(budget.TakePoints(1, "shape 1"));
    // A cancel is not a refusal: nothing is reported.
    EXPECT_FALSE(budget.IsExceeded());

    lorimo::test::LogCapture log;
    EXPECT_EQ(LoadLikeTheJob(swf::testing::SpokesFile(100), budget).error, int32_t(SWFLoadError::Cancelled));
    EXPECT_TRUE(log.empty()) << ::testing::PrintToString(log.All());
}

}  // namespace
}  // namespace lorimo::xvg
