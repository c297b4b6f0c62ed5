#include <gtest/gtest.h>

#include <imgui.h>

#include <cfloat>
#include <string>

#include "engine/runtime/DebugKeyBindings.h"
#include "engine/runtime/DebugUI.h"
#include "engine/runtime/Host.h"
#include "engine/runtime/KeyCodes.h"
#include "foundation/testing/LogCapture.h"

namespace lorimo {
namespace {

class DebugUITest : public ::testing::Test {
protected:
    void SetUp() override {
        manager.Init("");
        SetDebugUIManager(&manager);
        context = manager.GetDefaultContext();
        context->SetDisplaySize(640, 480);
        context->SetDisplayScale(1);
    }
    void TearDown() override {
        ClearDebugKeyBindings();
        SetDebugUIManager(nullptr);
        manager.Shutdown();
    }
    ImGuiIO& IO() {
        ImGui::SetCurrentContext(context->GetImGuiContext());
        return ImGui::GetIO();
    }

    UIManager manager;
    UIContext* context = nullptr;
};

struct TextWindow final : UIBase {
    void Draw() override {
        ImGui::Begin("stats");
        ImGui::Text("frames %d", 60);
        ImGui::End();
        ++draws;
    }
    int draws = 0;
};

TEST_F(DebugUITest, UIModelHoldsWhatWasDrawnThisFrameOnly) {
    context->Update();
    EXPECT_TRUE(context->GetUIModel().IsEmpty()) << "nothing visible, no debug text";

    context->AddDebugText(5, 6, Color(1, 0, 0, 1), "first", 13);
    context->AddDebugText(5, 26, Color(0, 1, 0, 1), "second", 13);
    context->Update();
    const UIModel& model = context->GetUIModel();
    ASSERT_FALSE(model.IsEmpty());
    // Texts in the order added, red first: the first coloured vertex carries red.
    ASSERT_FALSE(model.GetVertices().empty());
    EXPECT_EQ(model.GetVertices().front().color, Color(1, 0, 0, 1).ToColor32().value);
    EXPECT_EQ(model.GetVertices().back().color, Color(0, 1, 0, 1).ToColor32().value);
    for (const UIPrimitive& p : model.GetPrimitives()) {
        EXPECT_GE(p.scissor[0], 0);
        EXPECT_LE(p.scissor[0] + p.scissor[2], 640);
        EXPECT_LE(p.indexOffset + p.elementCount, int32_t(model.GetIndices().size()));
        EXPECT_EQ(p.transform[0], 1.0);
    }
    context->Update();
    EXPECT_TRUE(context->GetUIModel().IsEmpty()) << "debug texts last one frame";

    TextWindow window;
    context->Update();
    EXPECT_EQ(window.draws, 0);
    window.visible = true;
    context->Update();
    context->Update();  // ImGui hides a new auto-sized window for its first frame
    EXPECT_EQ(window.draws, 2);
    EXPECT_FALSE(context->GetUIModel().IsEmpty());
}

TEST_F(DebugUITest, InputReachesImGuiAsThePartDescribes) {
    context->Update();
    InputEvent wheel(kInputMouseWheel);
    wheel.mouse.wheelDeltaY = -5;
    wheel.mouse.wheelDeltaX = 10;
    context->HandleInputEvent(wheel);
    EXPECT_FLOAT_EQ(IO().MouseWheel, -1.0f);
    EXPECT_FLOAT_EQ(IO().MouseWheelH, 2.0f);

    const float scale2[16] = {2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    context->SetInputTransform(scale2);
    InputEvent move(kInputMouseMove);
    move.mouse.x = 10;
    move.mouse.y = 20;
    context->HandleInputEvent(move);
    EXPECT_FLOAT_EQ(IO().MousePos.x, 20);
    EXPECT_FLOAT_EQ(IO().MousePos.y, 40);

    EXPECT_FALSE(context->HandleInputEvent(InputEvent(kInputMouseExited)));
    EXPECT_EQ(IO().MousePos.x, -FLT_MAX);
    EXPECT_FALSE(context->HandleInputEvent(InputEvent(kInputMouseEntered)));

    InputEvent down(kInputMouseButtonDown);
    down.mouse.buttons = kMouseButtonRight | kMouseButtonMiddle;
    context->HandleInputEvent(down);
    EXPECT_FALSE(IO().MouseDown[0]);
    EXPECT_TRUE(IO().MouseDown[1]);
    EXPECT_TRUE(IO().MouseDown[2]);

    InputEvent key(kInputKeyDown);
    key.key.keyCode = uint64_t(kKeyF1 + 11);  // F12
    key.key.modifiers = kModCtrl & 0x40;       // left control alone counts
    context->HandleInputEvent(key);
    EXPECT_TRUE(IO().KeysDown[int(DebugKey::F12)]);
    EXPECT_TRUE(IO().KeyCtrl);
    EXPECT_FALSE(IO().KeySuper);
    key.type = kInputKeyUp;
    key.key.modifiers = kModGui;
    context->HandleInputEvent(key);
    EXPECT_FALSE(IO().KeysDown[int(DebugKey::F12)]);
    EXPECT_TRUE(IO().KeySuper);

    InputEvent text(kInputTextInput);
    std::snprintf(text.text.text, sizeof text.text.text, "h\xC3\xA9");
    context->HandleInputEvent(text);
    EXPECT_EQ(IO().InputQueueCharacters.Size, 2);
}

TEST(DebugKeyTest, EngineKeysTranslateThroughTheTable) {
    const struct {
        int64_t key;
        DebugKey expected;
    } cases[] = {
        {kKeyF1 + 11, DebugKey::F12},      {kKeyF13 + 11, DebugKey::F24},     {kKeyLeftGui, DebugKey::None},
        {kKeyRightGui, DebugKey::None},    {'a', DebugKey::A},                 {'z', DebugKey::Z},
        {'A', DebugKey::None},             {'0', DebugKey::Key0},              {kKeyKp0, DebugKey::Key0},
        {kKeyKp1 + 8, DebugKey::Key9},     {kKeyKpComma, DebugKey::Comma},     {'-', DebugKey::Minus},
        {kKeyKpMinus, DebugKey::Minus},    {'*', DebugKey::KeypadMultiply},    {kKeyKpEnter, DebugKey::KeypadEnter},
        {kKeyGraveScancode, DebugKey::GraveAccent}, {kKeyReturn, DebugKey::Enter}, {kKeyEscape, DebugKey::Escape},
        {kKeyDelete, DebugKey::Delete},    {kKeyRightAlt, DebugKey::RightAlt}, {kKeyMenu, DebugKey::Menu},
        {kKeyUp, DebugKey::UpArrow},       {0, DebugKey::None},
    };
    for (const auto& c : cases) EXPECT_EQ(TranslateDebugKey(c.key), c.expected) << std::hex << c.key;

    const struct {
        int64_t key;
        const char* name;
    } names[] = {{kKeyF1 + 1, "F2"}, {65, "???"}, {97, "A"}, {'[', "["}, {'@', "@"}, {kKeyReturn, "Enter"},
                 {kKeyLeftGui, "???"}, {kKeyRightShift, "Right Shift"}, {123, "???"}, {kKeyEscape, "Esc"}};
    for (const auto& n : names) EXPECT_STREQ(GetKeyName(n.key), n.name) << n.key;
}

TEST_F(DebugUITest, DebugMenuBindsKeysToWindows) {
    MainDebugMenuUI menu(true, int32_t(kKeyF1));
    EXPECT_TRUE(DispatchDebugKeyBinding(int32_t(kKeyF1)));
    EXPECT_TRUE(menu.visible);

    TextWindow a, b;
    const int32_t f2 = int32_t(kKeyF1 + 1);
    menu.RegisterUI("Stats", f2, &a);
    EXPECT_EQ(menu.GetEntries().back().label, "Stats [F2]");
    EXPECT_TRUE(DispatchDebugKeyBinding(f2));
    EXPECT_TRUE(a.visible);

    menu.RegisterUI("Other", f2, &b);  // the later binding wins
    DispatchDebugKeyBinding(f2);
    EXPECT_TRUE(a.visible);
    EXPECT_TRUE(b.visible);
    menu.UnregisterUI(&a);  // either one removes the key
    EXPECT_FALSE(DispatchDebugKeyBinding(f2));
    ASSERT_EQ(menu.GetEntries().size(), 1u);
    EXPECT_EQ(menu.GetEntries()[0].ui, &b);

    MainDebugMenuUI disabled(false, int32_t(kKeyF1 + 2));
    EXPECT_EQ(disabled.GetToggleKey(), 0);
    disabled.RegisterUI("Bare", f2, &a);
    EXPECT_EQ(disabled.GetEntries().back().label, "Bare");
    EXPECT_FALSE(DispatchDebugKeyBinding(f2));
}

TEST_F(DebugUITest, ContextsAreCreatedAndDestroyedButNeverTheDefault) {
    test::LogCapture log;
    manager.DestroyContext(context);
    EXPECT_TRUE(log.Contains("WARN UIManager::DestroyContext: default context cannot be destroyed"));
    EXPECT_EQ(manager.GetDefaultContext(), context);

    UIContext* extra = manager.CreateContext();
    TextWindow onExtra;
    TextWindow* registered = new TextWindow();  // on the default context
    UIContext other("", nullptr);
    manager.DestroyContext(&other);
    EXPECT_TRUE(log.Contains("WARN UIManager::DestroyContext: unknown context"));
    manager.DestroyContext(extra);
    manager.DestroyContext(nullptr);
    delete registered;
    EXPECT_EQ(onExtra.GetContext(), context);
}

}  // namespace
}  // namespace lorimo

namespace lorimo {
namespace {

struct ClipboardHost final : HostInterface {
    void OpenURL(const std::string&) override {}
    std::unique_ptr<MediaPlayer> CreateMediaPlayer(int32_t) override { return nullptr; }
    void SetClipboardText(const std::string& text) override { clipboard = text; }
    std::string GetClipboardText() override { return clipboard; }
    bool HasClipboardText() override { return !clipboard.empty(); }
    std::string clipboard = "from the host";
};

TEST_F(DebugUITest, ClipboardGoesThroughTheHost) {
    auto host = std::make_shared<ClipboardHost>();
    platform::SetHostFactory([host] { return host; });
    platform::Init();
    {
        ScopedUIContext scope(*context);
        EXPECT_STREQ(ImGui::GetClipboardText(), "from the host");
        ImGui::SetClipboardText("copied");
    }
    EXPECT_EQ(host->clipboard, "copied");
    platform::ReleaseHostInterface();
    platform::SetHostFactory(nullptr);
}

}  // namespace
}  // namespace lorimo
