#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "engine/runtime/DebugKeyBindings.h"
#include "engine/runtime/DebugUI.h"
#include "engine/runtime/EngineView.h"
#include "engine/runtime/KeyCodes.h"
#include "foundation/Config.h"

namespace lorimo {
namespace {

double g_nowMs = 0;
double FakeClock() { return g_nowMs; }

struct FakeWindow final : platform::Window {
    platform::WindowSize GetSize() override { return size; }
    float GetContentsScale() override { return scale; }
    platform::WindowSize size{400, 300};
    float scale = 2;
};

struct FakeContext final : IRenderContext {
    void GetSize(int32_t& w, int32_t& h) override { w = width, h = height; }
    void Resize(int32_t w, int32_t h) override { width = w, height = h, ++resizes; }
    float GetContentScale() override { return scale; }
    void SetContentScale(float s) override { scale = s; }
    void DrawUIModel(const UIModel&) override {}
    void FinishFrame() override {}
    void Submit() override {}
    void Present() override { ++presents; }
    int32_t width = 0, height = 0;
    float scale = 1;
    int resizes = 0, presents = 0;
};

struct FakeRenderSystem final : IRenderSystem {
    bool Init(void*) override { return true; }
    bool InitHeadless(void*) override { return true; }
    void Shutdown() override {}
    void SuspendGraphics() override {}
    void ResumeGraphics() override {}
    IRenderContext* CreateRenderContext(platform::Window*, int32_t w, int32_t h, const RenderContextSettings&) override {
        auto* c = new FakeContext();
        c->width = w, c->height = h;
        context = c;
        return c;
    }
    void DestroyRenderContext(IRenderContext* c) override {
        delete c;
        context = nullptr;
    }
    void BeginFrame() override { ++frames; }
    void RunCaptureTasks() override {}
    void EndFrame() override {}
    double GetLastFrameDuration() override { return 0; }
    IModelManager* GetModelManager() override { return nullptr; }
    IImageResourceManager* GetImageResourceManager() override { return nullptr; }
    FakeContext* context = nullptr;
    int frames = 0;
};

struct FakeHost final : IEngineViewHost {
    bool InitGraphics(platform::Window*, const RenderContextSettings&, void*) override {
        ui.Init("");
        SetDebugUIManager(&ui);
        return true;
    }
    void ShutdownGraphics() override {
        ClearDebugKeyBindings();
        SetDebugUIManager(nullptr);
        ui.Shutdown();
    }
    bool CheckGraphicsDevice(bool& restored) override {
        restored = restoreNext;
        restoreNext = false;
        return deviceUsable;
    }
    void RunJobsAndOperations(double budgetMs) override {
        budgets.push_back(budgetMs);
        g_nowMs += jobCostMs;
    }
    void RequestAnimationFrame(std::function<void()> cb) override {
        if (!frame) frame = std::move(cb);
    }
    void CancelAnimationFrame() override { frame = nullptr; }
    UIManager* GetUIManager() override { return &ui; }
    IRenderSystem* GetRenderSystem() override { return &renderSystem; }

    // Runs the pending frame, `renderCostMs` of work inside it.
    void Frame(double atMs) {
        g_nowMs = atMs;
        auto cb = std::move(frame);
        frame = nullptr;
        ASSERT_TRUE(cb) << "a frame was requested";
        cb();
    }

    UIManager ui;
    FakeRenderSystem renderSystem;
    std::function<void()> frame;
    std::vector<double> budgets;
    double jobCostMs = 0;
    bool deviceUsable = true;
    bool restoreNext = false;
};

struct RecordingDelegate final : EngineViewDelegate {
    bool HandleInputEvent(const InputEvent& e) override {
        inputs.push_back(e.type);
        return true;
    }
    void Update(double) override { g_nowMs += updateCostMs; }
    void PreRender() override { ++preRenders; }
    void Render(platform::Window&, IRenderContext*) override { ++renders; }
    void PostRender() override {}
    void OnResize(platform::Window&) override { ++resizes; }
    void OnGraphicsRestored() override { ++restores; }
    void OnScreenChanged() override {}
    std::vector<uint64_t> inputs;
    double updateCostMs = 0;
    int preRenders = 0, renders = 0, resizes = 0, restores = 0;
};

class EngineViewTest : public ::testing::Test {
protected:
    void SetUp() override {
        GetEngineConfig() = Json::Value(Json::objectValue);
        g_nowMs = 1000;
        view.SetHost(&host);
        view.SetClock(&FakeClock);
    }
    void TearDown() override {
        view.Shutdown();
        GetEngineConfig() = Json::Value();
    }
    void Init() { ASSERT_TRUE(view.Init(&delegate, &window, RenderContextSettings{}, nullptr, true)); }

