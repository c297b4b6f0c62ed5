#pragma once
// The Linux platform pieces the engine application runs on: host, GPU device, GL render backend
// and render system, FFmpeg playback, player and encoder, the audio graph, the camera capture, the
// process-wide virtual camera output, and
// the HTTP backend that shares the process's cookie jar with the application's other HTTP
// clients. The only source of the application that reaches into the platform targets.

#include <cstdint>

namespace lorimo {
class CurlHTTPServiceBackend;
class VideoPort;
namespace render {
class GPUTexture;
}
}  // namespace lorimo

namespace lorimo::nimbo {

// Installs everything, the first time only.
void InstallPlatformOnce();
// Starts the HTTP backend's thread (after Engine::Init); StopPlatformServices cancels every running
// transfer and stops it (before Engine::Shutdown).
void StartPlatformServices();
void StopPlatformServices();
// The installed HTTP backend (null before InstallPlatformOnce).
CurlHTTPServiceBackend* GetPlatformHTTPBackend();
// Hands a renderer texture to `port` as a texture frame stamped `time`: the frame carries a
// platform::GPUTexture over it, valid during the call only, or no texture when the renderer's
// texture belongs to another backend (headless, or graphics suspended).
void SendTextureFrame(VideoPort& port, render::GPUTexture* texture, int64_t time);

}  // namespace lorimo::nimbo
