// The video frame copier of the OpenGL backend: the graphics device's copy and YCbCr conversion
// programs draw into a platform view of the renderer's texture.

#include "engine/platform/linux/gl/GLDevice.h"
#include "engine/render/gl/RenderBackendGL.h"
#include "engine/render/gl/RenderObjectsGL.h"
#include "engine/render/images/VideoImage.h"

namespace lorimo::render {

namespace {

platform::CopyTransformRow Row(const Float2x4& placement, int row) {
    return {placement.rows[row][0], placement.rows[row][1], placement.rows[row][2]};
}

class VideoFrameCopierGL final : public IVideoFrameCopier {
public:
    // Textures of another backend (the null backend while graphics are suspended) are skipped.
    bool CopyPixelBuffer(GPUTexture& target, platform::PixelBuffer& buffer, const Float2x4& placement) override {
        auto* gl = dynamic_cast<GPUTextureGL*>(&target);
        if (!gl) return false;
        const std::unique_ptr<platform::GPUTexture> view = gl->ViewForPlatform();
        return platform::DrawPixelBufferToTexture(*view, Row(placement, 0), Row(placement, 1), &buffer);
    }
    bool CopyTexture(GPUTexture& target, platform::GPUTexture& source, const Float2x4& placement) override {
        auto* gl = dynamic_cast<GPUTextureGL*>(&target);
        if (!gl) return false;
        const std::unique_ptr<platform::GPUTexture> view = gl->ViewForPlatform();
        platform::GetGLDevice().CopyTexture(*view, source, Row(placement, 0), Row(placement, 1));
        return true;
    }
};

}  // namespace

void InstallGLVideoFrameCopier() {
    static VideoFrameCopierGL copier;
    SetVideoFrameCopier(&copier);
}

}  // namespace lorimo::render
