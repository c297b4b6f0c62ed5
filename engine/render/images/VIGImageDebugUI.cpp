// The debug page of a VIG image: its size, length, image memory, and per level one small button per
// frame coloured by whether the frame's images are resident, loading or missing.

#include <imgui.h>

#include <algorithm>
#include <set>

#include "engine/render/images/VIGImage.h"
#include "engine/runtime/DebugUI.h"

namespace lorimo::render {
namespace {

constexpr float kPageWidth = 400;

// 2: absent or resident, 1: loading, 0: neither.
int32_t ImageState(const VIGLevel& level, uint16_t index) {
    if (index == image::kVIGNoDelta) return 2;
    if (index >= level.images.size() || !level.images[index].image) return 0;
    Image* image = level.images[index].image;
    if (image->IsTextureValid()) return 2;
    return image->IsLoading() ? 1 : 0;
}

// Row: delta state, column: reference state.
constexpr float kFrameColors[3][3][3] = {
    {{0.2f, 0.2f, 0.2f}, {0.4f, 0, 0}, {0.8f, 0, 0}},
    {{0, 0, 0.4f}, {0.8f, 0.8f, 0}, {0.8f, 0.4f, 0}},
    {{0, 0, 0.8f}, {0.4f, 0, 0.8f}, {0, 0.8f, 0}},
};

int64_t PixelBytes(const VIGLevelImage& image) {
    return int64_t(image.header.width) * image.header.height * image.header.BytesPerPixel();
}

}  // namespace

class VIGImageDebugUI final : public UIBase {
public:
    VIGImageDebugUI(UIContext* context, VIGImageImpl& owner) : UIBase(context), owner_(owner) { visible = true; }

    void Draw() override;

    int32_t drawnLevel = 0;
    int32_t pickedLevel = 0;

private:
    VIGImageImpl& owner_;
};

void VIGImageDebugUI::Draw() {
    float width = 0, height = 0;
    GetContext()->GetDisplaySize(width, height);
    ImGui::SetNextWindowPos(ImVec2(0, 0));
    ImGui::SetNextWindowSize(ImVec2(width, height));
    const ImGuiWindowFlags flags = ImGuiWindowFlags_NoTitleBar | ImGuiWindowFlags_NoResize | ImGuiWindowFlags_NoMove |
                                   ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoScrollbar;
    ImGui::Begin(("VIG " + owner_.GetName()).c_str(), nullptr, flags);
    const int32_t levelCount = owner_.GetLevelCount();
    ImGui::Text("Size: %i x %i, mip levels: %i", owner_.width_, owner_.height_, levelCount);

    const VIGLevel* first = levelCount > 0 ? &owner_.levels_[0] : nullptr;
    const int32_t frameCount = first ? int32_t(first->frames.size()) : 0;
    const double length = owner_.GetLength();
    ImGui::Text("Length: %.2f s, %i frames (%.1f fps)", length, frameCount, length > 0 ? frameCount / length : 0.0);

    std::set<uint16_t> references, deltas;
    if (first)
        for (const image::AnimFrameInfo& frame : first->frames) {
            references.insert(frame.referenceImage);
            if (frame.deltaImage != image::kVIGNoDelta) deltas.insert(frame.deltaImage);
        }
    int64_t referenceBytes = 0, deltaBytes = 0, totalBytes = 0;
    const size_t total = first ? first->images.size() : 0;
    for (size_t i = 0; i < total; ++i) {
        const int64_t bytes = PixelBytes(first->images[i]);
        totalBytes += bytes;
        if (references.count(uint16_t(i))) referenceBytes += bytes;
        if (deltas.count(uint16_t(i))) deltaBytes += bytes;
    }
    const double mb = 1048576.0;
    ImGui::Text("Images (ref/delta/total): %zu/%zu/%zu (%.2f/%.2f/%.2f MB)", references.size(), deltas.size(), total,
                referenceBytes / mb, deltaBytes / mb, totalBytes / mb);
    ImGui::Text("Buffering latency: <unknown>");

    const float padding = ImGui::GetStyle().FramePadding.x;
    for (int32_t level = 0; level < levelCount; ++level) {
        const VIGLevel& l = owner_.levels_[size_t(level)];
        const float alpha = level == drawnLevel ? 1.0f : 0.4f;
        const ImVec4 labelColor = level == pickedLevel ? ImVec4(0, 1, 0, alpha) : ImVec4(1, 1, 1, alpha);
        ImGui::TextColored(labelColor, "%i", level);
        const size_t frames = l.frames.size();
        if (frames == 0) continue;
        const float step = std::min(8.0f, (kPageWidth - 2 * padding - 8) / float(frames));
        const float button = step * 0.9f;
        ImGui::PushID(level);
        for (size_t k = 0; k < frames; ++k) {
            ImGui::SameLine(0, k == 0 ? -1.0f : step * 0.1f);
            ImVec4 color(1, 1, 1, 1);
            if (int32_t(k) != l.currentFrame) {
                const float* rgb = kFrameColors[ImageState(l, l.frames[k].deltaImage)][ImageState(l, l.frames[k].referenceImage)];
                color = ImVec4(rgb[0], rgb[1], rgb[2], 1);
            }
            ImGui::PushID(int(k));
            ImGui::ColorButton("##frame", color, ImGuiColorEditFlags_NoTooltip | ImGuiColorEditFlags_NoDragDrop,
                               ImVec2(button, button));
            ImGui::PopID();
        }
        ImGui::PopID();
    }
    ImGui::End();
}

void VIGImageImpl::DebugUIDeleter::operator()(VIGImageDebugUI* ui) const { delete ui; }

VIGImageImpl::~VIGImageImpl() {
    Suspend();
    ShowDebugUI(false);
    levelFilesCallbacks_.Clear();
}

void VIGImageImpl::ShowDebugUI(bool show) {
    UIManager* manager = GetDebugUIManager();
    if (!show) {
        debugUI_.reset();
        if (debugContext_ && manager) manager->DestroyContext(debugContext_);
        debugContext_ = nullptr;
        return;
    }
    if (debugContext_ || !manager) return;
    debugContext_ = manager->CreateContext();
    float lineHeight = 0;
    {
        // Before the context's first frame no font is current: take the atlas's default font.
        ScopedUIContext scope(*debugContext_);
        const ImGuiIO& io = ImGui::GetIO();
        const ImFont* font = io.FontDefault ? io.FontDefault : (io.Fonts && io.Fonts->Fonts.Size > 0 ? io.Fonts->Fonts[0] : nullptr);
        lineHeight = (font ? font->FontSize : 13.0f) + ImGui::GetStyle().ItemSpacing.y;
    }
    debugContext_->SetDisplaySize(kPageWidth, lineHeight * float(levels_.size()) + 107);
    debugUI_.reset(new VIGImageDebugUI(debugContext_, *this));
}

void VIGImageImpl::UpdateDebugUI(int32_t drawnLevel, int32_t pickedLevel) {
    if (!debugContext_ || !debugUI_) return;
    debugUI_->drawnLevel = drawnLevel;
    debugUI_->pickedLevel = pickedLevel;
    debugContext_->Update();
}

UIModel* VIGImageImpl::GetDebugUIModel() { return debugContext_ ? &debugContext_->GetUIModel() : nullptr; }

}  // namespace lorimo::render
