#include "engine/runtime/DebugUI.h"

#include <imgui.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>

#include "engine/runtime/DebugKeyBindings.h"
#include "engine/runtime/Host.h"
#include "engine/runtime/Services.h"
#include "engine/runtime/KeyCodes.h"
#include "foundation/Clock.h"
#include "foundation/FileSystem.h"
#include "foundation/Path.h"
#include "foundation/FormatString.h"
#include "foundation/Log.h"

namespace lorimo {
namespace {

UIManager* g_uiManager = nullptr;

// ImGui's clipboard goes through the host; the text read last stays valid until the next read.
const char* GetClipboardText(void*) {
    static std::string text;
    std::shared_ptr<HostInterface> host = ServicesImpl::Get().GetService<HostInterface>();
    text = host ? host->GetClipboardText() : std::string();
    return text.c_str();
}

void SetClipboardText(void*, const char* text) {
    if (std::shared_ptr<HostInterface> host = ServicesImpl::Get().GetService<HostInterface>())
        host->SetClipboardText(text ? text : "");
}

constexpr uint64_t kDebugOnlyKinds[] = {0x1000, 0x1001, 0x1002, 0x2010, 0x2011, 0x2020, 0x2021, 0x2022,
                                        kInputPinchBegin, kInputPinchEnd, kInputPinchChange};

// ImGui 1.86 reaches keys through its KeyMap into a key-down table indexed by our own key numbers.
void MapNavigationKeys(ImGuiIO& io) {
    const std::pair<ImGuiKey, DebugKey> map[] = {
        {ImGuiKey_Tab, DebugKey::Tab},         {ImGuiKey_LeftArrow, DebugKey::LeftArrow},
        {ImGuiKey_RightArrow, DebugKey::RightArrow}, {ImGuiKey_UpArrow, DebugKey::UpArrow},
        {ImGuiKey_DownArrow, DebugKey::DownArrow},   {ImGuiKey_PageUp, DebugKey::PageUp},
        {ImGuiKey_PageDown, DebugKey::PageDown},     {ImGuiKey_Home, DebugKey::Home},
        {ImGuiKey_End, DebugKey::End},               {ImGuiKey_Insert, DebugKey::Insert},
        {ImGuiKey_Delete, DebugKey::Delete},         {ImGuiKey_Backspace, DebugKey::Backspace},
        {ImGuiKey_Space, DebugKey::Space},           {ImGuiKey_Enter, DebugKey::Enter},
        {ImGuiKey_Escape, DebugKey::Escape},         {ImGuiKey_KeyPadEnter, DebugKey::KeypadEnter},
        {ImGuiKey_A, DebugKey::A},                   {ImGuiKey_C, DebugKey::C},
        {ImGuiKey_V, DebugKey::V},                   {ImGuiKey_X, DebugKey::X},
        {ImGuiKey_Y, DebugKey::Y},                   {ImGuiKey_Z, DebugKey::Z},
    };
    for (const auto& [imguiKey, key] : map) io.KeyMap[imguiKey] = int(key);
}

}  // namespace

static_assert(int(DebugKey::Count) < 512, "ImGui's key-down table has 512 entries");

DebugKey TranslateDebugKey(int64_t key) {
    switch (key) {
        case kKeyBackspace: return DebugKey::Backspace;
        case kKeyTab: return DebugKey::Tab;
        case kKeyReturn: return DebugKey::Enter;
        case kKeyEscape: return DebugKey::Escape;
        case kKeySpace: return DebugKey::Space;
        case '\'': return DebugKey::Apostrophe;
        case ',': case kKeyKpComma: return DebugKey::Comma;
        case '-': case kKeyKpMinus: return DebugKey::Minus;
        case '.': case kKeyKpPeriod: return DebugKey::Period;
        case '/': return DebugKey::Slash;
        case ';': return DebugKey::Semicolon;
        case '=': case kKeyKpEquals: return DebugKey::Equal;
        case '*': case kKeyKpMultiply: return DebugKey::KeypadMultiply;
        case '+': case kKeyKpPlus: return DebugKey::KeypadAdd;
        case kKeyKpDivide: return DebugKey::KeypadDivide;
        case kKeyKpEnter: return DebugKey::KeypadEnter;
        case kKeyKp0: return DebugKey::Key0;
        case '[': return DebugKey::LeftBracket;
        case '\\': return DebugKey::Backslash;
        case ']': return DebugKey::RightBracket;
        case '`': case kKeyGraveScancode: return DebugKey::GraveAccent;
        case kKeyDelete: return DebugKey::Delete;
        case kKeyCapsLock: return DebugKey::CapsLock;
        case kKeyPrintScreen: return DebugKey::PrintScreen;
        case kKeyScrollLock: return DebugKey::ScrollLock;
        case kKeyPause: return DebugKey::Pause;
        case kKeyNumLock: return DebugKey::NumLock;
        case kKeyInsert: return DebugKey::Insert;
        case kKeyHome: return DebugKey::Home;
        case kKeyPageUp: return DebugKey::PageUp;
        case kKeyEnd: return DebugKey::End;
        case kKeyPageDown: return DebugKey::PageDown;
        case kKeyRight: return DebugKey::RightArrow;
        case kKeyLeft: return DebugKey::LeftArrow;
        case kKeyDown: return DebugKey::DownArrow;
        case kKeyUp: return DebugKey::UpArrow;
        case kKeyMenu: return DebugKey::Menu;
        case kKeyLeftCtrl: return DebugKey::LeftCtrl;
        case kKeyLeftShift: return DebugKey::LeftShift;
        case kKeyLeftAlt: return DebugKey::LeftAlt;
        case kKeyRightCtrl: return DebugKey::RightCtrl;
        case kKeyRightShift: return DebugKey::RightShift;
        case kKeyRightAlt: return DebugKey::RightAlt;
        default: break;
    }
    if (key >= '0' && key <= '9') return DebugKey(int(DebugKey::Key0) + int(key - '0'));
    if (key >= kKeyKp1 && key <= kKeyKp1 + 8) return DebugKey(int(DebugKey::Key1) + int(key - kKeyKp1));
    if (key >= 'a' && key <= 'z') return DebugKey(int(DebugKey::A) + int(key - 'a'));
    if (key >= kKeyF1 && key <= kKeyF1 + 11) return DebugKey(int(DebugKey::F1) + int(key - kKeyF1));
    if (key >= kKeyF13 && key <= kKeyF13 + 11) return DebugKey(int(DebugKey::F13) + int(key - kKeyF13));
    return DebugKey::None;
}

// ---- UIBase ----

UIBase::UIBase() {
    UIManager* manager = GetDebugUIManager();
    if (UIContext* context = manager ? manager->GetDefaultContext() : nullptr) context->Register(this);
}

UIBase::UIBase(UIContext* context) {
    if (context) context->Register(this);
}

UIBase::~UIBase() {
    if (context_) context_->Unregister(this);
}

// ---- UIContext ----

ScopedUIContext::ScopedUIContext(UIContext& context) : previous_(ImGui::GetCurrentContext()) {
    ImGui::SetCurrentContext(context.GetImGuiContext());
}

ScopedUIContext::~ScopedUIContext() { ImGui::SetCurrentContext(previous_); }

UIContext::UIContext(const std::string& settingsPath, ImFontAtlas* fonts)
    : clock_(&GetMonotonicTimeMs), lastFrameTime_(clock_()), settingsPath_(settingsPath) {
    ImGuiContext* previous = ImGui::GetCurrentContext();
    imgui_ = ImGui::CreateContext(fonts);
    ImGui::SetCurrentContext(imgui_);
    ImGuiIO& io = ImGui::GetIO();
    io.IniFilename = settingsPath_.empty() ? nullptr : settingsPath_.c_str();
    MapNavigationKeys(io);
    io.GetClipboardTextFn = &GetClipboardText;
    io.SetClipboardTextFn = &SetClipboardText;
    ImGui::GetStyle().Alpha = 1.0f;
    ImGui::SetCurrentContext(previous);

    static const float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    std::memcpy(inputTransform_, identity, sizeof inputTransform_);

    IRenderSystem* renderSystem = GetRenderSystem();
    if (IModelManager* models = renderSystem ? renderSystem->GetModelManager() : nullptr) {
        model_ = models->CreateUIModel();
    }
    if (!model_) {
        model_ = new UIModel();
        ownsModel_ = true;
    }
}

UIContext::~UIContext() {
    // ImGui writes its settings file as the context goes and restores the current context.
    ImGui::DestroyContext(imgui_);
    debugTexts_.clear();
    for (UIBase* ui : uis_) ui->context_ = nullptr;
    uis_.clear();
    if (ownsModel_) {
        delete model_;
    } else if (IRenderSystem* renderSystem = GetRenderSystem()) {
        if (IModelManager* models = renderSystem->GetModelManager()) models->ReleaseModel(model_);
    }
}

void UIContext::Register(UIBase* ui) {
    if (ui->context_ == this && !uis_.empty() && uis_.back() == ui) return;
    if (ui->context_) ui->context_->Unregister(ui);
    uis_.push_back(ui);
    ui->context_ = this;
}

void UIContext::Unregister(UIBase* ui) {
    uis_.erase(std::remove(uis_.begin(), uis_.end(), ui), uis_.end());
    ui->context_ = nullptr;
}

void UIContext::SetDisplaySize(float width, float height) {
    ScopedUIContext scope(*this);
    ImGui::GetIO().DisplaySize = ImVec2(width, height);
}

void UIContext::GetDisplaySize(float& width, float& height) {
    ScopedUIContext scope(*this);
    width = ImGui::GetIO().DisplaySize.x;
    height = ImGui::GetIO().DisplaySize.y;
}

void UIContext::SetDisplayScale(float scale) {
    ScopedUIContext scope(*this);
    ImGui::GetIO().DisplayFramebufferScale = ImVec2(scale, scale);
}

void UIContext::SetInputTransform(const float matrix[16]) { std::memcpy(inputTransform_, matrix, sizeof inputTransform_); }

void UIContext::AddDebugText(float x, float y, const Color& color, const std::string& text, float size) {
    debugTexts_.push_back(DebugText{text, color.ToColor32().value, size, x, y});
}

void UIContext::Update() {
    ScopedUIContext scope(*this);
    ImGuiIO& io = ImGui::GetIO();
    const double now = clock_();
    io.DeltaTime = std::max(float((now - lastFrameTime_) / 1000.0), 0.000001f);
    lastFrameTime_ = now;
    ImGui::NewFrame();
    // A window may unregister itself while drawing; walk a copy.
    const std::vector<UIBase*> uis = uis_;
    for (UIBase* ui : uis)
        if (ui->visible && ui->context_ == this) ui->Draw();
    DrawDebugTexts();
    ImGui::Render();
    BuildUIModel();
}

void UIContext::DrawDebugTexts() {
    if (debugTexts_.empty()) return;
    const ImGuiIO& io = ImGui::GetIO();
    ImGui::SetNextWindowSize(io.DisplaySize);
    ImGui::SetNextWindowPos(ImVec2(0, 0));
    const ImGuiWindowFlags flags = ImGuiWindowFlags_NoTitleBar | ImGuiWindowFlags_NoResize | ImGuiWindowFlags_NoMove |
                                   ImGuiWindowFlags_NoScrollbar | ImGuiWindowFlags_NoBackground |
                                   ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoMouseInputs |
                                   ImGuiWindowFlags_NoNavInputs | ImGuiWindowFlags_NoNavFocus;
    ImGui::Begin("debug text ui", nullptr, flags);
    ImDrawList* drawList = ImGui::GetWindowDrawList();
    for (const DebugText& t : debugTexts_)
        drawList->AddText(ImGui::GetFont(), t.size, ImVec2(t.x, t.y), t.color, t.text.c_str());
    debugTexts_.clear();
    ImGui::End();
}

void UIContext::BuildUIModel() {
    model_->Clear();
    const ImDrawData* data = ImGui::GetDrawData();
    if (!data || !data->Valid || data->CmdListsCount <= 0) return;
    const float ox = data->DisplayPos.x, oy = data->DisplayPos.y;
    const float sx = data->FramebufferScale.x, sy = data->FramebufferScale.y;
    const int32_t W = int32_t(data->DisplaySize.x * sx), H = int32_t(data->DisplaySize.y * sy);
    int32_t vertexCount = 0, indexCount = 0;
    static_assert(sizeof(ImDrawVert) == sizeof(UIVertex) && sizeof(ImDrawIdx) == sizeof(uint16_t));
    for (int n = 0; n < data->CmdListsCount; ++n) {
        const ImDrawList* list = data->CmdLists[n];
        model_->AddVertices(list->VtxBuffer.Size, reinterpret_cast<const UIVertex*>(list->VtxBuffer.Data));
        model_->AddIndices(list->IdxBuffer.Size, list->IdxBuffer.Data);
        for (const ImDrawCmd& cmd : list->CmdBuffer) {
            UIPrimitive p;
            p.elementCount = int32_t(cmd.ElemCount);
            p.indexOffset = int32_t(cmd.IdxOffset) + indexCount;
            p.vertexOffset = vertexCount;
            p.texture = cmd.TextureId;
            const int32_t x0 = std::max(0, int32_t((cmd.ClipRect.x - ox) * sx));
            const int32_t y0 = std::max(0, int32_t((cmd.ClipRect.y - oy) * sy));
            const int32_t x1 = std::min(int32_t((cmd.ClipRect.z - ox) * sx), W);
            const int32_t y1 = std::min(int32_t((cmd.ClipRect.w - oy) * sy), H);
            p.scissor[0] = x0, p.scissor[1] = y0, p.scissor[2] = x1 - x0, p.scissor[3] = y1 - y0;
            model_->AddPrimitives(1, &p);
        }
        vertexCount += list->VtxBuffer.Size;
        indexCount += list->IdxBuffer.Size;
    }
}

bool UIContext::HandleInputEvent(const InputEvent& event) {
    ScopedUIContext scope(*this);
    ImGuiIO& io = ImGui::GetIO();
    switch (event.type) {
        case kInputTextInput: {
            char text[kInputTextCapacity + 1] = {};
            std::memcpy(text, event.text.text, kInputTextCapacity);
            io.AddInputCharactersUTF8(text);
            return io.WantCaptureKeyboard;
        }
        case kInputKeyDown:
        case kInputKeyUp: {
            const uint64_t m = event.key.modifiers;
            io.KeyCtrl = (m & kModCtrl) != 0;
            io.KeyShift = (m & kModShift) != 0;
            io.KeyAlt = (m & kModAlt) != 0;
            io.KeySuper = (m & kModGui) != 0;
            const DebugKey key = TranslateDebugKey(int64_t(event.key.keyCode));
            if (key != DebugKey::None) io.KeysDown[int(key)] = event.type == kInputKeyDown;
            return io.WantCaptureKeyboard;
        }
        case kInputMouseButtonDown:
        case kInputMouseButtonUp:
            for (int i = 0; i < 3; ++i)
                if (event.mouse.buttons & (1 << i)) io.MouseDown[i] = event.type == kInputMouseButtonDown;
            return io.WantCaptureMouse;
        case kInputMouseMove: {
            const float x = float(event.mouse.x), y = float(event.mouse.y);
            const float* t = inputTransform_;
            io.MousePos = ImVec2(t[0] * x + t[4] * y + t[12], t[1] * x + t[5] * y + t[13]);
            return io.WantCaptureMouse;
        }
        case kInputMouseExited:
            io.MousePos = ImVec2(-FLT_MAX, -FLT_MAX);
            return false;
        case kInputMouseWheel:
            io.MouseWheelH += float(event.mouse.wheelDeltaX) / 5.0f;
            io.MouseWheel += float(event.mouse.wheelDeltaY) / 5.0f;
            return io.WantCaptureMouse;
        default:
            for (uint64_t kind : kDebugOnlyKinds)
                if (event.type == kind) return io.WantCaptureMouse;
            return false;
    }
}

void UIContext::ApplyStyle() {
    ScopedUIContext scope(*this);
    ImGuiStyle& style = ImGui::GetStyle();
    style.WindowRounding = 5.0f;
    style.FrameRounding = 2.3f;
    style.GrabRounding = 2.3f;
    ImVec4* c = style.Colors;
    const ImVec4 background(0.13f, 0.14f, 0.15f, 1.0f);
    const ImVec4 frame(0.25f, 0.25f, 0.25f, 1.0f);
    const ImVec4 hovered(0.38f, 0.38f, 0.38f, 1.0f);
    const ImVec4 active(0.67f, 0.67f, 0.67f, 0.39f);
    const ImVec4 accent(0.11f, 0.64f, 0.92f, 1.0f);
    c[ImGuiCol_Text] = ImVec4(1, 1, 1, 1);
    c[ImGuiCol_TextDisabled] = ImVec4(0.5f, 0.5f, 0.5f, 1);
    c[ImGuiCol_WindowBg] = c[ImGuiCol_ChildBg] = c[ImGuiCol_PopupBg] = background;
    c[ImGuiCol_Border] = ImVec4(0.43f, 0.43f, 0.50f, 0.50f);
    c[ImGuiCol_BorderShadow] = ImVec4(0, 0, 0, 0);
    c[ImGuiCol_FrameBg] = c[ImGuiCol_Button] = c[ImGuiCol_Header] = frame;
    c[ImGuiCol_FrameBgHovered] = c[ImGuiCol_ButtonHovered] = c[ImGuiCol_HeaderHovered] = hovered;
    c[ImGuiCol_FrameBgActive] = c[ImGuiCol_ButtonActive] = c[ImGuiCol_HeaderActive] = active;
    c[ImGuiCol_TitleBg] = c[ImGuiCol_TitleBgCollapsed] = ImVec4(0.08f, 0.08f, 0.09f, 1.0f);
    c[ImGuiCol_TitleBgActive] = ImVec4(0.08f, 0.08f, 0.09f, 1.0f);
    c[ImGuiCol_MenuBarBg] = ImVec4(0.14f, 0.14f, 0.14f, 1.0f);
    c[ImGuiCol_ScrollbarBg] = ImVec4(0.02f, 0.02f, 0.02f, 0.53f);
    c[ImGuiCol_ScrollbarGrab] = ImVec4(0.31f, 0.31f, 0.31f, 1.0f);
    c[ImGuiCol_ScrollbarGrabHovered] = hovered;
    c[ImGuiCol_ScrollbarGrabActive] = ImVec4(0.51f, 0.51f, 0.51f, 1.0f);
    c[ImGuiCol_CheckMark] = c[ImGuiCol_SliderGrab] = c[ImGuiCol_TabActive] = c[ImGuiCol_DragDropTarget] = accent;
    c[ImGuiCol_SliderGrabActive] = ImVec4(0.08f, 0.50f, 0.72f, 1.0f);
    c[ImGuiCol_Separator] = c[ImGuiCol_SeparatorHovered] = c[ImGuiCol_SeparatorActive] = frame;
    c[ImGuiCol_ResizeGrip] = c[ImGuiCol_ResizeGripHovered] = c[ImGuiCol_ResizeGripActive] = frame;
    c[ImGuiCol_Tab] = c[ImGuiCol_TabUnfocused] = frame;
    c[ImGuiCol_TabHovered] = hovered;
    c[ImGuiCol_TabUnfocusedActive] = frame;
    c[ImGuiCol_TextSelectedBg] = ImVec4(0.26f, 0.59f, 0.98f, 0.35f);
}

// ---- UIManager ----

UIManager* GetDebugUIManager() { return g_uiManager; }
void SetDebugUIManager(UIManager* manager) { g_uiManager = manager; }

UIManager::UIManager() = default;

UIManager::~UIManager() { Shutdown(); }

void InstallDebugUIManager() {
    SetUIManagerFactory([] { return std::make_unique<UIManager>(); });
}

bool UIManager::Init() {
    Init(GetFileSystem().GetFullPath(Path(PathLocation::APPDATA, "imgui.ini")));
    return true;
}

void UIManager::Init(const std::string& settingsPath) {
    settingsPath_ = settingsPath;
    if (!fonts_) fonts_ = std::make_unique<ImFontAtlas>();
    BuildFontTexture();
    CreateContext();
    SetDebugUIManager(this);
}

void UIManager::PrepareDefaultContext() {
    if (UIContext* context = GetDefaultContext()) context->ApplyStyle();
}

void UIManager::Shutdown() {
    if (GetDebugUIManager() == this) SetDebugUIManager(nullptr);
    while (!contexts_.empty()) contexts_.erase(contexts_.begin());
    ReleaseFontTexture();
    fonts_.reset();
}

void UIManager::ReloadGraphicsResources() {
    for (auto& context : contexts_) context->GetUIModel().Clear();
    ReleaseFontTexture();
    BuildFontTexture();
}

void UIManager::ReleaseFontTexture() {
    if (!fontTexture_) return;
    IRenderSystem* renderSystem = GetRenderSystem();
    if (IImageResourceManager* images = renderSystem ? renderSystem->GetImageResourceManager() : nullptr)
        images->ReleaseImageResource(fontTexture_);
    fontTexture_ = nullptr;
    if (fonts_) fonts_->SetTexID(nullptr);
}

void UIManager::BuildFontTexture() {
    unsigned char* alpha = nullptr;
    int width = 0, height = 0;
    fonts_->GetTexDataAsAlpha8(&alpha, &width, &height);
    std::vector<uint8_t> rgba(size_t(width) * size_t(height) * 4);
    for (size_t i = 0; i < size_t(width) * size_t(height); ++i) std::memset(&rgba[i * 4], alpha[i], 4);
    ReleaseFontTexture();
    IRenderSystem* renderSystem = GetRenderSystem();
    if (IImageResourceManager* images = renderSystem ? renderSystem->GetImageResourceManager() : nullptr)
        fontTexture_ = images->CreateStaticImage("ImGui_Font", rgba.data(), width, height, 3, 0);
    fonts_->SetTexID(fontTexture_ ? fontTexture_->GetRenderImage() : nullptr);
}

UIContext* UIManager::CreateContext() {
    if (!fonts_) fonts_ = std::make_unique<ImFontAtlas>();
    contexts_.push_back(std::make_unique<UIContext>(settingsPath_, fonts_.get()));
    return contexts_.back().get();
}

void UIManager::DestroyContext(UIContext* context) {
    if (!context) return;
    if (!contexts_.empty() && contexts_.front().get() == context) {
        LogMessage(LOG_WARN, kLogChannel, "UIManager::DestroyContext: default context cannot be destroyed");
        return;
    }
    for (auto it = contexts_.begin(); it != contexts_.end(); ++it) {
        if (it->get() == context) {
            contexts_.erase(it);
            return;
        }
    }
    LogMessage(LOG_WARN, kLogChannel, "UIManager::DestroyContext: unknown context");
}

void UIManager::UpdateAll() {
    for (auto& context : contexts_) context->Update();
}

// ---- MainDebugMenuUI ----

MainDebugMenuUI::MainDebugMenuUI(bool keyBindingsEnabled, int32_t toggleKey)
    : keyBindingsEnabled_(keyBindingsEnabled), toggleKey_(keyBindingsEnabled ? toggleKey : 0) {
    if (toggleKey_ != 0) RegisterDebugKeyBinding(toggleKey_, [this] { visible = !visible; });
}

MainDebugMenuUI::~MainDebugMenuUI() {
    if (toggleKey_ != 0) UnregisterDebugKeyBinding(toggleKey_);
}

void MainDebugMenuUI::RegisterUI(const std::string& name, int32_t key, UIBase* ui) {
    if (!keyBindingsEnabled_) key = 0;
    std::string label = name;
    if (key != 0) {
        label = FormatString("%s [%s]", name.c_str(), GetKeyName(key));
        RegisterDebugKeyBinding(key, [ui] { ui->visible = !ui->visible; });
    }
    entries_.push_back(Entry{label, key, ui});
}

void MainDebugMenuUI::UnregisterUI(UIBase* ui) {
    auto it = std::find_if(entries_.begin(), entries_.end(), [ui](const Entry& e) { return e.ui == ui; });
    if (it == entries_.end()) return;
    if (it->key != 0) UnregisterDebugKeyBinding(it->key);
    entries_.erase(it);
}

}  // namespace lorimo
