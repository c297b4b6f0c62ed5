#include "engine/render/RenderServices.h"

namespace lorimo::render {
namespace {
IRenderServices* g_services = nullptr;
}

IRenderServices* GetRenderServices() { return g_services; }
void SetRenderServices(IRenderServices* services) { g_services = services; }

RenderBackend* GetRenderBackend() { return g_services ? g_services->GetRenderBackend() : nullptr; }
int32_t GetFrameNumber() { return g_services ? g_services->GetFrameNumber() : 0; }
double GetFrameStartTimeMs() { return g_services ? g_services->GetFrameStartTimeMs() : 0.0; }
RenderImageCache* GetRenderImageCache() { return g_services ? g_services->GetRenderImageCache() : nullptr; }
ImageStreamer* GetStreamingImageLoader() { return g_services ? g_services->GetStreamingImageLoader() : nullptr; }
MeshBufferPool* GetMeshBufferPool() { return g_services ? g_services->GetMeshBufferPool() : nullptr; }

}  // namespace lorimo::render
