// SWF object loaders and their jobs over real files, with a job system that the test drives.

#include <gtest/gtest.h>

#include <filesystem>
#include <stdexcept>

#include "engine/render/testing/RecordingJobSystem.h"
#include "engine/vector/loader/SWFBoundsJob.h"
#include "engine/vector/loader/SWFLoader.h"
#include "engine/vector/loader/SWFLoaderJob.h"
#include "engine/vector/loader/SWFUnits.h"
#include "engine/vector/loader/tests/SWFTestFiles.h"
#include "foundation/FormatString.h"
#include "foundation/Stream.h"
#include "foundation/testing/LogCapture.h"
#include "foundation/testing/TempDir.h"

namespace lorimo::xvg {
namespace {

using namespace test;

// A 2 x 2 lossless image (32-bit ARGB).
Bytes LosslessImage(uint16_t id) {
    const Bytes pixels = {255, 255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 128, 64, 64, 64};
    return TagBytes(36, DefineBitsLosslessBody(id, 5, 2, 2, 0, pixels, false));
}

// PLACEOBJECT3 of an image.
Bytes PlaceImage(uint16_t depth, uint16_t id, const swf::MATRIX& matrix) {
    BitWriter w;
    w.UB(8, 0x06);
    w.UB(8, 0x10);
    w.UI16(depth);
    w.UI16(id);
    WriteMATRIX(w, matrix);
    return TagBytes(70, w.Take());
}

// A scene of shapes, a sprite with a clip layer, a text and lossless images (22 of them, so that
// a stepped load yields once), one of them placed.
Bytes SceneFile() {
    Bytes images;
    for (uint16_t id = 30; id < 52; ++id) images = Concat({images, LosslessImage(id)});
    FontSpec font;
    font.id = 3;
    font.glyphs = {SquareGlyph(1024), SquareGlyph(2048)};
    font.codes = {'a', 'b'};
    TextRecordSpec record;
    record.font = 3;
    record.height = 400;
    record.glyphs = {{0, 200}, {1, 200}, {0, 200}};
    swf::RECT textBounds;
    textBounds.xmax = 600;
    textBounds.ymax = 400;
    return File(Concat({
        SquareShapeTag(1, 0, 0, 100),
        StrokedSquareTag(2, 200, 40),
        TagBytes(75, DefineFontBody(font)),
        TagBytes(11, DefineTextBody(1, 7, textBounds, Translate(20, 20), 8, 16, {record})),
        Sprite(10, Concat({Place(1, 2, Translate(-100, 0)), Place(2, 1, {}, 3), Place(3, 7), ShowFrame()})),
        Place(1, 10, Scale(2, 1, 400, 200)),
        Place(2, 1, Translate(-400, 0)),
        Place(3, 7, Scale(0.5, 0.5)),
        images,
        PlaceImage(4, 30, Translate(2000, 100)),
        ShowFrame(),
    }));
}

class SWFLoaderJobTest : public ::testing::Test {
protected:
    Path WriteSWF(const std::string& name, const Bytes& bytes) {
        WriteFile(dir / name, bytes);
        return Path(PathLocation::NONE, dir / name);
    }
    static detail::JobImplBase<SWFLoaderJob>& Impl(Job* job) {
        return *static_cast<detail::JobImplBase<SWFLoaderJob>*>(job);
    }

