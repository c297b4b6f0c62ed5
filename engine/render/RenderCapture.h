#pragma once
// Captures: something drawn offscreen at a requested size whose pixels are copied into a caller's
// buffer (thumbnails, baked image effects). Tasks queue in the render system; one worker runs one
// task at a time over several frames: it draws through the task's callback into a supersampled
// target, waits until the GPU has completed that frame (polling once a frame, never blocking),
// reads the pixels back and reports. Main thread only.

#include <cstdint>
#include <functional>
#include <list>
#include <memory>
#include <unordered_map>

namespace lorimo::render {

class IRenderContext;
class RenderSystem;
class SupersampledRenderTarget;

enum CaptureFuncReturn : int32_t {
    kCaptureDone = 0,        // read the pixels back
    kCaptureIncomplete = 1,  // call again next frame (any value but 0 and 2 means this)
    kCaptureAbort = 2,       // finish as failed
};

struct CaptureTask {
    int32_t width = 0;
    int32_t height = 0;
    // width x height x 4 bytes, R, G, B, A, rows top first; may be null (nothing is written).
    uint8_t* destination = nullptr;
    // Draws the content; the float is the target's supersampling factor (2 or 1).
    std::function<int32_t(IRenderContext*, float)> draw;
    // Task id, and true when the pixels were read back.
    std::function<void(int32_t, bool)> done;
    bool skipGpuWait = false;
    bool forceSupersampling = false;
};

class RenderCapture {
public:
    explicit RenderCapture(RenderSystem& system);
    ~RenderCapture();

    // Starts a task on an idle worker; a busy worker refuses it (logged).
    void RunTask(int32_t id, CaptureTask task);
    void Update();
    // Back to idle without calling done.
    void Reset();

    int32_t GetState() const { return state_; }  // 0 idle, 1 drawing, 2 waiting for the read-back
    SupersampledRenderTarget* GetTarget() const { return target_.get(); }

private:
    void Finish(bool success);

    RenderSystem& system_;
    int32_t id_ = 0;
    CaptureTask task_;
    int32_t state_ = 0;
    std::unique_ptr<SupersampledRenderTarget> target_;
    IRenderContext* drawingContext_ = nullptr;
    int32_t readBackFrame_ = 0;
};

class RenderCaptureQueue {
public:
    explicit RenderCaptureQueue(RenderSystem& system) : system_(system) {}
    ~RenderCaptureQueue();

    int32_t Add(CaptureTask task);
    // The running task is dropped without a callback; a pending one is removed.
    void Cancel(int32_t id);
    // Hands the first pending task to an idle worker, then advances the worker by one frame.
    void Process();

    size_t GetPendingCount() const { return pending_.size(); }
    RenderCapture* GetWorker() const { return worker_.get(); }

private:
    RenderSystem& system_;
    std::unique_ptr<RenderCapture> worker_;
    std::list<std::pair<int32_t, CaptureTask>> pending_;
    std::unordered_map<int32_t, std::list<std::pair<int32_t, CaptureTask>>::iterator> byId_;
    int32_t nextId_ = 1;
    int32_t lastHandedId_ = 0;
};

}  // namespace lorimo::render
