#include "engine/render/RenderCapture.h"

#include "engine/render/RenderSystem.h"
#include "engine/render/SupersampledRenderTarget.h"
#include "foundation/Log.h"

namespace lorimo::render {

RenderCapture::RenderCapture(RenderSystem& system) : system_(system) {}

RenderCapture::~RenderCapture() = default;

void RenderCapture::RunTask(int32_t id, CaptureTask task) {
    if (state_ != 0) {
        LogMessage(LOG_ERROR, kLogChannel, "RenderCapture::RunTask: a capture is already in progress");
        return;
    }
    id_ = id;
    task_ = std::move(task);
    if (!target_ || target_->GetWidth() < task_.width || target_->GetHeight() < task_.height ||
        (task_.forceSupersampling && target_->GetSupersampleFactor() != 2)) {
        auto target = std::make_unique<SupersampledRenderTarget>(system_, task_.width, task_.height,
                                                                 task_.forceSupersampling);
        target_ = std::move(target);  // the old target's contexts go with it
        drawingContext_ = target_->GetDrawingContext();
        if (drawingContext_) drawingContext_->SetScale(float(target_->GetSupersampleFactor()));
    }
    state_ = 1;
}

void RenderCapture::Update() {
    if (state_ == 1) {
        const int32_t result = task_.draw ? task_.draw(drawingContext_, float(target_->GetSupersampleFactor()))
                                          : int32_t(kCaptureAbort);
        target_->Resolve();
        if (result == kCaptureAbort) {
            Finish(false);
            return;
        }
        if (result != kCaptureDone) return;
        state_ = 2;
        readBackFrame_ = system_.GetFrameNumber();
    }
    if (state_ == 2) {
        RenderBackend* backend = system_.GetRenderBackend();
        if (!task_.skipGpuWait && backend && backend->GetCompletedFrame() < readBackFrame_) return;
        IRenderContext* output = target_->GetOutputContext();
        if (output && task_.destination) output->ReadPixels(0, 0, task_.width, task_.height, task_.destination);
        Finish(true);
    }
}

void RenderCapture::Finish(bool success) {
    auto done = std::move(task_.done);
    const int32_t id = id_;
    state_ = 0;
    task_ = CaptureTask{};
    if (done) done(id, success);
}

void RenderCapture::Reset() {
    state_ = 0;
    task_ = CaptureTask{};
}

RenderCaptureQueue::~RenderCaptureQueue() {
    pending_.clear();
    byId_.clear();
    worker_.reset();
}

int32_t RenderCaptureQueue::Add(CaptureTask task) {
    const int32_t id = nextId_++;
    pending_.emplace_back(id, std::move(task));
    byId_[id] = std::prev(pending_.end());
    return id;
}

void RenderCaptureQueue::Cancel(int32_t id) {
    if (id == lastHandedId_ && worker_) {
        worker_->Reset();
        return;
    }
    auto found = byId_.find(id);
    if (found == byId_.end()) return;
    pending_.erase(found->second);
    byId_.erase(found);
}

void RenderCaptureQueue::Process() {
    if (!pending_.empty()) {
        if (!worker_) worker_ = std::make_unique<RenderCapture>(system_);
        if (worker_->GetState() == 0) {
            auto& [id, task] = pending_.front();
            lastHandedId_ = id;
            byId_.erase(id);
            CaptureTask copy = std::move(task);
            pending_.pop_front();
            worker_->RunTask(lastHandedId_, std::move(copy));
        }
    }
    if (worker_) worker_->Update();
}

}  // namespace lorimo::render