    lorimo::test::TempDir dir;
    render::test::ScopedRecordingJobSystem system;
    render::test::RecordingJobSystem& jobs = system.jobs;
};

TEST_F(SWFLoaderJobTest, LoadsIntoContentWithTheBoundsOfTheFile) {
    const Path file = WriteSWF("scene.swf", SceneFile());
    const Path folder(PathLocation::NONE, dir / "res");
    SWFObjectLoader loader("model_3", file, folder, Box2f(0, 0, 10, 10), 256, true);
    ASSERT_EQ(jobs.jobs.size(), 1u);
    Job* job = jobs.jobs[0].get();
    EXPECT_STREQ(job->GetName(), "SWFLoaderJob");
    EXPECT_EQ(Impl(job).Input().imageFolder, Path(PathLocation::NONE, dir / "res/model_3/bitmaps"));
    loader.StartLoading();
    EXPECT_EQ(jobs.promoted.size(), 1u);

    int calls = 0;
    loader.WhenLoaded([&](bool ok) { calls += ok ? 1 : 100; });
    EXPECT_EQ(jobs.RunPending(), 1);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(loader.GetState(), render::PrefabLoader::kReady);
    EXPECT_FALSE(loader.HasPendingJob());
    EXPECT_EQ(loader.GetSize(), TSize<float>(550, 400));
    // Nodes: root, sprite group, its shape (baked under the sprite's non-uniform scale), clip
    // layer, the clipped group with the text, then the main timeline's shape and text.
    EXPECT_EQ(loader.GetContent().nodes.size(), 9u);
    EXPECT_EQ(loader.GetContent().images.size(), 22u);
    EXPECT_TRUE(std::filesystem::exists(dir / "res/model_3/bitmaps/30.png"));

    // The bounds are those that the bounds job measures for the same file.
    const SWFBoundsCalcJobResult measured = SWFBoundsCalcJob::Execute(SWFBoundsCalcJob{file});
    ASSERT_EQ(measured.error, 0);
    EXPECT_FALSE(measured.bounds.IsEmpty());
    EXPECT_EQ(loader.GetBounds(), measured.bounds);
    // Shape 1 at (-20, 0) is the leftmost thing; the sprite's stroked square reaches furthest right.
    EXPECT_EQ(loader.GetBounds().minX, -20);
    EXPECT_EQ(loader.GetBounds().maxX, 102);  // the image: 2 pixels wide at x = 100

    loader.StartLoading();  // after the completion: nothing to move
    EXPECT_EQ(jobs.promoted.size(), 1u);
}

TEST_F(SWFLoaderJobTest, AnEmptyFirstFrameLoadsAsARootWithEmptyBounds) {
    const Path file = WriteSWF("empty.swf", File(Concat({ShowFrame(), SquareShapeTag(1, 0, 0, 10), End()})));
    SWFObjectLoader loader("model_3", file, Path(PathLocation::NONE, dir / "res"), Box2f(), 0, false);
    jobs.RunPending();
    ASSERT_EQ(loader.GetState(), render::PrefabLoader::kReady);
    EXPECT_EQ(loader.GetContent().nodes.size(), 1u);
    EXPECT_TRUE(loader.GetBounds().IsEmpty());
    EXPECT_EQ(loader.GetSize(), TSize<float>(550, 400));
}

TEST_F(SWFLoaderJobTest, SteppingAndRunningThroughGiveTheSameResult) {
    const Path file = WriteSWF("scene.swf", SceneFile());
    SWFLoaderJobResult results[2];
    for (int i = 0; i < 2; ++i) {
        SWFLoaderJob input{"model_3", file, Path(PathLocation::NONE, dir / "bitmaps")};
        auto job = MakeJob<SWFLoaderJob>(std::move(input), [&, i](int32_t, SWFLoaderJobResult r) { results[i] = std::move(r); });
        if (i == 0) {
            int steps = 0;
            while (!job->IsFinished() && steps < 1000) {
                job->ExecuteStep();
                ++steps;
            }
            EXPECT_GE(steps, 2);  // the load gave its worker back after 21 lossless images
        } else {
            job->Execute();
        }
        ASSERT_TRUE(job->IsFinished());
        job->Complete();
    }
    EXPECT_EQ(results[0].error, 0);
    EXPECT_EQ(results[1].error, 0);
    EXPECT_EQ(results[0].bounds, results[1].bounds);
    EXPECT_EQ(results[0].size, results[1].size);
    EXPECT_EQ(results[0].prefabData.nodes, results[1].prefabData.nodes);
    EXPECT_EQ(results[0].prefabData.images, results[1].prefabData.images);
    ASSERT_EQ(results[0].prefabData.modelDescs.size(), results[1].prefabData.modelDescs.size());
    for (size_t m = 0; m < results[0].prefabData.modelDescs.size(); ++m)
        EXPECT_EQ(results[0].prefabData.modelDescs[m].GetTag(), results[1].prefabData.modelDescs[m].GetTag());
    EXPECT_EQ(results[0].prefabData.glyphs.size(), 2u);
    EXPECT_EQ(results[1].prefabData.glyphs.size(), 2u);
}

TEST_F(SWFLoaderJobTest, FailuresAreReportedOnceAndFailTheLoader) {
    struct Case {
        const char* name;
        Bytes bytes;  // empty: no file at all
        const char* code;
        size_t lines;
    } cases[] = {
        {"missing file", {}, "(1)", 2},
        {"no end", File(SquareShapeTag(1, 0, 0, 10)), "(2)", 1},
        {"not an SWF", Bytes{'G', 'I', 'F', '8', '9', 'a', 0, 0, 0}, "(3)", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Path file = c.bytes.empty() ? Path(PathLocation::NONE, dir / "none.swf") : WriteSWF("bad.swf", c.bytes);
        lorimo::test::LogCapture log;
        SWFObjectLoader loader("model_3", file, Path(PathLocation::NONE, dir / "res"), Box2f(), 0, false);
        bool result = true;
        loader.WhenLoaded([&](bool ok) { result = ok; });
        jobs.RunPending();
        EXPECT_FALSE(result);
        EXPECT_EQ(loader.GetState(), render::PrefabLoader::kFailed);
        EXPECT_EQ(log.Count(FormatString("Failed to load SWF %s", file)), 1u);
        EXPECT_EQ(log.Count(c.code), 1u);
        EXPECT_EQ(log.All().size(), c.lines) << ::testing::PrintToString(log.All());
        EXPECT_TRUE(loader.GetContent().IsEmpty());
    }
}

TEST_F(SWFLoaderJobTest, AnExceptionInsideTheLoadFailsIt) {
    SWFLoader swf(SWFLoadOptions{});
    ThrowingReader reader;
    CoroutineContext<SWFLoaderJobResult> run = SWFLoaderJob::Finish("model_3", swf.LoadFromReader(reader));
    SWFLoaderJobResult result = WaitForCoroutine(run);
    EXPECT_EQ(result.error, int32_t(SWFLoadError::Pending));

    lorimo::test::LogCapture log;
    const Path file(PathLocation::NONE, dir / "x.swf");
    SWFObjectLoader loader("model_3", file, Path(PathLocation::NONE, dir / "res"), Box2f(), 0, false);
    loader.OnJobComplete(file, std::move(result));
    EXPECT_EQ(loader.GetState(), render::PrefabLoader::kFailed);
    ASSERT_EQ(log.All().size(), 1u);
    EXPECT_EQ(log.All()[0], FormatString("ERROR Failed to load SWF %s (4)", file));
}

TEST_F(SWFLoaderJobTest, DestroyingTheLoaderCancelsWithoutACompletion) {
    const Path file = WriteSWF("scene.swf", SceneFile());
    lorimo::test::LogCapture log;
    {
        SWFObjectLoader loader("model_3", file, Path(PathLocation::NONE, dir / "res"), Box2f(), 0, false);
    }
    ASSERT_EQ(jobs.cancelled.size(), 1u);
    EXPECT_EQ(jobs.RunPending(), 0);
    EXPECT_TRUE(log.All().empty());
}

TEST_F(SWFLoaderJobTest, ACancelledJobStopsAtItsNextStep) {
    const Path file = WriteSWF("scene.swf", SceneFile());
    SWFLoaderJobResult result;
    auto job = MakeJob<SWFLoaderJob>(SWFLoaderJob{"model_3", file, Path(PathLocation::NONE, dir / "bitmaps")},
                                     [&](int32_t, SWFLoaderJobResult r) { result = std::move(r); });
    // The load gives its worker back after 21 lossless images; the cancel comes in between.
    job->ExecuteStep();
    ASSERT_FALSE(job->IsFinished());
    job->RequestCancel();
    job->ExecuteStep();
    ASSERT_TRUE(job->IsFinished());
    job->Complete();
    EXPECT_EQ(result.error, int32_t(SWFLoadError::Cancelled));
    EXPECT_TRUE(result.prefabData.nodes.empty());
}

// Records what a job shows in the debug interface.
class RecordingDebugUI final : public IJobDebugUI {
public:
    void TextColored(float, float, float, float, const char* text) override { lines.push_back(text); }
    void ReadOnlyTextField(const char* label, const std::string& text) override {
        lines.push_back(std::string(label) + "=" + text);
    }
    std::vector<std::string> lines;
};

TEST_F(SWFLoaderJobTest, InputAndResultStreamFormsAndTheDebugView) {
    const SWFLoaderJob input{"model_3", Path(PathLocation::NONE, dir / "a.swf"), Path(PathLocation::CACHE, "res/model_3/bitmaps")};
    RecordingDebugUI ui;
    input.DrawDebugUI(ui);
    EXPECT_EQ(ui.lines, std::vector<std::string>{"swfFilePath=" + dir / "a.swf"});

    std::vector<uint8_t> bytes;
    VectorStreamWrapper out(bytes);
    ASSERT_TRUE(WriteSWFLoaderJobInput(out, input));
    SWFLoaderJobResult result;
    result.error = 0;
    render::PrefabData& data = result.prefabData;
    data.AddChild(data.AddEntityNode().index, data.AddEntityNode(0).index);
    data.AddImage(render::PrefabImageRecord::Make("model_3-bitmap-30", input.imageFolder, false));
    result.bounds = Box2f(-1, 2, 30, 40);
    result.size = {550, 400};
    ASSERT_TRUE(WriteSWFLoaderJobResult(out, result));

    MemoryStream in(bytes.data(), int64_t(bytes.size()));
    SWFLoaderJob readInput;
    ASSERT_TRUE(ReadSWFLoaderJobInput(in, readInput));
    EXPECT_EQ(readInput.resourceName, "model_3");
    EXPECT_EQ(readInput.swfFilePath, input.swfFilePath);
    EXPECT_EQ(readInput.imageFolder, input.imageFolder);
    SWFLoaderJobResult readResult;
    ASSERT_TRUE(ReadSWFLoaderJobResult(in, readResult));
    EXPECT_EQ(readResult.error, 0);
    EXPECT_EQ(readResult.prefabData.nodes, data.nodes);
    EXPECT_EQ(readResult.prefabData.images, data.images);
    EXPECT_EQ(readResult.bounds, result.bounds);
    EXPECT_EQ(readResult.size, result.size);

    // Cut short anywhere: a failed read and an empty value.
    for (size_t cut : {size_t(3), bytes.size() / 2, bytes.size() - 1}) {
        MemoryStream shortIn(bytes.data(), int64_t(cut));
        SWFLoaderJob i;
        SWFLoaderJobResult r;
        const bool ok = ReadSWFLoaderJobInput(shortIn, i) && ReadSWFLoaderJobResult(shortIn, r);
        EXPECT_FALSE(ok) << cut;
        EXPECT_TRUE(r.prefabData.nodes.empty());
    }
}

}  // namespace
}  // namespace lorimo::xvg
