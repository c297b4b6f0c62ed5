#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>

#include "engine/render/RenderSystem.h"
#include "engine/render/images/ImageResourceManager.h"
#include "engine/render/models/ModelManager.h"
#include "engine/render/scene/Entity.h"
#include "engine/render/scene/Scene.h"
#include "engine/viewer/assets/LoadingSpinner.h"
#include "engine/viewer/scene/ViewerResources.h"
#include "engine/viewer/scene/views/ViewerServices.h"
#include "foundation/testing/TempDir.h"

namespace lorimo::common {
namespace {

// Image resources by name, each loaded once from its path (missing files fail).
class Maps final : public ModelMaps {
public:
    explicit Maps(render::ImageResourceManager& images) : images_(images) {}
    render::IRenderImage* GetImage(const std::string&, const Path&) override { return nullptr; }
    render::ImageResource* GetImageResource(const std::string& name, const Path& path) override {
        ++calls[name];
        auto& slot = resources_[name];
        if (!slot) slot = std::filesystem::exists(path.GetString()) ? images_.LoadStaticImage(path, false, false)
                                                                    : images_.LoadStaticImageAsync(path, {}, false, false);
        return slot.get();
    }
    std::map<std::string, int> calls;

private:
    render::ImageResourceManager& images_;
    std::map<std::string, render::UniqueImageResource> resources_;
};

class LoadingSpinnerTest : public ::testing::Test {
protected:
    LoadingSpinnerTest() {
        EXPECT_TRUE(render::GetRenderSystem().InitHeadless(nullptr));
        // The watermark picture (400 x 160) stands in for the loading picture.
        const EmbeddedResource* png = viewer::FindViewerResource("images/watermark.png");
        std::filesystem::create_directories(dir / "res/images");
        std::ofstream(dir / "res/images/loading.png", std::ios::binary)
            .write(reinterpret_cast<const char*>(png->data), std::streamsize(png->size));
    }
    ~LoadingSpinnerTest() override {
        maps.reset();
        images.ReleaseAll();
        models.ReleaseAll();
        render::GetRenderSystem().Shutdown();
    }

    lorimo::test::TempDir dir;
    render::ImageResourceManager images;
    render::ModelManager models;
    render::Scene scene;
    std::unique_ptr<Maps> maps = std::make_unique<Maps>(images);
};

TEST_F(LoadingSpinnerTest, SpinnersShareThePictureAndTurnTogether) {
    const Path resources(PathLocation::NONE, dir / "res");
    EXPECT_FALSE(LoadingSpinner::Tick(1.0)) << "no spinner alive";
    {
        LoadingSpinner a(scene, *maps, models, resources);
        LoadingSpinner b(scene, *maps, models, resources);
        EXPECT_EQ(maps->calls[LoadingSpinner::kImageName], 2);
        ASSERT_NE(a.GetEntity(), nullptr);
        EXPECT_EQ(a.GetEntity()->GetOpacity(), 1.0f) << "a loaded picture shows";

        // Centred on the position and filling a 100 x 100 square.
        a.SetSize(100);
        a.SetPosition(10, 20);
        render::Affine2D m = a.GetEntity()->GetTransform();
        EXPECT_NEAR(m.a, 0.25, 1e-9);
        EXPECT_NEAR(m.d, 0.625, 1e-9);
        EXPECT_NEAR(m.tx, -40, 1e-9);
        EXPECT_NEAR(m.ty, -30, 1e-9);

        EXPECT_TRUE(LoadingSpinner::Tick(2.25));
        EXPECT_FLOAT_EQ(a.GetAngle(), float(0.25 * 6.283185307179586));
        EXPECT_FLOAT_EQ(b.GetAngle(), a.GetAngle());
        // A quarter turn about the centre: the picture's centre stays on the position.
        m = a.GetEntity()->GetTransform();
        EXPECT_NEAR(m.a * 200 + m.c * 80 + m.tx, 10, 1e-6);
        EXPECT_NEAR(m.b * 200 + m.d * 80 + m.ty, 20, 1e-6);
        EXPECT_NEAR(m.b, 0.25, 1e-6) << "x turns into y";

        b.SetPhase(1.5);
        EXPECT_FLOAT_EQ(b.GetAngle(), float(0.5 * 6.283185307179586));
    }
    EXPECT_FALSE(LoadingSpinner::Tick(3.0));
}

TEST_F(LoadingSpinnerTest, AFailedPictureLeavesTheSpinnerInvisible) {
    LoadingSpinner spinner(scene, *maps, models, Path(PathLocation::NONE, dir / "missing"));
    ASSERT_NE(spinner.GetEntity(), nullptr);
    EXPECT_EQ(spinner.GetEntity()->GetOpacity(), 0.0f);
    EXPECT_TRUE(LoadingSpinner::Tick(0.5));
}

}  // namespace
}  // namespace lorimo::common
