#include "engine/render/models/ImageEffectBaker.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "engine/image/ImageOps.h"
#include "engine/image/TileGrid.h"
#include "engine/render/RenderCapture.h"
#include "engine/render/RenderContext.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/images/ImageResource.h"
#include "engine/runtime/JobSystem.h"
#include "engine/runtime/image/ImageEncoderJob.h"
#include "foundation/Log.h"

namespace lorimo::render {

ImageEffectBaker::ImageEffectBaker(RenderSystem& system)
    : system_(system), readback_(size_t(kTileSize) * kTileSize * 4, 0) {
    if (IJobSystem* jobs = GetJobSystem()) jobQueue_ = jobs->CreateJobQueue(1, "ImageEffectBaker jobs");
}

ImageEffectBaker::~ImageEffectBaker() {
    AbortCurrentTask();
    queue_.clear();
    if (jobQueue_)
        if (IJobSystem* jobs = GetJobSystem()) jobs->DestroyJobQueue(jobQueue_);
    encoderJob_.Reset();
}

int32_t ImageEffectBaker::AddTask(ImageResource* resource, const ImageEffect* effects, int32_t count,
                                  std::optional<int32_t> maxSize, ImageEffectBakeCallback callback) {
    if (count > kMaxImageEffectCount) {
        static bool logged = false;
        if (!std::exchange(logged, true))
            LogFormat(LOG_WARN,
                      "ImageEffectBaker::AddTask: attempted to bake more than %s (kMaxImageEffectCount) image effects",
                      kMaxImageEffectCount);
        count = kMaxImageEffectCount;
    }
    ImageEffectBakeTask task;
    task.id = nextTaskId_++;
    task.resource = resource;
    task.maxSize = maxSize.value_or(2147483647);
    if (effects && count > 0) task.effects.assign(effects, effects + count);
    task.callback = std::move(callback);
    const int32_t id = task.id;
    queue_.push_back(std::move(task));
    ExecuteNextTask();
    return id;
}

void ImageEffectBaker::CancelTask(int32_t id) {
    if (busy_ && current_.id == id) {
        AbortCurrentTask();
        ExecuteNextTask();
        return;
    }
    for (auto it = queue_.begin(); it != queue_.end(); ++it) {
        if (it->id != id) continue;
        if (std::next(it) != queue_.end()) *it = std::move(queue_.back());
        queue_.pop_back();
        return;
    }
}

void ImageEffectBaker::ExecuteNextTask() {
    // A task that ends inside its start (a resource that has already failed, a callback that adds
    // or cancels) only lets this loop go on, so a long queue never deepens the stack.
    if (executing_) return;
    executing_ = true;
    while (!busy_ && !queue_.empty()) {
        current_ = std::move(queue_.front());
        queue_.pop_front();
        busy_ = true;
        stage_ = Stage::Waiting;
        const int32_t id = current_.id;
        if (!current_.resource) {
            CompleteCurrentTask({});
            continue;
        }
        const ObjectId registration =
            current_.resource->WhenLoaded([this, id](bool success) { OnLoaded(id, success); });
        // A finished resource has called back already and answers no id.
        if (busy_ && current_.id == id && stage_ == Stage::Waiting) loadRegistration_ = registration;
    }
    executing_ = false;
}

void ImageEffectBaker::AbortCurrentTask() {
    if (!busy_) return;
    for (int32_t capture : captureIds_) system_.CancelCaptureTask(capture);
    captureIds_.clear();
    if (loadRegistration_.IsValid() && current_.resource) current_.resource->RemoveLoadCallback(loadRegistration_);
    loadRegistration_ = {};
    encoderJob_.Reset();
    output_.reset();
    pendingTiles_ = 0;
    current_ = ImageEffectBakeTask{};
    busy_ = false;
}

void ImageEffectBaker::CompleteCurrentTask(std::vector<uint8_t> bytes) {
    ImageEffectBakeCallback callback = std::move(current_.callback);
    AbortCurrentTask();
    if (callback) callback(std::move(bytes));
    ExecuteNextTask();
}

void ImageEffectBaker::OnLoaded(int32_t taskId, bool success) {
    if (!busy_ || current_.id != taskId || stage_ != Stage::Waiting) return;
    loadRegistration_ = {};
    if (!success) {
        CompleteCurrentTask({});
        return;
    }
    const TSize<int> size = current_.resource->GetSize();
    const int64_t w = size.width, h = size.height;
    if (w <= 0 || h <= 0) {
        // Nothing to capture: without this the task would wait for tiles that never come.
        CompleteCurrentTask({});
        return;
    }
    const int64_t m = std::max(w, h);
    const int64_t maxSize = current_.maxSize;
    int32_t width = int32_t(w), height = int32_t(h);
    if (maxSize < m) {
        width = int32_t(std::max<int64_t>(1, maxSize * w / m));
        height = int32_t(std::max<int64_t>(1, maxSize * h / m));
    }
    output_ = image::AllocateImage(width, height, image::PixelFormat::RGBA, image::ImageAllocPadding::None);
    if (!output_) {
        CompleteCurrentTask({});
        return;
    }
    const float sx = float(w) / float(width), sy = float(h) / float(height);

    image::TileGrid tiles;
    tiles.Init(width, height, kTileSize, 0);
    stage_ = Stage::Capturing;
    for (int32_t index = 0; index < tiles.GetTileCount(); ++index) {
        const image::TileRect tile = tiles.GetTileRect(index);
        CaptureTask capture;
        capture.width = tile.width;
        capture.height = tile.height;
        capture.destination = readback_.data();
        capture.skipGpuWait = true;
        ImageResource* resource = current_.resource;
        capture.draw = [this, resource, tile, sx, sy](IRenderContext* context, float factor) -> int32_t {
            if (!context || resource->HasFailed()) return kCaptureAbort;
            context->Clear();
            // A capture target kept from a larger capture is bigger than the tile, and only its
            // top-left tile-sized part is read back: the drawn part of the image is widened so
            // that the tile's pixels land there at the tile's scale.
            const TSize<int> pixels = context->GetSize();
            const float scale = factor > 0 ? factor : 1.0f;
            const float across = std::max(float(tile.width), float(pixels.width) / scale);
            const float down = std::max(float(tile.height), float(pixels.height) / scale);
            const Box2f source(float(tile.x) * sx, float(tile.y) * sy, float(tile.x) * sx + across * sx,
                               float(tile.y) * sy + down * sy);
            return context->DrawImageResource(*resource, current_.effects.data(), int32_t(current_.effects.size()),
                                              &source, true)
                       ? kCaptureDone
                       : kCaptureIncomplete;
        };
        capture.done = [this, taskId, tile](int32_t id, bool ok) {
            OnTileCaptured(taskId, id, ok, tile.x, tile.y, tile.width, tile.height);
        };
        const int32_t id = system_.AddCaptureTask(std::move(capture));
        if (id == 0) {
            // No capture service (render system not running): nothing would ever complete.
            CompleteCurrentTask({});
            return;
        }
        ++pendingTiles_;
        captureIds_.push_back(id);
    }
}

void ImageEffectBaker::OnTileCaptured(int32_t taskId, int32_t captureId, bool success, int32_t x, int32_t y,
                                      int32_t width, int32_t height) {
    if (!busy_ || current_.id != taskId || stage_ != Stage::Capturing) return;
    captureIds_.erase(std::remove(captureIds_.begin(), captureIds_.end(), captureId), captureIds_.end());
    if (!success) {
        // The readback buffer holds no picture of this tile: the bake has failed.
        CompleteCurrentTask({});
        return;
    }
    const size_t rowBytes = size_t(width) * 4;
    for (int32_t i = 0; i < height; ++i)
        std::memcpy(output_->Row(y + i) + size_t(x) * 4, readback_.data() + size_t(i) * rowBytes, rowBytes);
    if (--pendingTiles_ == 0) FinishImage();
}

void ImageEffectBaker::FinishImage() {
    image::UnpremultiplyAlpha(*output_);
    captureIds_.clear();
    loadRegistration_ = {};
    IJobSystem* jobs = GetJobSystem();
    if (!jobs || !jobQueue_) {
        CompleteCurrentTask({});
        return;
    }
    stage_ = Stage::Encoding;
    const int32_t taskId = current_.id;
    encoderJob_ = jobs->AddJob(jobQueue_, MakeJob(ImageEncoderJob{std::move(output_), ImageEncoderJob::kFormatPNG, 0},
                                                  [this, taskId](int32_t, ImageEncoderJobResult result) {
                                                      OnEncoded(taskId, std::move(result));
                                                  }));
}

void ImageEffectBaker::OnEncoded(int32_t taskId, ImageEncoderJobResult result) {
    if (!busy_ || current_.id != taskId || stage_ != Stage::Encoding) return;
    encoderJob_ = JobHandle{};
    CompleteCurrentTask(result.failed ? std::vector<uint8_t>{} : std::move(result.bytes));
}

}  // namespace lorimo::render
