#include "engine/render/images/GIFImage.h"

#include <imgui.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include "engine/render/RenderContext.h"
#include "engine/render/RenderServices.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/backend/RenderCommandList.h"
#include "engine/render/images/ImageResourceManager.h"
#include "engine/runtime/DebugUI.h"
#include "engine/runtime/JobSystem.h"
#include "foundation/Log.h"

namespace lorimo::render {
namespace {

constexpr int32_t kPaletteWidth = 256;
constexpr float kDebugWidth = 340, kDebugHeight = 126;

RenderSystem* GetSystem() {
    IRenderServices* services = GetRenderServices();
    return services ? services->GetRenderSystem() : nullptr;
}

// The fragment block of the "Paletted image" pipeline.
struct PalettedImageUniforms {
    float paletteRow;        // texture coordinate of the palette row's centre
    float transparentIndex;  // -1: none
    float pad[2];
};

}  // namespace

// ---- handle ----

GIFImage::GIFImage(GIFImageImpl* impl) : ImageResource(impl), impl_(impl) {}
void GIFImage::Load() { impl_->Load(); }
const std::string& GIFImage::GetName() const { return impl_->GetName(); }
const Path& GIFImage::GetPath() const { return impl_->GetPath(); }

GIFImage* ImageResourceManager::CreateGIFImage(const std::string& name, const Path& path) {
    return static_cast<GIFImage*>(Adopt(std::make_unique<GIFImageImpl>(name, path)));
}

// ---- frame loader ----

GIFImageLoader::~GIFImageLoader() {
    delete request_;  // the hooks unlink
    delete upload_;
    indices_.reset();
    job_.Reset();
}

void GIFImageLoader::LoadImage(Image& image) {
    if (failed_) return;
    image_ = &image;
    if (IsLoading()) return;
    if (ImageStreamer* streamer = GetStreamingImageLoader()) {
        request_ = streamer->AddRequest(image, *this);
        requestTime_ = GetFrameStartTimeMs();
    }
}

void GIFImageLoader::IssueLoadJob(JobQueue* queue) {
    if (!job_.IsEmpty()) return;
    IJobSystem* jobs = GetJobSystem();
    if (!jobs) return;
    auto job = MakeJob(GIFImageLoadJob{owner_->GetPath(), fileOffset_},
                       [this](int32_t, image::ImageDataPtr indices) { OnJobDone(std::move(indices)); });
    job_ = jobs->AddJob(queue, std::move(job));
}

void GIFImageLoader::CancelLoad() {
    job_.Reset();
    request_ = nullptr;
}

void GIFImageLoader::OnJobDone(image::ImageDataPtr indices) {
    if (ImageStreamer* streamer = GetStreamingImageLoader())
        streamer->CompleteRequest(request_);
    else
        delete request_;
    request_ = nullptr;
    if (!image_) return;
    if (!indices) {
        failed_ = true;  // never requested again; playback waits at this frame
        return;
    }
    indices_ = std::move(indices);
    image_->CreateTexture(indices_->width, indices_->height, indices_->allocWidth, indices_->allocHeight,
                          kTextureFormatR8);
    if (ImageStreamer* streamer = GetStreamingImageLoader())
        upload_ = streamer->AddUpload(*image_, indices_->Pixels(), this);
}

void GIFImageLoader::OnUploadDone(Image&, bool success) {
    uploadTime_ = GetFrameStartTimeMs();
    upload_ = nullptr;
    indices_.reset();
    owner_->OnFrameUploaded(frameIndex_, success);
}

// ---- debug window ----

class GIFImageImpl::UI final : public UIBase {
public:
    UI(GIFImageImpl& owner, UIContext* context) : UIBase(context), owner_(owner) {}
    void Draw() override;

private:
    GIFImageImpl& owner_;
};

void GIFImageImpl::UI::Draw() {
    const GIFImageImpl& g = owner_;
    ImGui::SetNextWindowPos(ImVec2(0, 0));
    ImGui::SetNextWindowSize(ImVec2(kDebugWidth, kDebugHeight));
    ImGui::Begin(g.name_.c_str(), nullptr, ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoSavedSettings);
    ImGui::TextUnformatted(g.name_.c_str());
    const int32_t count = g.GetFrameCount();
    ImGui::Text("Size: %i x %i", g.canvasWidth_, g.canvasHeight_);
    ImGui::Text("Length: %.2f s, %i frames (%.1f fps)", double(g.totalDuration_), count,
                g.totalDuration_ > 0 ? double(count) / double(g.totalDuration_) : 0.0);
    double pixels = 0;
    for (const GIFFrame& f : g.frames_) pixels += double(f.width) * double(f.height);
    const double paletteBytes = double(kPaletteWidth) * 4.0 * double(std::max(1, g.paletteRows_));
    ImGui::Text("Images: %.3f MB, palettes: %.2f KB", pixels / 1048576.0, paletteBytes / 1024.0);
    double low = 0, high = 0, sum = 0;
    int32_t resident = 0;
    for (const GIFFrame& f : g.frames_) {
        if (!f.image || !f.image->IsTextureValid()) continue;
        const auto* loader = static_cast<const GIFImageLoader*>(f.image->GetLoader());
        const double latency = loader->GetUploadTime() - loader->GetRequestTime();
        low = resident == 0 ? latency : std::min(low, latency);
        high = resident == 0 ? latency : std::max(high, latency);
        sum += latency;
        ++resident;
    }
    ImGui::Text("Buffering latency: %.0f-%.0f ms, avg: %.0f ms", low, high, resident ? sum / resident : 0.0);
    if (count > 0) {
        const float width = std::min(8.0f, ImGui::GetContentRegionAvail().x / float(count));
        for (int32_t i = 0; i < count; ++i) {
            const GIFFrame& f = g.frames_[size_t(i)];
            ImVec4 color(0.2f, 0.2f, 0.2f, 1);
            if (i == g.playback_.GetCurrentFrame())
                color = ImVec4(1, 1, 1, 1);
            else if (f.image && f.image->IsTextureValid())
                color = ImVec4(0, 0.8f, 0, 1);
            else if (f.image && f.image->IsLoading())
                color = ImVec4(0.8f, 0.8f, 0, 1);
            ImGui::PushID(i);
            ImGui::ColorButton("##ColorButton", color, ImGuiColorEditFlags_NoTooltip, ImVec2(width * 0.9f, 8));
            ImGui::PopID();
            if (i + 1 < count) ImGui::SameLine(0, width * 0.1f);
        }
    }
    ImGui::End();
}

// ---- GIFImageImpl ----

GIFImageImpl::GIFImageImpl(std::string name, Path path)
    : ImageResourceImpl(ImageResourceKind::GIF), handle_(this), name_(std::move(name)), path_(std::move(path)) {}

GIFImageImpl::~GIFImageImpl() {
    debugWindow_.reset();
    if (debugContext_)
        if (UIManager* manager = GetDebugUIManager()) manager->DestroyContext(debugContext_);
    debugContext_ = nullptr;
    Unload();
}

void GIFImageImpl::Load() {
    if (GetState() == ImageResourceState::Failed) return;
    if (structureRead_) {
        // Frame 0's upload may have been dropped for lack of room: ask again.
        if (GetState() != ImageResourceState::Ready && !frames_.empty()) frames_[0].image->RequestTexture();
        return;
    }
    if (!infoJob_.IsEmpty()) {
        infoJob_.Prioritize();
        return;
    }
    IJobSystem* jobs = GetJobSystem();
    if (!jobs) return;
    RenderSystem* system = GetSystem();
    JobQueue* queue = system ? system->GetResourceLoadingQueue() : nullptr;
    if (!queue) queue = jobs->GetDefaultQueue(0);
    infoJob_ = jobs->AddJob(queue, MakeJob(GIFInfoLoadJob{path_}, [this](int32_t, GIFInfoLoadJobResult result) {
                                OnInfoLoaded(std::move(result));
                            }));
}

void GIFImageImpl::Unload() {
    reloadOnResume_ = structureRead_ || !infoJob_.IsEmpty();
    infoJob_.Reset();
    RenderImageCache* cache = GetRenderImageCache();
    for (GIFFrame& frame : frames_)
        if (cache && frame.image) cache->DestroyImage(frame.image);
    frames_.clear();
    if (cache) {
        cache->DestroyImage(backupImage_);
        cache->DestroyImage(paletteImage_);
    }
    backupImage_ = paletteImage_ = nullptr;
    if (canvas_)
        if (RenderSystem* system = GetSystem()) system->DestroyRenderContext(canvas_);
    canvas_ = nullptr;
    paletteRows_ = 0;
    playback_.Reset(nullptr, 0);
    const bool wasRead = structureRead_;
    structureRead_ = false;
    if (wasRead && GetState() == ImageResourceState::Ready) SetState(ImageResourceState::Loading);
}

void GIFImageImpl::Fail() {
    Unload();
    SetState(ImageResourceState::Failed);
}

void GIFImageImpl::OnInfoLoaded(GIFInfoLoadJobResult result) {
    RenderImageCache* cache = GetRenderImageCache();
    RenderSystem* system = GetSystem();
    if (result.failed || result.frames.empty() || !cache || !system) {
        Fail();
        return;
    }
    canvasWidth_ = result.canvasWidth;
    canvasHeight_ = result.canvasHeight;
    totalDuration_ = 0;
    std::fill(background_, background_ + 4, 0.0f);
    const std::vector<uint8_t>& global = result.globalPalette;
    const bool hasGlobal = !global.empty();
    // An index past the global palette has no colour: the background stays transparent.
    const size_t at = size_t(std::max(0, result.backgroundIndex)) * 3;
    if (hasGlobal && at + 2 < global.size()) {
        for (size_t c = 0; c < 3; ++c) background_[c] = float(global[at + c]) / 255.0f;
        background_[3] = 1;
    }
    paletteRows_ = hasGlobal ? 1 : 0;

    const size_t count = result.frames.size();
    frames_.assign(count, GIFFrame{});
    bool needsBackup = false;
    for (size_t i = 0; i < count; ++i) {
        const GIFFrameInfo& info = result.frames[i];
        GIFFrame& frame = frames_[i];
        const std::string imageName = name_ + "-" + std::to_string(i);
        frame.image = cache->CreateImage(imageName, true,
                                         std::make_unique<GIFImageLoader>(this, int32_t(i), info.fileOffset), false);
        if (!frame.image) {
            LogFormat(LOG_ERROR, "GIFImageImpl::OnInfoLoaded: the image name %s is taken", imageName);
            Fail();
            return;
        }
        frame.left = info.left;
        frame.top = info.top;
        frame.width = info.width;
        frame.height = info.height;
        frame.paletteRow = info.localPalette.empty() ? 0 : paletteRows_++;
        frame.transparentIndex = info.transparentIndex;
        frame.start = totalDuration_;
        frame.duration = GIFFrameDuration(info.delay);
        frame.disposal = info.disposal;
        totalDuration_ += frame.duration;
        needsBackup = needsBackup || frame.disposal == GIFDisposal::RestorePrevious;
    }
    if (count == 1) frames_[0].duration = totalDuration_ = std::numeric_limits<float>::infinity();

    if (needsBackup) {
        backupImage_ = cache->CreateImage(name_ + "-backup", false, false);
        if (!backupImage_ || !backupImage_->CreateTexture(canvasWidth_, canvasHeight_, kTextureFormatRGBA8)) {
            LogFormat(LOG_ERROR, "GIFImageImpl::OnInfoLoaded: no backup image for %s", name_);
            Fail();
            return;
        }
    }

    const int32_t rows = std::max(1, paletteRows_);
    image::ImageDataPtr palette =
        image::AllocateImage(kPaletteWidth, rows, image::PixelFormat::RGBA, image::ImageAllocPadding::None);
    if (palette) {
        for (int32_t y = 0; y < rows; ++y) std::memset(palette->Row(y), 0, size_t(kPaletteWidth) * 4);
        const auto fillRow = [&](int32_t row, const std::vector<uint8_t>& rgb) {
            uint8_t* p = palette->Row(row);
            for (size_t k = 0; k + 2 < rgb.size() && k / 3 < size_t(kPaletteWidth); k += 3) {
                uint8_t* entry = p + k / 3 * 4;
                entry[0] = rgb[k], entry[1] = rgb[k + 1], entry[2] = rgb[k + 2], entry[3] = 255;
            }
        };
        if (hasGlobal) fillRow(0, global);
        for (size_t i = 0; i < count; ++i)
            if (!result.frames[i].localPalette.empty()) fillRow(frames_[i].paletteRow, result.frames[i].localPalette);
        // Named after the resource, like its frames: two images of one file each have their own.
        paletteImage_ = cache->CreateImageFromData(name_ + "-palette", *palette);
    }
    if (!paletteImage_) {
        LogFormat(LOG_ERROR, "GIFImageImpl::OnInfoLoaded: no palette image for %s", name_);
        Fail();
        return;
    }

    canvas_ = static_cast<RenderContext*>(
        system->CreateRenderContext("GIF " + name_, TSize<int>{canvasWidth_, canvasHeight_}, false));
    if (!canvas_) {
        LogFormat(LOG_ERROR, "GIFImageImpl::OnInfoLoaded: no canvas for %s", name_);
        Fail();
        return;
    }

    playback_.Reset(&frames_, totalDuration_);
    structureRead_ = true;
    frames_[0].image->RequestTexture();
    SetState(ImageResourceState::Loading);
}

void GIFImageImpl::OnFrameUploaded(int32_t index, bool success) {
    if (index != 0 || !success || !structureRead_ || GetState() == ImageResourceState::Ready) return;
    if (frames_.empty() || !frames_[0].image->IsTextureValid()) return;
    DrawFrame(0);
    SetState(ImageResourceState::Ready);
}

void GIFImageImpl::Update(double now) {
    if (GetState() != ImageResourceState::Ready) return;
    playback_.Update(now, *this);
    if (HasDebugUI()) debugContext_->Update();
}

void GIFImageImpl::ShowFrame(int32_t index) {
    if (GetState() == ImageResourceState::Ready) playback_.ShowFrame(index, *this);
}

GPUTexture* GIFImageImpl::GetCanvasTexture() { return canvas_ ? canvas_->GetFramebufferTexture() : nullptr; }

bool GIFImageImpl::IsBufferedUntil(float elapsed) { return playback_.IsBufferedUntil(elapsed, *this); }

bool GIFImageImpl::IsFrameResident(int32_t frame) { return frames_[size_t(frame)].image->IsTextureValid(); }

void GIFImageImpl::MarkFrameUsed(int32_t frame) { frames_[size_t(frame)].image->MarkUsed(); }

void GIFImageImpl::RequestFrame(int32_t frame, float secondsAhead) {
    frames_[size_t(frame)].image->RequestTexture(GetFrameNumber() + int32_t(secondsAhead * 60.0f));
}

void GIFImageImpl::ClampToCanvas(const GIFFrame& frame, int32_t rect[4]) const {
    const int64_t x0 = std::clamp<int64_t>(frame.left, 0, canvasWidth_);
    const int64_t y0 = std::clamp<int64_t>(frame.top, 0, canvasHeight_);
    const int64_t x1 = std::clamp<int64_t>(int64_t{frame.left} + frame.width, 0, canvasWidth_);
    const int64_t y1 = std::clamp<int64_t>(int64_t{frame.top} + frame.height, 0, canvasHeight_);
    rect[0] = int32_t(x0);
    rect[1] = int32_t(y0);
    rect[2] = int32_t(std::max<int64_t>(0, x1 - x0));
    rect[3] = int32_t(std::max<int64_t>(0, y1 - y0));
}

void GIFImageImpl::SaveToBackup(const GIFFrame& frame) {
    int32_t r[4];
    ClampToCanvas(frame, r);
    GPUTexture* backup = backupImage_ ? backupImage_->GetTexture() : nullptr;
    if (!backup || !canvas_->GetFramebuffer() || r[2] == 0 || r[3] == 0) return;
    // What was recorded so far must be on the canvas before its pixels are copied.
    canvas_->Submit();
    canvas_->GetFramebuffer()->CopyToTexture(*backup, r[0], r[1], r[2], r[3]);
}

void GIFImageImpl::RestoreFromBackup(const GIFFrame& frame) {
    int32_t r[4];
    ClampToCanvas(frame, r);
    GPUTexture* backup = backupImage_ ? backupImage_->GetTexture() : nullptr;
    RenderSystem* system = GetSystem();
    RenderCommandList* list = canvas_->GetCommands();
    if (!backup || !system || !list || r[2] == 0 || r[3] == 0) return;
    // The saved pixels replace the frame's, transparent ones included.
    PipelineSettings replace;
    replace.blendingEnabled = 0;
    QuadVertexUniforms vertex{};
    canvas_->RectTransform(float(r[0]), float(r[1]), float(r[2]), float(r[3]), vertex.transform);
    TextureTransform(Box2f(0, 0, float(r[2]) / float(canvasWidth_), float(r[3]) / float(canvasHeight_)), 0, vertex);
    const float identity[8] = {1, 1, 1, 1, 0, 0, 0, 0};
    list->SetTexture(backup);
    list->SetSampler(system->GetSampler(1, 0));
    system->SetPipelineByIndex(*list, kPipelineTexture2D, replace);
    system->SetUniforms(*list, &vertex, sizeof vertex, identity, sizeof identity);
    system->DrawMesh(*list, PrimitiveType::Triangles, kMeshTexturedUnitQuad, 6, 0, 0);
}

void GIFImageImpl::DrawFrame(int32_t index) {
    RenderSystem* system = GetSystem();
    if (!canvas_ || !system || !canvas_->GetCommands() || index < 0 || index >= GetFrameCount()) return;
    RenderCommandList& list = *canvas_->GetCommands();
    if (index == 0) {
        canvas_->Clear();
    } else {
        const GIFFrame& previous = frames_[size_t(index - 1)];
        if (previous.disposal == GIFDisposal::RestoreBackground) {
            int32_t r[4];
            ClampToCanvas(previous, r);
            const bool transparent = previous.transparentIndex >= 0;
            const Color color = transparent ? Color(0, 0, 0, 0)
                                            : Color(background_[0], background_[1], background_[2], background_[3]);
            if (r[2] > 0 && r[3] > 0) canvas_->FillRect(color, float(r[0]), float(r[1]), float(r[2]), float(r[3]));
        } else if (previous.disposal == GIFDisposal::RestorePrevious) {
            RestoreFromBackup(previous);
        }
    }
    const GIFFrame& frame = frames_[size_t(index)];
    if (frame.disposal == GIFDisposal::RestorePrevious) SaveToBackup(frame);

    GPUTexture* indices = frame.image->IsTextureValid() ? frame.image->GetTexture() : nullptr;
    GPUTexture* palette = paletteImage_->GetTexture();
    if (indices && palette && frame.width > 0 && frame.height > 0) {
        SamplerState* nearest = system->GetSampler(1, 0);
        list.SetViewport(frame.left, frame.top, frame.width, frame.height);
        list.SetTextureAt(indices, 0);
        list.SetTextureAt(palette, 1);
        list.SetSamplerAt(nearest, 0);
        list.SetSamplerAt(nearest, 1);
        system->SetPipelineByIndex(list, kPipelinePalettedImage, PipelineSettings{});
        const PalettedImageUniforms uniforms{(float(frame.paletteRow) + 0.5f) / float(std::max(1, paletteRows_)),
                                             float(frame.transparentIndex), {0, 0}};
        system->SetUniforms(list, nullptr, 0, &uniforms, sizeof uniforms);
        system->DrawMesh(list, PrimitiveType::Triangles, kMeshFullScreenQuad, 6, 0, 0);
        list.SetViewport(0, 0, canvasWidth_, canvasHeight_);
    }
    // The canvas is drawn from right after, in this frame.
    canvas_->Submit();
}

// ---- debug interface ----

void GIFImageImpl::SetDebugUIVisible(bool visible) {
    if (visible && !debugWindow_) {
        UIManager* manager = GetDebugUIManager();
        if (!manager) return;
        debugContext_ = manager->CreateContext();
        debugContext_->SetDisplaySize(kDebugWidth, kDebugHeight);
        debugWindow_ = std::make_unique<UI>(*this, debugContext_);
    }
    if (debugWindow_) debugWindow_->visible = visible;
}

bool GIFImageImpl::HasDebugUI() const { return debugWindow_ && debugWindow_->visible; }

UIModel* GIFImageImpl::GetDebugUITexture() { return HasDebugUI() ? &debugContext_->GetUIModel() : nullptr; }

}  // namespace lorimo::render
