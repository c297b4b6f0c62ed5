// The impostor generator waits for the images of a prefab before drawing it: mip images are
// hurried, GIFs start loading, other images must be ready; failed images do not hold it up.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/image/ImageData.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/images/GIFImage.h"
#include "engine/render/images/ImageResourceManager.h"
#include "engine/render/images/MipImage.h"
#include "engine/render/models/ImageModel.h"
#include "engine/render/scene/CanvasRenderer.h"
#include "engine/render/scene/Prefab.h"
#include "engine/render/scene/tests/SceneTestSupport.h"
#include "engine/render/scene3d/Impostor.h"
#include "engine/render/testing/RecordingBackend.h"
#include "engine/render/testing/RecordingJobSystem.h"
#include "foundation/testing/TempDir.h"

namespace lorimo::render {
namespace {

// Counts how often the image asks it to hurry; the levels come from the test.
class CountingProvider final : public IMipImageProvider {
public:
    explicit CountingProvider(int32_t& prioritized) : prioritized_(prioritized) {}
    void Start(MipImage*) override {}
    void OnFinished() override {}
    void Cancel() override {}
    void Prioritize() override { ++prioritized_; }
    void PrioritizeLevel(int32_t) override {}

private:
    int32_t& prioritized_;
};

class ImpostorContentTest : public ::testing::Test {
protected:
    void SetUp() override {
        system = std::make_unique<RenderSystem>(nullptr, RenderSettings{});
        system->SetBackendFactory([]() -> std::unique_ptr<RenderBackend> { return std::make_unique<test::RecordingBackend>(); });
        ASSERT_TRUE(system->Init(nullptr));
        system->BeginFrame();
        // The prefab's box draws nothing; only its bounds matter here.
        system->GetCanvasRenderer()->SetModelRoutine(ModelType::Shape,
                                                     [](CanvasRenderer&, EntityImpl&, RenderModelImpl&) {});
    }
    void TearDown() override {
        impostors.clear();
        contents.clear();
        system->Shutdown();
    }
    ImageResourceManager& Resources() { return *system->GetImageResources(); }
    Path TempPath(const std::string& name) const { return Path(PathLocation::NONE, dir / name); }

    MipImage* Mip(const std::string& name) {
        return Resources().CreateMipImage(name, Path(PathLocation::NONE, dir.path()),
                                          std::make_unique<CountingProvider>(prioritized));
    }
    // One level of 40 x 30 pixels in memory: the mip image becomes ready.
    static void MakeReady(MipImage* mip) {
        image::TileGrid grid;
        grid.Init(40, 30);
        mip->SetLevels(40, 30, {grid});
        const image::ImageDataPtr pixels =
            image::AllocateImage(40, 30, image::PixelFormat::RGBA, image::ImageAllocPadding::None);
        mip->GetMipImpl()->OnPersistentMipsLoaded({pixels.get()});
    }

    // A prefab of one 20 x 10 box whose models also include an image model for each resource.
    PrefabContent& Content(const std::vector<ImageResource*>& resources) {
        auto content = std::make_unique<PrefabContent>();
        content->nodes.resize(1);
        content->nodes[0].modelIndex = 0;
        ModelManager& models = system->GetModels();
        content->models.push_back(models.MakeHandle(models.Create<test::BoxModel>(Box2f(0, 0, 20, 10))->GetRenderModel()));
        for (ImageResource* resource : resources) {
            content->models.push_back(models.MakeHandle(models.CreateImageModel(resource)));
            if (resource) content->images.emplace_back(resource, ImageResourceDeleter{&Resources()});
        }
        contents.push_back(std::move(content));
        return *contents.back();
    }
    void NextFrame() {
        system->EndFrame();
        system->BeginFrame();
    }

    test::ScopedRecordingJobSystem jobs;
    lorimo::test::TempDir dir;
    std::unique_ptr<RenderSystem> system;
    std::vector<std::unique_ptr<PrefabContent>> contents;
    std::vector<ImpostorPtr> impostors;
    int32_t prioritized = 0;
};

TEST_F(ImpostorContentTest, ImagesThatAreNotReadyHoldTheImpostorBack) {
    const uint8_t pixel[4] = {1, 2, 3, 4};
    struct Case {
        const char* what;
        std::function<ImageResource*()> make;
        bool ready;
        int32_t prioritized;
        size_t gifReads;
    } cases[] = {
        {"loading mip image: hurried", [&] { return Mip("loading"); }, false, 1, 0},
        {"ready mip image",
         [&] {
             MipImage* mip = Mip("ready");
             MakeReady(mip);
             return mip;
         },
         true, 0, 0},
        {"failed mip image",
         [&] {
             MipImage* mip = Mip("failed");
             mip->Fail();
             return mip;
         },
         true, 0, 0},
        {"unread GIF: its read starts", [&] { return Resources().CreateGIFImage("anim", TempPath("anim.gif")); },
         false, 0, 1},
        {"static image not loaded", [&] { return Resources().CreateStaticImage(TempPath("still.png"), false, false); },
         false, 0, 0},
        {"static image in memory",
         [&] { return Resources().CreateStaticImage("px", pixel, 1, 1, kTextureFormatRGBA8, 0); }, true, 0, 0},
        {"image model without an image", [] { return nullptr; }, true, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        prioritized = 0;
        const size_t readsBefore = jobs.jobs.Named("GIFInfoLoadJob").size();
        const PrefabContent& content = Content({c.make()});
        EXPECT_EQ(ImpostorGenerator::CheckContent(content), c.ready);
        EXPECT_EQ(prioritized, c.prioritized);
        EXPECT_EQ(jobs.jobs.Named("GIFInfoLoadJob").size() - readsBefore, c.gifReads);
    }

    // Every image is looked at, not only up to the first that is missing.
    prioritized = 0;
    const PrefabContent& two = Content({Resources().CreateStaticImage(TempPath("other.png"), false, false),
                                        Mip("first"), Mip("second")});
    EXPECT_FALSE(ImpostorGenerator::CheckContent(two));
    EXPECT_EQ(prioritized, 2);
}

TEST_F(ImpostorContentTest, AnImpostorWaitsInTheQueueUntilItsImagesAreReady) {
    MipImage* mip = Mip("waiting");
    const PrefabContent& content = Content({mip});
    impostors.push_back(system->GetImpostorManager()->CreateImpostor(content, 64, false));
    auto* impostor = static_cast<ImpostorImpl*>(impostors.back().get());
    int32_t told = 0;
    impostor->AddReadyCallback([&] { ++told; });

    NextFrame();
    NextFrame();
    EXPECT_FALSE(impostor->IsReady());
    EXPECT_NE(impostor->GetQueueId(), 0);
    EXPECT_EQ(told, 0);
    EXPECT_GE(prioritized, 2) << "hurried on every attempt";

    MakeReady(mip);
    NextFrame();
    EXPECT_TRUE(impostor->IsReady());
    EXPECT_EQ(impostor->GetQueueId(), 0);
    EXPECT_EQ(told, 1);
    EXPECT_EQ(impostor->GetBounds(), Box2f(0, 0, 20, 10));
}

}  // namespace
}  // namespace lorimo::render
