// The engine application's per-frame work: the compositing context's size, the fixed-rate output
// clock, compositing and handing frames out, and showing the last frame on the screen.

#include <algorithm>
#include <string>

#include "engine/application/LorimoNimboApplicationImpl.h"
#include "engine/application/TelemoLogger.h"
#include "engine/application/VirtualCamera.h"
#include "engine/render/RenderContext.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/images/RenderImage.h"
#include "engine/runtime/DebugUI.h"
#include "engine/runtime/Window.h"
#include "foundation/Clock.h"
#include "foundation/Log.h"

namespace lorimo::nimbo::internal {
namespace {

constexpr uint64_t kFpsReportMask = 511;  // a report every 512 samples
constexpr float kFpsTextSize = 32;

// A render context's colour texture as an image to draw.
class ContextImage final : public render::IRenderImage {
public:
    explicit ContextImage(render::IRenderContext& context) : context_(context) {}
    render::GPUTexture* GetTexture() override { return context_.GetFramebufferTexture(); }
    TSize<int> GetSize() override { return context_.GetSize(); }

private:
    render::IRenderContext& context_;
};

std::string SizeText(int32_t width, int32_t height) { return FormatString("Size(%d, %d)", width, height); }

}  // namespace

IntRect FitIntoViewport(const IntRect& viewport, int32_t w, int32_t h) {
    const int64_t W = viewport.width, H = viewport.height;
    int64_t width, height;
    if (w <= 0 || h <= 0) {
        width = W;
        height = H;
    } else if (H * w < W * h) {
        width = H * w / h;
        height = H;
    } else {
        width = W;
        height = W * h / w;
    }
    IntRect fitted;
    fitted.x = int32_t((W - width) / 2 + viewport.x);
    fitted.y = int32_t((H - height) / 2 + viewport.y);
    fitted.width = int32_t(std::max<int64_t>(1, width));
    fitted.height = int32_t(std::max<int64_t>(1, height));
    return fitted;
}

bool LorimoNimboApplicationImpl::IsRecording() const { return recording_ && recording_->IsEnabled(); }

int64_t LorimoNimboApplicationImpl::GetFrameClock() const {
    const int64_t now = Now();
    return now - now % frameInterval_;
}

void LorimoNimboApplicationImpl::CreateCompositingContext(int32_t width, int32_t height) {
    DestroyCompositingContext();
    RenderContextSettings settings;
    const bool depthStencil = window_ && window_->NeedsDepthStencil();
    settings.flags[0] = depthStencil;
    settings.flags[1] = depthStencil;
    settings.flags[2] = false;
    settings.name = "LV app compositing";
    compositing_ = render::GetRenderSystem().CreateRenderContext(TSize<int>(width, height), settings);
}

void LorimoNimboApplicationImpl::DestroyCompositingContext() {
    if (!compositing_) return;
    render::GetRenderSystem().DestroyRenderContext(compositing_);
    compositing_ = nullptr;
}

void LorimoNimboApplicationImpl::Update(double time) {
    const double previous = lastUpdateTime_ < 0 ? time : lastUpdateTime_;
    lastUpdateTime_ = time;

    const TSize<int> current = compositing_ ? compositing_->GetSize() : TSize<int>(0, 0);
    TSize<int> wanted(kOutputWidth, kOutputHeight);
    const char* reason = "Changing resolution to %s (default)";
    if (IsRecording()) {
        wanted = TSize<int>(recording_->GetWidth(), recording_->GetHeight());
        reason = "Changing resolution to %s due to video output stream";
    } else if (virtualCamera_ && virtualCamera_->IsEnabled()) {
        if (auto preferred = virtualCamera_->GetPreferredSize()) wanted = TSize<int>(preferred->width, preferred->height);
        reason = "Changing resolution to %s due to virtual camera";
    }
    if (wanted != current && wanted.width > 0 && wanted.height > 0) {
        LogFormat(LOG_INFO, reason, SizeText(wanted.width, wanted.height));
        CreateCompositingContext(wanted.width, wanted.height);
    }

    if (compositing_) {
        const TSize<int> size = compositing_->GetSize();
        camera_.SetOutputSize(size.width, size.height);
    }

    if (platformWindow_) {
        const int32_t cursor = window_ && window_->IsReady() ? window_->GetCursor() : platform::kCursorArrow;
        if (platformWindow_->GetCursor() != cursor) platformWindow_->SetCursor(cursor);
    }

    const float elapsed = float(time - previous);
    counters_.Add(kUsageSessionTime, elapsed);
    if (window_ && window_->IsReady()) window_->AccumulateUsage(counters_, elapsed);
    RemoveOldSessionDirectories();
}

void LorimoNimboApplicationImpl::AddFpsSample(double rate) {
    fpsSamples_[fpsSampleCount_ % kFpsRingSize] = rate;
    ++fpsSampleCount_;
    fpsStats_.Add(rate);
    if (logger_ && (fpsSampleCount_ & kFpsReportMask) == 0) logger_->LogRenderingFps(TakeRenderingFpsStats());
}

RenderingFpsStats LorimoNimboApplicationImpl::TakeRenderingFpsStats() {
    const StatsSummary summary = fpsStats_.GetSummary();
    fpsStats_.Reset();
    return RenderingFpsStats{summary.mean, summary.standardDeviation, summary.minimum, summary.maximum, summary.count};
}

double LorimoNimboApplicationImpl::GetAverageFPS() const {
    const uint64_t n = std::min<uint64_t>(fpsSampleCount_, kFpsRingSize);
    if (n == 0) return 0;
    double sum = 0;
    for (uint64_t i = 0; i < n; ++i) sum += fpsSamples_[i];
    return sum / double(n);
}

bool LorimoNimboApplicationImpl::GetFPSIndicator(std::string& text, float rgba[4]) const {
    if (fpsSampleCount_ == 0) return false;
    const double fps = GetAverageFPS();
    text = FormatString("%d", int32_t(fps));
    const double rate = config_.videoFrameRate;
    const float green[4] = {0, 1, 0, 1}, yellow[4] = {1, 1, 0, 1}, red[4] = {1, 0, 0, 1};
    const float* colour = fps > 0.95 * rate ? green : fps > 0.8 * rate ? yellow : red;
    std::copy(colour, colour + 4, rgba);
    return true;
}

CompositeResult LorimoNimboApplicationImpl::CompositeFrame(render::IRenderContext& context, const IntRect& rect,
                                                          int64_t dueTime) {
    const double frameTime = followViewClock ? lastUpdateTime_ : double(dueTime) / double(GetMachTimebase());
    camera_.CheckCameraConnected();
    if (window_ && window_->IsReady()) {
        window_->Update(frameTime);
        return window_->Composite(context, rect);
    }
    CompositeResult result;
    result.contentRect = rect;
    // Without a window the output is the presenter layer alone, which the virtual background
    // controller draws once it exists.
    context.Clear();
    return result;
}

void LorimoNimboApplicationImpl::OnFrame() {
    if (!compositing_) return;
    const TSize<int> size = compositing_->GetSize();
    const IntRect whole{0, 0, size.width, size.height};
    if (followViewClock) {
        const CompositeResult result = CompositeFrame(*compositing_, whole, 0);
        lastContentRect_ = result.contentRect;
        frameComplete_ = result.IsComplete();
        compositing_->Submit();
        return;
    }

    const int64_t now = GetFrameClock();
    if (frameDue_ < 0) frameDue_ = now - frameInterval_;
    int64_t due = (now - frameDue_) / frameInterval_;
    if (due >= 1) AddFpsSample(double(GetMachTimebase()) / double(now - frameDue_));

    const int64_t limit = IsRecording() ? 3 : 1;
    if (due > limit) {
        frameDue_ += (due - limit) * frameInterval_;
        due = limit;
    }
    for (int64_t i = 0; i < due; ++i) {
        const CompositeResult result = CompositeFrame(*compositing_, whole, frameDue_);
        lastContentRect_ = result.contentRect;
        frameComplete_ = result.IsComplete();
        compositing_->Submit();
        if (virtualCamera_) virtualCamera_->WriteFrame(*compositing_, result.contentRect, frameDue_);
        if (recording_) recording_->AddFrame(*compositing_, result.contentRect, frameDue_);
        frameDue_ += frameInterval_;
    }
}

void LorimoNimboApplicationImpl::Render(render::IRenderContext* screen, bool needsRedraw) {
    if (!screen) return;
    const float scale = screen->GetScale() > 0 ? screen->GetScale() : 1.0f;
    if (compositing_) {
        screen->Clear();
        const TSize<int> size = compositing_->GetSize();
        const IntRect& content = lastContentRect_;
        const IntRect fitted = FitIntoViewport(viewport_, content.width, content.height);
        if (size.width > 0 && size.height > 0 && content.width > 0 && content.height > 0) {
            const Box2f source(float(content.x) / float(size.width), float(content.y) / float(size.height),
                               float(content.x + content.width) / float(size.width),
                               float(content.y + content.height) / float(size.height));
            ContextImage image(*compositing_);
            const float x = float(fitted.x) / scale, y = float(fitted.y) / scale;
            const float w = float(fitted.width) / scale, h = float(fitted.height) / scale;
            if (fitted.width < content.width)
                screen->DrawImageDownscaled(image, source, 0, x, y, w, h);
            else
                screen->DrawImage(image, Cxform(), source, 0, x, y, w, h);
        }
        std::string text;
        float rgba[4];
        if (fpsIndicatorEnabled && GetFPSIndicator(text, rgba)) {
            if (UIManager* ui = GetDebugUIManager())
                if (UIContext* debug = ui->GetDefaultContext())
                    debug->AddDebugText(float(viewport_.x) / scale, float(viewport_.y) / scale,
                                        Color(rgba[0], rgba[1], rgba[2], rgba[3]), text, kFpsTextSize);
        }
        return;
    }
    // Without a compositing context the frame goes straight to the screen.
    int64_t due = 0;
    if (!followViewClock) {
        const int64_t now = GetFrameClock();
        if (frameDue_ < now) {
            frameDue_ = now;
        } else if (!needsRedraw) {
            return;
        }
        due = frameDue_;
    }
    frameComplete_ = CompositeFrame(*screen, viewport_, due).IsComplete();
}

}  // namespace lorimo::nimbo::internal
