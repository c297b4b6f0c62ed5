#include "engine/application/PlatformSetup.h"

#include <memory>
#include <mutex>

#include "engine/application/VirtualCamera.h"
#include "engine/platform/linux/LinuxHost.h"
#include "engine/platform/linux/audio/LinuxAudioGraph.h"
#include "engine/platform/linux/camera/LinuxVideoCapture.h"
#include "engine/platform/linux/gl/GLDevice.h"
#include "engine/platform/linux/http/CookieStore.h"
#include "engine/platform/linux/http/CurlHTTPServiceBackend.h"
#include "engine/platform/linux/media/FFmpegMediaPlayer.h"
#include "engine/platform/linux/media/VideoEncoderFFmpeg.h"
#include "engine/platform/linux/media/VideoPlayback.h"
#include "engine/platform/linux/vcam/LinuxVirtualCameraController.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/gl/RenderBackendGL.h"
#include "engine/render/gl/RenderObjectsGL.h"
#include "engine/runtime/EngineServices.h"
#include "engine/runtime/GPUManager.h"
#include "engine/runtime/HTTPService.h"
#include "engine/runtime/MediaFrame.h"

namespace lorimo::nimbo {
namespace {

std::unique_ptr<CurlHTTPServiceBackend> g_httpBackend;
bool g_httpStarted = false;

}  // namespace

void InstallPlatformOnce() {
    static std::once_flag once;
    std::call_once(once, [] {
        // The engine shell's order first: host, GPU device, GL render backend, render system.
        platform::InstallLinuxHost();
        platform::SetGPUManager(&platform::GetGLDevice());
        render::InstallGLRenderBackend();
        SetRenderSystemProvider([]() -> IRenderSystem* { return &render::GetRenderSystem(); });
        platform::InstallFFmpegVideoPlayback();
        platform::InstallFFmpegMediaPlayer();
        platform::InstallFFmpegVideoEncoder();
        platform::InstallLinuxAudioGraph();
        platform::InstallLinuxVideoCapture();
        // The process's virtual camera output; the host chooses its kind before Init (without one
        // streaming cannot start). An output installed earlier (tests) is kept.
        if (!GetVirtualCameraController()) SetVirtualCameraController(&internal::LinuxVirtualCameraController::Get());
        g_httpBackend = std::make_unique<CurlHTTPServiceBackend>(CurlHTTPSettings{}, platform::SharedCookieStore());
        g_httpBackend->Init();
        g_httpStarted = true;
        SetHTTPServiceBackend(g_httpBackend.get());
    });
}

void StartPlatformServices() {
    if (!g_httpBackend || g_httpStarted) return;
    g_httpBackend->Init();
    g_httpStarted = true;
}

void StopPlatformServices() {
    if (!g_httpBackend || !g_httpStarted) return;
    g_httpBackend->Shutdown();
    g_httpStarted = false;
}

CurlHTTPServiceBackend* GetPlatformHTTPBackend() { return g_httpBackend.get(); }

void SendTextureFrame(VideoPort& port, render::GPUTexture* texture, int64_t time) {
    auto* gl = dynamic_cast<render::GPUTextureGL*>(texture);
    const std::unique_ptr<platform::GPUTexture> view = gl ? gl->ViewForPlatform() : nullptr;
    IMediaFrame* frame = CreateTextureMediaFrame(view.get());
    frame->SetTimestamp(time);
    port.OnVideoFrame(frame);
    frame->Release();
}

}  // namespace lorimo::nimbo
