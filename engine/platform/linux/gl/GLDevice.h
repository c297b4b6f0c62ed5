#pragma once
// The process's graphics device on Linux: one OpenGL 3.3 core context through EGL, either on the
// X11 display (when the engine draws into a native window) or surfaceless (offscreen work and
// tests, e.g. Mesa's llvmpipe without any display). It owns the copy programs that convert
// between the picture formats met in the system: RGBA and BGRA textures, YCbCr camera and movie
// pixel buffers, alpha masks.
//
// Everything runs on the main thread. GL runs commands in order, so "encoding into the command
// buffer" is issuing GL calls; CommitAndSchedule flushes and fences the commands issued so far,
// and the completion handlers of that batch run from PollCompletions once its fence has passed.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "engine/platform/linux/gl/GPUTexture.h"
#include "engine/runtime/GPUManager.h"

namespace lorimo::platform {

class PixelBuffer;
class Window;

// Two rows of a 2 x 3 affine transform of texture coordinates; the identity copies the whole
// source onto the whole destination.
struct CopyTransformRow {
    float x, y, z;
};
inline constexpr CopyTransformRow kIdentityRow0{1, 0, 0};
inline constexpr CopyTransformRow kIdentityRow1{0, 1, 0};

enum class CopyProgram : int32_t {
    BGRA = 0,
    RGBA,
    AlphaToR8,
    YCbCr420PlanarRGBA,
    YCbCr420PlanarBGRA,
    YCbCr420BiplanarRGBA,
    YCbCr420BiplanarBGRA,
    YCbCr422PackedRGBA,
    YCbCr422PackedBGRA,
    Count
};
const char* CopyProgramLabel(CopyProgram program);

// A fence around the commands issued before it.
class GPUFence {
public:
    GPUFence() = default;
    ~GPUFence();
    GPUFence(GPUFence&& other) noexcept : sync_(other.sync_) { other.sync_ = nullptr; }
    GPUFence& operator=(GPUFence&& other) noexcept;
    GPUFence(const GPUFence&) = delete;
    GPUFence& operator=(const GPUFence&) = delete;

    static GPUFence Insert();
    bool IsValid() const { return sync_ != nullptr; }
    // True when the commands before the fence have completed (an empty fence, which fenced
    // nothing, counts as passed: nothing is left to wait for).
    bool HasPassed() const;
    // Waits at most `timeoutNs`; true when passed. False, with an error logged, for an empty fence.
    bool Wait(uint64_t timeoutNs) const;

private:
    void* sync_ = nullptr;
};

class GLDevice final : public IGPUManager {
public:
    GLDevice();
    ~GLDevice();

    void Setup(Window* window, const bool options[3]) override;
    bool Init(bool requestDedicatedGpu) override;
    void Shutdown() override;
    bool IsDeviceLost() override { return context_ != nullptr && !current_; }
    bool RestoreDevice() override;
    void ReleaseDevice() override;
    bool HasDevice() override { return current_; }
    const GPUDeviceTraits& GetDeviceTraits() override { return traits_; }
    std::string GetDeviceDescription() override { return {}; }

    bool IsInitialized() const { return context_ != nullptr; }
    // The renderer string of the GL implementation ("llvmpipe ..."); empty before Init.
    const std::string& GetDeviceName() const { return deviceName_; }
    void* GetEGLDisplay() const { return display_; }
    void* GetEGLContext() const { return current_ ? context_ : nullptr; }

    // Makes the device's context current on this thread when it is not, keeping a window surface
    // that is already current. False (and a log line) when there is no usable device.
    bool EnsureCurrent();
    // Makes the window's surface current for drawing into its default framebuffer (created on
    // first use for the window's native id); false when the window has none or it fails.
    bool MakeWindowCurrent(Window& window);
    // Shows what was drawn into the window's framebuffer.
    bool PresentWindow(Window& window);
    // The window's drawable size in pixels (0 x 0 without a surface).
    bool GetWindowDrawableSize(Window& window, int32_t& width, int32_t& height);
    // Drops the window's surface; call before the native window goes away.
    void ReleaseWindow(Window& window);

    // Flushes the commands issued so far, fences them and starts a new batch.
    void CommitAndSchedule();
    // The same, then waits until every batch has completed and runs their handlers.
    void CommitAndWait();
    // Runs `handler` on the main thread (from PollCompletions or CommitAndWait) once the commands
    // issued up to the next commit have completed.
    void AddCompletedHandler(std::function<void()> handler);
    // Runs the handlers of batches whose fences have passed; returns how many batches finished.
    int PollCompletions();

