#pragma once
// The debug interface: immediate-mode tool windows (Dear ImGui) drawn over the engine's picture,
// a one-frame layer of debug texts, and the main debug menu whose key bindings show and hide the
// windows. Each context fills a UI model from ImGui's draw data every frame; the renderer draws
// it. Main thread only.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/runtime/InputEvent.h"
#include "engine/runtime/RenderServices.h"
#include "foundation/Color.h"

struct ImGuiContext;
struct ImFontAtlas;

namespace lorimo {

class UIContext;

// Keys as the debug interface knows them (one slot each in ImGui's key-down table).
enum class DebugKey : int32_t {
    None = 0,
    Tab, LeftArrow, RightArrow, UpArrow, DownArrow, PageUp, PageDown, Home, End, Insert, Delete,
    Backspace, Space, Enter, Escape, LeftCtrl, LeftShift, LeftAlt, RightCtrl, RightShift, RightAlt, Menu,
    Key0, Key1, Key2, Key3, Key4, Key5, Key6, Key7, Key8, Key9,
    A, B, C, D, E, F, G, H, I, J, K, L, M, N, O, P, Q, R, S, T, U, V, W, X, Y, Z,
    F1, F2, F3, F4, F5, F6, F7, F8, F9, F10, F11, F12, F13, F14, F15, F16, F17, F18, F19, F20, F21, F22, F23, F24,
    Apostrophe, Comma, Minus, Period, Slash, Semicolon, Equal, LeftBracket, Backslash, RightBracket, GraveAccent,
    CapsLock, ScrollLock, NumLock, PrintScreen, Pause,
    KeypadDivide, KeypadMultiply, KeypadAdd, KeypadEnter,
    Count
};
DebugKey TranslateDebugKey(int64_t engineKey);

// Base of every debug window: registered with a context from construction to destruction, drawn
// each frame while visible. Destroy it before its context.
class UIBase {
public:
    UIBase();  // registers with the default context of the installed UI manager
    explicit UIBase(UIContext* context);
    virtual ~UIBase();
    UIBase(const UIBase&) = delete;
    UIBase& operator=(const UIBase&) = delete;

    virtual void Draw() = 0;

    bool visible = false;
    UIContext* GetContext() const { return context_; }

private:
    friend class UIContext;
    UIContext* context_ = nullptr;
};

class UIContext {
public:
    UIContext(const std::string& settingsPath, ImFontAtlas* fonts);
    ~UIContext();
    UIContext(const UIContext&) = delete;
    UIContext& operator=(const UIContext&) = delete;

    void Update();
    bool HandleInputEvent(const InputEvent& event);
    void SetDisplaySize(float width, float height);
    void GetDisplaySize(float& width, float& height);
    void SetDisplayScale(float scale);
    void SetInputTransform(const float matrix[16]);  // column-major, view points to UI points
    void AddDebugText(float x, float y, const Color& color, const std::string& text, float size);
    void ApplyStyle();
    UIModel& GetUIModel() { return *model_; }
    ImGuiContext* GetImGuiContext() const { return imgui_; }

    // Frame time source (milliseconds); the monotonic clock unless a test sets another.
    using Clock = double (*)();
    void SetClock(Clock clock) { clock_ = clock; }

private:
    friend class UIBase;
    struct DebugText {
        std::string text;
        uint32_t color;
        float size;
        float x, y;
    };
    void Register(UIBase* ui);
    void Unregister(UIBase* ui);
    void DrawDebugTexts();
    void BuildUIModel();

    Clock clock_;
    double lastFrameTime_;
    ImGuiContext* imgui_ = nullptr;
    std::string settingsPath_;
    UIModel* model_ = nullptr;
    bool ownsModel_ = false;
    float inputTransform_[16];
    std::vector<UIBase*> uis_;
    std::vector<DebugText> debugTexts_;
};

// Makes a context ImGui's current one for the guard's lifetime.
class ScopedUIContext {
public:
    explicit ScopedUIContext(UIContext& context);
    ~ScopedUIContext();

private:
    ImGuiContext* previous_;
};

class UIManager final : public IEngineUIManager {
public:
    UIManager();
    ~UIManager() override;
    UIManager(const UIManager&) = delete;
    UIManager& operator=(const UIManager&) = delete;

    // Settings in "imgui.ini" of the application-data location.
    bool Init() override;
    // `settingsPath` is ImGui's settings file (empty: none is read or written).
    void Init(const std::string& settingsPath);
    // The debug interface's look on the default context.
    void PrepareDefaultContext() override;
    void Shutdown() override;
    void ReloadGraphicsResources() override;
    UIContext* CreateContext();
    void DestroyContext(UIContext* context);
    UIContext* GetDefaultContext() { return contexts_.empty() ? nullptr : contexts_.front().get(); }
    void UpdateAll();

private:
    void BuildFontTexture();
    void ReleaseFontTexture();

    std::unique_ptr<ImFontAtlas> fonts_;
    IImageResource* fontTexture_ = nullptr;
    std::string settingsPath_;
    std::vector<std::unique_ptr<UIContext>> contexts_;
};

// The UI manager that UIBase's default constructor registers with: the one initialised last
// (the engine's), null after its shut-down.
UIManager* GetDebugUIManager();
void SetDebugUIManager(UIManager* manager);
// Makes the engine create this UI manager for its graphics stage.
void InstallDebugUIManager();

class MainDebugMenuUI final : public UIBase {
public:
    MainDebugMenuUI(bool keyBindingsEnabled, int32_t toggleKey);
    ~MainDebugMenuUI() override;

    void Draw() override {}
    void RegisterUI(const std::string& name, int32_t key, UIBase* ui);
    void UnregisterUI(UIBase* ui);

    struct Entry {
        std::string label;
        int32_t key;
        UIBase* ui;
    };
    const std::vector<Entry>& GetEntries() const { return entries_; }
    int32_t GetToggleKey() const { return toggleKey_; }

private:
    bool keyBindingsEnabled_;
    int32_t toggleKey_;
    std::vector<Entry> entries_;
};

}  // namespace lorimo