    FakeHost host;
    FakeWindow window;
    RecordingDelegate delegate;
    EngineView view;
};

TEST_F(EngineViewTest, InitCreatesAContextAtThePixelSizeAndRequestsAFrame) {
    Init();
    ASSERT_NE(host.renderSystem.context, nullptr);
    EXPECT_EQ(host.renderSystem.context->width, 800);
    EXPECT_EQ(host.renderSystem.context->height, 600);
    EXPECT_FLOAT_EQ(host.renderSystem.context->scale, 2.0f);
    EXPECT_EQ(window.GetDelegate(), &view);
    EXPECT_TRUE(host.frame);
    ASSERT_NE(view.GetDebugMenu(), nullptr);
    EXPECT_EQ(view.GetDebugMenu()->GetToggleKey(), int32_t(kKeyF1));

    view.Shutdown();
    EXPECT_EQ(host.renderSystem.context, nullptr);
    EXPECT_FALSE(host.frame) << "shut-down cancels the pending frame";
    EXPECT_NE(window.GetDelegate(), &view);
}

TEST_F(EngineViewTest, JobBudgetIsTheRestOfTheFrameSlot) {
    Init();
    // Frame lengths (ms of delegate work) and the budget the rest of the slot leaves.
    const struct {
        double frameMs;
        double budget;
    } cases[] = {{5, 11}, {20, 13}, {0, 0}, {40, 10}};
    double t = 2000;
    for (const auto& c : cases) {
        delegate.updateCostMs = c.frameMs;
        host.Frame(t);
        ASSERT_FALSE(host.budgets.empty());
        EXPECT_NEAR(host.budgets.back(), c.budget, 1e-9) << c.frameMs;
        t += 100;
    }
    // A frame that ends exactly on a slot boundary leaves a slightly negative budget.
    delegate.updateCostMs = EngineView::kFrameSlotMs;
    host.Frame(t);
    EXPECT_LT(host.budgets.back(), 0);
    EXPECT_GT(host.budgets.back(), -1);
}

TEST_F(EngineViewTest, FrameClockSmoothsAndRecoversFromAStall) {
    Init();
    double t = 5000;
    host.Frame(t);
    EXPECT_DOUBLE_EQ(view.GetFrameClock(), 5.0) << "the first frame takes the time";
    for (int i = 0; i < 40; ++i) {
        t += 16;
        const double before = view.GetFrameClock();
        host.Frame(t);
        if (i > 20) {
            EXPECT_NEAR(view.GetFrameClock() - before, 0.016, 1e-6);
        }
    }
    // One frame 100 ms late. Sixteen 16 ms samples fit under the quarter second; the long one
    // pushes the oldest out, so the average is (15 x 16 + 100) / 16 ms, and the clock ends the
    // frame exactly 1.5 of those behind real time.
    t += 100;
    host.Frame(t);
    const double average = (15 * 0.016 + 0.1) / 16;
    EXPECT_NEAR(t / 1000.0 - view.GetFrameClock(), 1.5 * average, 1e-5);

    double previous = view.GetFrameClock();
    std::vector<double> offsets;
    for (int i = 0; i < 60; ++i) {
        t += 16;
        host.Frame(t);
        EXPECT_GE(view.GetFrameClock(), previous) << "never backwards";
        previous = view.GetFrameClock();
        offsets.push_back(view.GetFrameClock() - t / 1000.0);
    }
    // Once the long sample has left the window the offset shrinks by 1 % a frame.
    EXPECT_NEAR(offsets[50] / offsets[49], 0.99, 1e-3);
    EXPECT_LT(std::fabs(offsets[59]), std::fabs(offsets[30]));
}

TEST_F(EngineViewTest, ResizeReachesTheContextAndTheDelegateOncePerChange) {
    Init();
    host.Frame(2000);
    const int resizesAfterFirst = delegate.resizes;
    host.Frame(2016);
    EXPECT_EQ(delegate.resizes, resizesAfterFirst) << "no change, no call";

    window.size = {500, 300};
    host.Frame(2032);
    EXPECT_EQ(host.renderSystem.context->width, 1000);
    EXPECT_EQ(delegate.resizes, resizesAfterFirst + 1);
    host.Frame(2048);
    EXPECT_EQ(delegate.resizes, resizesAfterFirst + 1);
    EXPECT_EQ(host.renderSystem.context->resizes, 1);
}

TEST_F(EngineViewTest, ResizeWithoutAutoResizeKeepsTheContextSize) {
    ASSERT_TRUE(view.Init(&delegate, &window, RenderContextSettings{}, nullptr, false));
    host.Frame(2000);
    const int before = delegate.resizes;
    window.size = {500, 300};
    host.Frame(2016);
    EXPECT_EQ(host.renderSystem.context->width, 800);
    EXPECT_EQ(delegate.resizes, before + 1);
}

TEST_F(EngineViewTest, RendersOnlyWhenAskedUnlessForced) {
    Init();
    view.SetForceRedraw(false);
    host.Frame(2000);  // the window starts out needing a redraw
    EXPECT_EQ(delegate.renders, 1);
    host.Frame(2016);
    EXPECT_EQ(delegate.renders, 1);
    EXPECT_EQ(delegate.preRenders, 2) << "the frame is begun either way";
    window.needsRedraw = true;
    host.Frame(2032);
    EXPECT_EQ(delegate.renders, 2);

    host.deviceUsable = false;
    host.Frame(2048);
    EXPECT_EQ(delegate.preRenders, 3) << "no frame while the device is lost";
    EXPECT_EQ(host.budgets.size(), 4u) << "but jobs still run";
    host.deviceUsable = true;
    host.restoreNext = true;
    host.Frame(2064);
    EXPECT_EQ(delegate.restores, 1);
    EXPECT_EQ(delegate.renders, 3) << "a restored device redraws";
}

TEST_F(EngineViewTest, DebugKeyIsSwallowedUnlessBindingsAreOff) {
    Init();
    InputEvent f1(kInputKeyDown);
    f1.key.keyCode = uint64_t(kKeyF1);
    EXPECT_TRUE(view.HandleInputEvent(f1));
    EXPECT_TRUE(view.GetDebugMenu()->visible) << "F1 toggles the menu";
    EXPECT_TRUE(delegate.inputs.empty());

    f1.key.repeat = 1;
    view.HandleInputEvent(f1);
    EXPECT_TRUE(view.GetDebugMenu()->visible) << "a repeat never runs a binding";
    EXPECT_EQ(delegate.inputs.size(), 1u);

    view.Shutdown();
    GetEngineConfig()["core.engine.input.enable_debug_key_bindings"] = false;
    Init();
    f1.key.repeat = 0;
    view.HandleInputEvent(f1);
    EXPECT_FALSE(view.GetDebugMenu()->visible);
    EXPECT_EQ(delegate.inputs.size(), 2u) << "with bindings off F1 reaches the delegate";
}

TEST_F(EngineViewTest, DebugInterfaceIsDrawnOnceMoreAfterItEmpties) {
    Init();
    view.SetForceRedraw(false);
    host.Frame(2000);
    const int base = delegate.renders;
    GetDebugUIManager()->GetDefaultContext()->AddDebugText(10, 10, Color(1, 1, 1, 1), "fps", 13);
    host.Frame(2016);
    EXPECT_EQ(delegate.renders, base + 1) << "debug text drawn";
    host.Frame(2032);
    EXPECT_EQ(delegate.renders, base + 2) << "drawn once more to erase it";
    host.Frame(2048);
    EXPECT_EQ(delegate.renders, base + 2);
}

TEST(FrameDurationWindowTest, KeepsAtMostThirtySamplesAndAQuarterSecond) {
    FrameDurationWindow w;
    EXPECT_EQ(w.Average(), 0.0f);
    for (int i = 0; i < 40; ++i) w.Add(0.001f);
    EXPECT_EQ(w.Count(), 30);
    EXPECT_NEAR(w.Average(), 0.001f, 1e-6);
    w.Add(0.3f);  // its own sum is past the quarter second: the next sample drops it
    w.Add(0.01f);
    EXPECT_NEAR(w.Average(), 0.01f, 1e-6);
    EXPECT_EQ(w.Count(), 1);
}

TEST(InputEventTest, LongTextIsSplitBetweenCharactersNotDropped) {
    const std::string text = "abc" + std::string(20, 'x') + "\xC3\xA9\xE2\x82\xAC" + std::string(10, 'y') + "\xF0\x9F\x98\x80";
    const auto events = MakeTextInputEvents(text);
    ASSERT_GE(events.size(), 2u);
    std::string joined;
    for (const InputEvent& e : events) {
        EXPECT_EQ(e.type, uint64_t(kInputTextInput));
        const size_t length = strnlen(e.text.text, kInputTextCapacity);
        EXPECT_LE(length, kInputTextCapacity - 1);
        const unsigned char first = static_cast<unsigned char>(e.text.text[0]);
        EXPECT_FALSE(first >= 0x80 && first < 0xC0) << "no event starts inside a character";
        joined.append(e.text.text, length);
    }
    EXPECT_EQ(joined, text);
    EXPECT_EQ(MakeTextInputEvents("").size(), 0u);
    EXPECT_EQ(MakeTextInputEvents("short").size(), 1u);
}

}  // namespace
}  // namespace lorimo