    int32_t GetSupportedSampleCount(int32_t count);

    // Copies `src` onto `dst`: a framebuffer blit when format and size are equal, else a draw
    // with the RGBA or BGRA copy program (nearest sampling at equal size, linear otherwise).
    void CopyTexture(GPUTexture& dst, const GPUTexture& src, CopyTransformRow row0 = kIdentityRow0,
                     CopyTransformRow row1 = kIdentityRow1);
    void CopyAlphaToR8(GPUTexture& dst, const GPUTexture& src, CopyTransformRow row0 = kIdentityRow0,
                       CopyTransformRow row1 = kIdentityRow1);
    // A texture holding one plane of the pixel buffer (uploaded now); the device owns it and
    // reuses it for the next buffer of the same plane shape. Null when the plane does not exist.
    GPUTexture* TextureFromPixelBuffer(const PixelBuffer& buffer, GPUTextureFormat format, int32_t plane);
    // Draws the pixel buffer into `dst` (RGBA8 or BGRA8), converting YCbCr layouts; false for an
    // unknown layout or a plane that cannot be made.
    bool CopyPixelBuffer(GPUTexture& dst, const PixelBuffer& buffer, CopyTransformRow row0 = kIdentityRow0,
                         CopyTransformRow row1 = kIdentityRow1);

    // The program of a label, for tests and for the renderer's diagnostics; 0 before Init.
    uint32_t GetProgram(CopyProgram program) const;
    // Binds a framebuffer with `texture` as its colour attachment (for reading and drawing);
    // false when it is incomplete.
    bool BindTextureFramebuffer(const GPUTexture& texture);

private:
    struct Program;
    struct Batch {
        GPUFence fence;
        std::vector<std::function<void()>> handlers;
    };

    bool CreateContext(bool onWindowDisplay);
    bool BuildPrograms();
    void DrawCopy(GPUTexture& dst, CopyProgram program, const GPUTexture* const textures[3], bool linear,
                  CopyTransformRow row0, CopyTransformRow row1, const float* offsets, const float* matrix,
                  int packedOrder);
    void ReleaseGLObjects();

    void* display_ = nullptr;
    void* context_ = nullptr;
    bool current_ = false;      // false while the device is set aside
    bool wantWindowDisplay_ = false;
    bool onWindowDisplay_ = false;
    std::string deviceName_;
    GPUDeviceTraits traits_;

    std::unique_ptr<Program[]> programs_;  // distinct programs (five)
    uint32_t programOf_[int(CopyProgram::Count)] = {};
    uint32_t nearestSampler_ = 0;
    uint32_t linearSampler_ = 0;
    uint32_t vertexArray_ = 0;
    uint32_t framebuffer_ = 0;
    uint32_t readFramebuffer_ = 0;

    std::map<std::tuple<int32_t, int32_t, int32_t, int32_t>, std::unique_ptr<GPUTexture>> planeTextures_;
    std::map<Window*, void*> windowSurfaces_;
    std::vector<std::function<void()>> pendingHandlers_;
    std::vector<Batch> batches_;
};

// The one device of the process (created on first use, never destroyed before exit). Install it
// for the engine with SetGPUManager(&GetGLDevice()).
GLDevice& GetGLDevice();

// Conveniences over GetGLDevice().
void CopyTextureToTexture(GPUTexture& dst, const GPUTexture& src);
// Draws the pixel buffer into `dst` now; the buffer is kept alive until the GPU is done with it.
bool DrawPixelBufferToTexture(GPUTexture& dst, CopyTransformRow row0, CopyTransformRow row1, PixelBuffer* buffer);
// Synchronous: the pixel buffer scaled and converted into width x height BGRA bytes.
bool DownloadPixelBufferBGRA(GPUTextureBox& box, const PixelBuffer& buffer, int32_t width, int32_t height, void* out);
// Synchronous: RGBA bytes scaled into BGRA bytes.
bool ResampleRGBAToBGRA(GPUTexturePair& pair, void* out, int32_t outWidth, int32_t outHeight, const void* in,
                        int32_t inWidth, int32_t inHeight);

}  // namespace lorimo::platform
