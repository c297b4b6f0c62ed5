#include <gtest/gtest.h>

#include "engine/render/images/ImageResourceManager.h"
#include "engine/render/models/SimpleModels.h"
#include "engine/runtime/RenderServices.h"
#include "engine/viewer/scene/Navigation.h"
#include "engine/viewer/scene/views/CanvasGridLayer.h"
#include "engine/viewer/scene/views/ViewParams.h"
#include "engine/viewer/scene/views/tests/ViewsTestSupport.h"

namespace lorimo::viewer {
namespace {

TEST(CanvasGridLayerTest, TextureModelAndEntityComeAndGo) {
    testing::RenderFixture render;
    render::ImageResourceManager images;
    {
        CanvasGridLayer grid(render.scene, render.models, images, "__grid");
        ASSERT_NE(grid.GetTexture(), nullptr);
        ASSERT_NE(grid.GetEntity(), nullptr);
        EXPECT_EQ(images.GetResourceCount(), 1u);

        // A 400 x 200 view of the canvas around (50, 0) in an 800 x 400 viewport: lines every 100
        // units at x -100 .. 200 and y -100 .. 100.
        const render::Projection view = RenderViewParams(Camera{50, 0, 0, 400, 200}, RectI(0, 0, 800, 400));
        GridParameters parameters;
        parameters.lineWidth = {2, 2};
        grid.Update(view, parameters);
        EXPECT_EQ(grid.GetEntity()->GetTransform(), render::Affine2D::Translation(50, 0));
        const UIModel& model = *grid.GetModel();
        ASSERT_EQ(model.GetPrimitives().size(), 2u);
        EXPECT_EQ(model.GetPrimitives()[0].elementCount, 4 * 6) << "x -100, 0, 100, 200";
        EXPECT_EQ(model.GetPrimitives()[1].elementCount, 3 * 6) << "y -100, 0, 100";
        EXPECT_EQ(model.GetPrimitives()[1].vertexOffset, 16);
        // The first vertical line at x -100, relative to the centre 50, one pixel (half a unit) each side.
        EXPECT_FLOAT_EQ(model.GetVertices()[0].x, -150.5f);
        EXPECT_FLOAT_EQ(model.GetVertices()[1].x, -149.5f);
        EXPECT_FLOAT_EQ(model.GetVertices()[0].y, -100.0f);

        // Zoomed far out, the lines thin out instead of crowding the view.
        const render::Projection far = RenderViewParams(Camera{0, 0, 0, 100000, 50000}, RectI(0, 0, 800, 400));
        grid.Update(far, parameters);
        EXPECT_LE(grid.GetModel()->GetPrimitives()[0].elementCount, 6 * (800 / 8 + 1));
    }
    EXPECT_EQ(images.GetResourceCount(), 0u);
    EXPECT_EQ(render.models.GetModelCount(), 0u);
    images.ReleaseAll();
}

}  // namespace
}  // namespace lorimo::viewer
