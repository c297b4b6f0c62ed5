#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/render/RenderSystem.h"
#include "engine/render/models/ModelManager.h"
#include "engine/render/models/SimpleModels.h"
#include "engine/render/testing/RecordingBackend.h"

namespace lorimo::render {
namespace {

// A model whose state the test drives; it writes what happens to it into a shared log.
class StubModel final : public RenderModelImpl {
public:
    explicit StubModel(std::vector<std::string>* log = nullptr, std::string tag = {})
        : RenderModelImpl(ModelType::Shape), log_(log), tag_(std::move(tag)) {}
    ~StubModel() override { Log("delete"); }
    Box2f GetBounds() const override { return bounds; }
    bool IsReady() const override { return ready; }
    bool HasFailed() const override { return failed; }
    void OnGraphicsSuspended() override { Log("suspend"); }
    void OnGraphicsResumed() override { Log("resume"); }
    void Finish(bool success) {
        (success ? ready : failed) = true;
        NotifyReady(success);
    }
    void Resize(const Box2f& b) {
        bounds = b;
        NotifyBoundsChanged(b);
    }

    Box2f bounds{0, 0, 10, 10};
    bool ready = false;
    bool failed = false;

private:
    void Log(const char* what) {
        if (log_) log_->push_back(std::string(what) + " " + tag_);
    }
    std::vector<std::string>* log_;
    std::string tag_;
};

TEST(RenderModel, TypeNames) {
    const std::pair<int32_t, const char*> cases[] = {{0, "Image"}, {1, "Shape"},        {2, "Text"},
                                                     {3, "UI"},    {4, "ScaledImage"},  {5, "LoadingProxy"},
                                                     {6, "ZoomAreaDecorator"},          {7, "?"},
                                                     {8, ""},      {-1, ""}};
    for (const auto& [type, name] : cases) EXPECT_STREQ(GetModelTypeName(type), name) << type;
}

TEST(RenderModel, WhenReadyAnswersAtOnceOrOnceLater) {
    ModelManager manager;
    auto* model = manager.Create<StubModel>();
    RenderModel& handle = *model->GetRenderModel();
    EXPECT_EQ(handle.GetImpl(), model);

    std::vector<std::string> calls;
    auto record = [&calls](const char* tag) { return [&calls, tag](bool ok) { calls.push_back(tag + std::string(ok ? "+" : "-")); }; };
    const ObjectId a = handle.WhenReady(record("a"));
    const ObjectId b = handle.WhenReady(record("b"));
    EXPECT_TRUE(a.IsValid());
    EXPECT_NE(a, b);
    handle.CancelWhenReady(b);
    model->Finish(true);
    model->Finish(true);  // one-shot: nobody is left to tell
    EXPECT_EQ(calls, std::vector<std::string>{"a+"});

    EXPECT_FALSE(handle.WhenReady(record("ready")).IsValid());
    model->ready = false;
    model->failed = true;
    EXPECT_FALSE(handle.WhenReady(record("failed")).IsValid());
    EXPECT_EQ(calls, (std::vector<std::string>{"a+", "ready+", "failed-"}));
    manager.ReleaseAll();
}

TEST(RenderModel, ListenerChangesDuringANotificationWaitForItsEnd) {
    ModelManager manager;
    auto* model = manager.Create<StubModel>();
    std::vector<std::string> calls;
    ObjectId first, second, third, late;
    first = model->AddBoundsListener([&](const Box2f&) {
        calls.push_back("first");
        model->RemoveBoundsListener(first);
        model->RemoveBoundsListener(third);  // not called later in this notification either
        late = model->AddBoundsListener([&](const Box2f&) { calls.push_back("late"); });
    });
    second = model->AddBoundsListener([&](const Box2f& b) { calls.push_back("second " + std::to_string(int(b.maxX))); });
    third = model->AddBoundsListener([&](const Box2f&) { calls.push_back("third"); });
    model->Resize(Box2f(0, 0, 5, 5));
    EXPECT_EQ(calls, (std::vector<std::string>{"first", "second 5"}));
    calls.clear();
    model->Resize(Box2f(0, 0, 7, 7));
    // The addition was appended before the removals swapped the last entry forward.
    EXPECT_EQ(calls, (std::vector<std::string>{"late", "second 7"}));

    // Removing the first of three swaps the last into its place.
    StubModel* other = manager.Create<StubModel>();
    calls.clear();
    ObjectId ids[3];
    for (int i = 0; i < 3; ++i)
        ids[i] = other->AddBoundsListener([&calls, i](const Box2f&) { calls.push_back(std::to_string(i + 1)); });
    other->RemoveBoundsListener(ids[0]);
    other->RemoveBoundsListener(ObjectId());  // no id: nothing
    other->Resize(Box2f(0, 0, 1, 1));
    EXPECT_EQ(calls, (std::vector<std::string>{"3", "2"}));
    manager.ReleaseAll();
}

TEST(ModelManager, OwnsModelsInCreationOrder) {
    std::vector<std::string> log;
    ModelManager manager;
    manager.ReleaseAll();  // nothing to do
    StubModel* a = manager.Create<StubModel>(&log, "a");
    manager.Create<StubModel>(&log, "b");
    manager.Create<StubModel>(&log, "c");
    EXPECT_EQ(manager.GetModelCount(), 3u);
    manager.SuspendAll();
    manager.ResumeAll();
    {
        RenderModelPtr handle = manager.MakeHandle(a->GetRenderModel());
    }  // the handle gives "a" back
    RenderModelPtr none(nullptr, ModelDeleter{&manager});
    manager.ReleaseAll();
    EXPECT_EQ(log, (std::vector<std::string>{"suspend a", "suspend b", "suspend c", "resume a", "resume b", "resume c",
                                             "delete a", "delete b", "delete c"}));
    EXPECT_EQ(manager.GetModelCount(), 0u);
}

TEST(ModelManager, ProxiesAndUIModels) {
    ModelManager manager;
    int loads = 0;
    RenderModel* proxy = manager.CreateLoadingProxyModel(Box2f(1, 2, 3, 4), [&loads] { ++loads; });
    EXPECT_EQ(proxy->GetType(), ModelType::LoadingProxy);
    EXPECT_EQ(proxy->GetBounds(), Box2f(1, 2, 3, 4));
    EXPECT_FALSE(proxy->IsReady());
    EXPECT_FALSE(proxy->HasFailed());
    static_cast<LoadingProxyModelImpl*>(proxy->GetImpl())->Load();
    static_cast<LoadingProxyModelImpl*>(proxy->GetImpl())->Load();
    EXPECT_EQ(loads, 2);

    lorimo::UIModel* ui = manager.CreateUIModel();
    RenderModel* uiModel = UIModelImpl::FromUIModel(ui)->GetRenderModel();
    EXPECT_EQ(uiModel->GetType(), ModelType::UI);
    EXPECT_TRUE(uiModel->IsReady());
    EXPECT_TRUE(uiModel->GetBounds().IsEmpty());
    UIPrimitive primitive;
    primitive.elementCount = 3;
    primitive.scissor[0] = 10;
    primitive.scissor[1] = 20;
    primitive.scissor[2] = 30;
    primitive.scissor[3] = 40;
    ui->AddPrimitives(1, &primitive);
    EXPECT_EQ(uiModel->GetBounds(), Box2f(10, 20, 40, 60));
    EXPECT_EQ(manager.GetModelCount(), 2u);
    manager.ReleaseModel(ui);
    manager.ReleaseModel(proxy);
    EXPECT_EQ(manager.GetModelCount(), 0u);
}

TEST(ModelManager, RenderSystemTellsModelsAndReleasesThemAtShutdown) {
    std::vector<std::string> log;
    RenderSystem system;
    system.SetBackendFactory([] { return std::make_unique<test::RecordingBackend>(); });
    ASSERT_TRUE(system.Init(nullptr));
    system.GetModels().Create<StubModel>(&log, "m");
    EXPECT_NE(system.GetModelManager()->CreateUIModel(), nullptr);
    system.SuspendGraphics();
    system.ResumeGraphics();
    system.Shutdown();
    EXPECT_EQ(log, (std::vector<std::string>{"suspend m", "resume m", "delete m"}));
    EXPECT_EQ(system.GetModels().GetModelCount(), 0u);
}

}  // namespace
}  // namespace lorimo::render
