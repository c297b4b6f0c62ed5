#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/render/images/StaticImage.h"
#include "engine/render/images/tests/MipTestSupport.h"
#include "engine/render/models/ImageModel.h"
#include "foundation/testing/LogCapture.h"

namespace lorimo::render {
namespace {

using test::QuietProvider;

class ImageModelTest : public test::MipImageFixture {
protected:
    MipImage* Mip(const std::string& name) {
        return Resources().CreateMipImage(name, Path(PathLocation::NONE, dir.path()), std::make_unique<QuietProvider>());
    }
    // One level of 40 x 30 pixels, held in memory: the image and its content become ready.
    void Load(MipImage* mip) {
        image::TileGrid grid;
        grid.Init(40, 30);
        mip->SetLevels(40, 30, {grid});
        const image::ImageDataPtr pixels = test::MakePattern(40, 30);
        mip->GetMipImpl()->OnPersistentMipsLoaded({pixels.get()});
    }
    ImageModelImpl* Model(ImageResource* resource) {
        return system.GetModels().CreateImageModel(resource)->GetImageImpl();
    }
    void Release(ImageModelImpl* model) { system.GetModels().ReleaseModel(model->GetRenderModel()); }
    using MipImageFixture::Release;
};

TEST_F(ImageModelTest, FollowsItsResourceLoadingAndClipsToTheSourceRectangle) {
    MipImage* mip = Mip("photo");
    ImageModelImpl* model = Model(mip);
    EXPECT_EQ(model->GetType(), ModelType::Image);
    EXPECT_EQ(model->GetBounds(), Box2f(0, 0, 1, 1)) << "1 x 1 until the resource knows its size";
    EXPECT_TRUE(model->HasDynamicBounds());
    std::vector<Box2f> told;
    model->AddBoundsListener([&](const Box2f& b) { told.push_back(b); });
    std::vector<bool> ready, content;
    model->GetRenderModel()->WhenReady([&](bool ok) { ready.push_back(ok); });
    EXPECT_TRUE(model->GetModel()->WhenContentReady([&](bool ok) { content.push_back(ok); }).IsValid());
    EXPECT_FALSE(model->IsReady());
    EXPECT_FALSE(model->GetModel()->IsContentReady());

    Load(mip);
    EXPECT_EQ(model->GetBounds(), Box2f(0, 0, 40, 30));
    ASSERT_EQ(told.size(), 1u);
    EXPECT_EQ(ready, std::vector<bool>{true});
    EXPECT_EQ(content, std::vector<bool>{true});
    EXPECT_TRUE(model->IsReady());
    EXPECT_TRUE(model->GetModel()->IsContentReady());

    model->GetModel()->SetSourceRect(10, 5, 100, 100);
    EXPECT_EQ(model->GetBounds(), Box2f(10, 5, 40, 30)) << "the source rectangle within the image";
    model->GetModel()->ResetSourceRect();
    EXPECT_EQ(model->GetBounds(), Box2f(0, 0, 40, 30));
    EXPECT_EQ(told.size(), 3u) << "every update is told";

    // A model made over a loaded resource takes its size at once; ready content answers at once.
    ImageModelImpl* late = Model(mip);
    EXPECT_EQ(late->GetBounds(), Box2f(0, 0, 40, 30));
    bool called = false;
    EXPECT_FALSE(late->GetModel()->WhenContentReady([&](bool ok) { called = ok; }).IsValid());
    EXPECT_TRUE(called);
    Release(model);
    Release(late);
    Release(mip);
}

TEST_F(ImageModelTest, AModelGoneBeforeTheLoadIsNeverCalledBack) {
    MipImage* mip = Mip("photo");
    ImageModelImpl* model = Model(mip);
    bool called = false;
    model->GetModel()->WhenContentReady([&](bool) { called = true; });
    Release(model);
    Load(mip);  // would reach the released model if its registrations had stayed
    EXPECT_FALSE(called);

    MipImage* failing = Mip("broken");
    ImageModelImpl* other = Model(failing);
    std::vector<bool> content;
    other->GetModel()->WhenContentReady([&](bool ok) { content.push_back(ok); });
    failing->Fail();
    EXPECT_EQ(content, std::vector<bool>{false});
    EXPECT_TRUE(other->GetModel()->HasContentFailed());
    bool answer = true;
    other->GetModel()->WhenContentReady([&](bool ok) { answer = ok; });
    EXPECT_FALSE(answer) << "failed content answers at once";
    Release(other);
    Release(failing);
    Release(mip);
}

TEST_F(ImageModelTest, KeepsAtMostTwoEffectsAsGiven) {
    MipImage* mip = Mip("photo");
    ImageModelImpl* model = Model(mip);
    ImageEffect effects[3];
    for (int i = 0; i < 3; ++i) {
        effects[i].header[0] = uint32_t(i + 1);
        effects[i].vector3[2] = float(i) + 0.5f;
    }
    lorimo::test::LogCapture log;
    model->GetModel()->AddImageEffects(effects, 3);
    ASSERT_EQ(model->GetImageEffectCount(), 2);
    EXPECT_EQ(model->GetImageEffects()[0].header[0], 1u);
    EXPECT_EQ(model->GetImageEffects()[1].header[0], 2u);
    EXPECT_EQ(model->GetImageEffects()[1].vector3[2], 1.5f);
    EXPECT_TRUE(log.Contains("attempted to add more than 2 (kMaxImageEffectCount) image effects"));
    model->GetModel()->AddImageEffects(effects + 2, 1);
    ASSERT_EQ(model->GetImageEffectCount(), 1) << "replaced, not appended";
    EXPECT_EQ(model->GetImageEffects()[0].header[0], 3u);
    model->GetModel()->AddImageEffects(effects, 0);
    EXPECT_EQ(model->GetImageEffectCount(), 0);
    EXPECT_FALSE(log.Contains("only work on MipImages"));

    const uint8_t pixel[4] = {1, 2, 3, 4};
    StaticImage* still = Resources().CreateStaticImage("still", pixel, 1, 1, kTextureFormatRGBA8, 0);
    ImageModelImpl* stillModel = Model(still);
    EXPECT_TRUE(stillModel->GetModel()->IsContentReady()) << "a still image has no further content";
    stillModel->GetModel()->AddImageEffects(effects, 1);
    EXPECT_TRUE(log.Contains("WARN ImageModelImpl::AddImageEffects: image effects only work on MipImages"));
    EXPECT_EQ(stillModel->GetImageEffectCount(), 1) << "kept all the same";
    Release(stillModel);
    Release(model);
    Resources().ReleaseImageResource(still);
    Release(mip);
}

}  // namespace
}  // namespace lorimo::render
