#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "engine/render/models/ModelManager.h"
#include "engine/render/models/SimpleModels.h"
#include "engine/render/models/ZoomAreaDecoratorModel.h"

namespace lorimo::render {
namespace {

UIPrimitive Primitive(int32_t x, int32_t y, int32_t w, int32_t h, void* texture = nullptr) {
    UIPrimitive p;
    p.elementCount = 3;
    p.texture = texture;
    p.scissor[0] = x, p.scissor[1] = y, p.scissor[2] = w, p.scissor[3] = h;
    return p;
}

TEST(UIModel, BoundsFollowClearPrimitivesAndTheClipRectangle) {
    struct Case {
        const char* name;
        std::optional<Box2f> clip;  // set before anything else
        bool clearFirst;
        std::vector<UIPrimitive> primitives;
        Box2f expected;
    };
    const Case cases[] = {
        {"new model", std::nullopt, false, {}, Box2f()},
        {"cleared, nothing added", std::nullopt, true, {}, Box2f(0, 0, 1, 1)},
        {"cleared, one primitive", std::nullopt, true, {Primitive(10, 20, 30, 40)}, Box2f(0, 0, 40, 60)},
        {"not cleared, one primitive", std::nullopt, false, {Primitive(10, 20, 30, 40)}, Box2f(10, 20, 40, 60)},
        {"two primitives", std::nullopt, false, {Primitive(10, 20, 30, 40), Primitive(-5, 50, 5, 100)},
         Box2f(-5, 20, 40, 150)},
        {"clipped, primitives added", Box2f(5, 5, 50, 50), false, {Primitive(0, 0, 500, 500)}, Box2f(5, 5, 50, 50)},
        {"clipped, cleared", Box2f(5, 5, 50, 50), true, {}, Box2f(5, 5, 50, 50)},
        {"clipped, cleared and added", Box2f(5, 5, 50, 50), true, {Primitive(60, 60, 1, 1)}, Box2f(5, 5, 50, 50)},
    };
    ModelManager manager;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        lorimo::UIModel* ui = manager.CreateUIModel();
        if (c.clip) ui->SetClipRect(*c.clip);
        if (c.clearFirst) ui->Clear();
        ui->AddPrimitives(int32_t(c.primitives.size()), c.primitives.data());
        EXPECT_EQ(UIModelImpl::FromUIModel(ui)->GetRenderModel()->GetBounds(), c.expected);
        EXPECT_EQ(ui->IsEmpty(), c.primitives.empty());
        manager.ReleaseModel(ui);
    }
}

TEST(UIModel, NullImagesBecomeTheDefaultImageAndClearEmptiesTheLists) {
    int defaultImage = 0, ownImage = 0;
    lorimo::UIModel model(&defaultImage);
    const UIVertex vertices[3] = {};
    const uint16_t indices[3] = {0, 1, 2};
    const UIPrimitive primitives[2] = {Primitive(0, 0, 1, 1), Primitive(0, 0, 1, 1, &ownImage)};
    model.AddVertices(3, vertices);
    model.AddIndices(3, indices);
    model.AddPrimitives(2, primitives);
    ASSERT_EQ(model.GetPrimitives().size(), 2u);
    EXPECT_EQ(model.GetPrimitives()[0].texture, &defaultImage);
    EXPECT_EQ(model.GetPrimitives()[1].texture, &ownImage);
    EXPECT_EQ(model.GetVertices().size(), 3u);
    EXPECT_EQ(model.GetIndices().size(), 3u);
    model.Clear();
    EXPECT_TRUE(model.IsEmpty());
    EXPECT_TRUE(model.GetVertices().empty());
    EXPECT_TRUE(model.GetIndices().empty());
}

TEST(ZoomAreaDecorator, BoundsGrowByHalfTheScaledLineWidth) {
    struct Case {
        float width, height, lineWidth, reference;
        Box2f expected;
    };
    const Case cases[] = {
        {200, 100, 4, 50, Box2f(-4, -4, 204, 104)},   // margin 4 * 0.5 * (100 / 50)
        {100, 100, 4, 50, Box2f(-4, -4, 104, 104)},
        {50, 300, 2, 100, Box2f(-0.5f, -0.5f, 50.5f, 300.5f)},
        {100, 100, 0, 50, Box2f(0, 0, 100, 100)},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ZoomAreaDecoratorModelImpl::ComputeBounds(c.width, c.height, c.lineWidth, c.reference), c.expected)
            << c.width << " x " << c.height << ", line " << c.lineWidth << ", reference " << c.reference;
    }
}

TEST(ZoomAreaDecorator, SetSizeTellsTheBoundsListenersAndColoursStay) {
    ModelManager manager;
    const Color red(1, 0, 0, 1), blue(0, 0, 1, 0.5f);
    ZoomAreaDecoratorModel* model = manager.CreateZoomAreaDecoratorModel(200, 100, 7, 4, 50, red, blue);
    RenderModelImpl* impl = model->GetImpl();
    EXPECT_EQ(model->GetType(), ModelType::ZoomAreaDecorator);
    EXPECT_EQ(model->GetBounds(), Box2f(-4, -4, 204, 104));
    EXPECT_TRUE(model->IsReady());
    EXPECT_TRUE(impl->HasDynamicBounds());
    EXPECT_EQ(model->GetDecoratorImpl()->GetExtraValue(), 7);

    std::vector<Box2f> told;
    impl->AddBoundsListener([&told](const Box2f& b) { told.push_back(b); });
    model->SetSize(100, 100);
    EXPECT_EQ(told, std::vector<Box2f>{Box2f(-4, -4, 104, 104)});
    EXPECT_EQ(model->GetBounds(), Box2f(-4, -4, 104, 104));
    EXPECT_EQ(model->GetSize().width, 100);

    model->SetFirstColor(blue);
    EXPECT_EQ(model->GetFirstColor(), blue);
    EXPECT_EQ(model->GetSecondColor(), blue);
    manager.ReleaseModel(model);
    EXPECT_EQ(manager.GetModelCount(), 0u);
}

}  // namespace
}  // namespace lorimo::render
