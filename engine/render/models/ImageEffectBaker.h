#pragma once
// Bakes an image resource with up to kMaxImageEffectCount image effects into a PNG file held in
// memory. Tasks run one at a time, first in first out: the baker waits for the resource to load,
// renders the effected image in tiles of at most 1024 x 1024 pixels through the render system's
// captures into one readback buffer, assembles the tiles, converts them to straight alpha and
// encodes the PNG on its own job queue. The task's callback gets the PNG bytes, or an empty
// vector when the resource failed to load, a capture failed, the image has no pixels or the
// encoder failed. A cancelled task's callback is never called. Main thread only.

#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <vector>

#include "engine/image/ImageData.h"
#include "engine/render/images/ImageEffect.h"
#include "engine/runtime/Job.h"
#include "foundation/ObjectId.h"

namespace lorimo {
class JobQueue;
struct ImageEncoderJobResult;
}  // namespace lorimo

namespace lorimo::render {

class ImageResource;
class RenderSystem;

using ImageEffectBakeCallback = std::function<void(std::vector<uint8_t>)>;

struct ImageEffectBakeTask {
    int32_t id = 0;
    ImageResource* resource = nullptr;  // not owned
    int32_t maxSize = 2147483647;
    std::vector<ImageEffect> effects;
    ImageEffectBakeCallback callback;
};

class ImageEffectBaker {
public:
    static constexpr int32_t kTileSize = 1024;

    explicit ImageEffectBaker(RenderSystem& system);
    // Aborts the current task; queued tasks are dropped, no callback is called.
    ~ImageEffectBaker();
    ImageEffectBaker(const ImageEffectBaker&) = delete;
    ImageEffectBaker& operator=(const ImageEffectBaker&) = delete;

    // Queues a bake of the resource with its first (at most two) effects; the output is shrunk so
    // that its longer side is at most `maxSize`. Answers the task id (1, 2, ...).
    int32_t AddTask(ImageResource* resource, const ImageEffect* effects, int32_t count, std::optional<int32_t> maxSize,
                    ImageEffectBakeCallback callback);
    // The current task is aborted and the next one starts; a queued one is replaced by the
    // last-queued task. Unknown ids do nothing.
    void CancelTask(int32_t id);

    bool IsBusy() const { return busy_; }
    const ImageEffectBakeTask* GetCurrentTask() const { return busy_ ? &current_ : nullptr; }
    const std::deque<ImageEffectBakeTask>& GetQueue() const { return queue_; }
    const std::vector<int32_t>& GetCaptureIds() const { return captureIds_; }
    bool IsEncoding() const { return !encoderJob_.IsEmpty(); }

private:
    enum class Stage { Waiting, Capturing, Encoding };

    void ExecuteNextTask();
    void AbortCurrentTask();
    void OnLoaded(int32_t taskId, bool success);
    void OnTileCaptured(int32_t taskId, int32_t captureId, bool success, int32_t x, int32_t y, int32_t width,
                        int32_t height);
    void FinishImage();
    void OnEncoded(int32_t taskId, ImageEncoderJobResult result);
    // Ends the current task (its captures and registrations dropped), then hands `bytes` to its
    // callback and starts the next task.
    void CompleteCurrentTask(std::vector<uint8_t> bytes);

    RenderSystem& system_;
    std::vector<uint8_t> readback_;
    int32_t nextTaskId_ = 1;
    std::deque<ImageEffectBakeTask> queue_;
    JobQueue* jobQueue_ = nullptr;
    ImageEffectBakeTask current_;
    bool busy_ = false;
    Stage stage_ = Stage::Waiting;
    ObjectId loadRegistration_;
    image::ImageDataPtr output_;
    int32_t pendingTiles_ = 0;
    std::vector<int32_t> captureIds_;
    JobHandle encoderJob_;
    bool executing_ = false;
};

}  // namespace lorimo::render
