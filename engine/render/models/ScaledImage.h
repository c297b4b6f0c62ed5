#pragma once
// Scaled images: a render model that shows an image file reduced so that neither side exceeds a
// maximum size. A ResizeImageJob on the render system's preparation queue decodes and reduces
// the file once, writing the copy into a cache folder under the model's name with "_scaled" and
// the source's extension; the model then shows that copy (or the source itself when it already
// fits) as a render image. The copy is deleted when the model goes. Main thread, except the
// job's work.

#include <atomic>
#include <cstdint>
#include <string>

#include "engine/render/images/RenderImage.h"
#include "engine/render/models/RenderModel.h"
#include "engine/runtime/Job.h"
#include "foundation/Path.h"
#include "foundation/Size.h"

namespace lorimo::render {

struct ResizeImageResult {
    bool success = false;
    int32_t width = 0;  // of the source
    int32_t height = 0;
    bool scaled = false;  // a reduced copy was written
    Path file;            // the copy, or the source when it fits
};

struct ResizeImageJob {
    using Result = ResizeImageResult;
    static constexpr const char* kName = "ResizeImageJob";

    Path source;
    Path targetFolder;
    std::string name;  // file name of the reduced copy, already made safe
    int32_t maxSize = 0;

    static Result Execute(ResizeImageJob input, const std::atomic<bool>& cancel);
};

// The reduced size: neither side above maxSize, aspect kept, each side at least one pixel.
TSize<int> ScaledImageSize(int32_t width, int32_t height, int32_t maxSize);
// The file name of a model's reduced copy: the model name with every character outside
// letters, digits, '-' and '_' replaced by '_', at most 96 bytes, then `suffix` (used to keep
// two live models of one name apart), "_scaled", "." and the extension's letters and digits.
std::string ScaledImageFileName(const std::string& modelName, const std::string& suffix, const std::string& extension);

class ScaledImageImpl;

// The scaled-image interface of the model: its picture and its render model.
class ScaledImage final : public IRenderImage, public RenderModel {
public:
    explicit ScaledImage(ScaledImageImpl* impl);
    // The render image's texture while it is resident; else null.
    GPUTexture* GetTexture() override;
    // The render image's size; 1 x 1 while there is none.
    TSize<int> GetSize() override;
    // Asks for the texture: marks the image used, or hurries a job still waiting for a worker.
    void RequestTexture();
    // Of the source file, once the job has read it.
    TSize<int> GetSourceSize() const;
    const Path& GetScaledFile() const;

private:
    ScaledImageImpl* impl_;
};

class ScaledImageImpl final : public RenderModelImpl {
public:
    ScaledImageImpl(const std::string& name, int32_t maxSize, const Path& source, const Path& targetFolder);
    // Releases the image, cancels a running job, deletes a written copy in the background.
    ~ScaledImageImpl() override;

    RenderModel* GetRenderModel() override { return &scaled_; }
    ScaledImage* GetScaledImage() { return &scaled_; }
    Box2f GetBounds() const override;
    bool IsReady() const override { return image_ != nullptr; }
    bool HasFailed() const override { return !image_ && job_.IsEmpty(); }
    void OnGraphicsSuspended() override {}
    void OnGraphicsResumed() override {}

    Image* GetImage() const { return image_; }
    const Path& GetScaledFile() const { return scaledFile_; }
    TSize<int> GetSourceSize() const { return sourceSize_; }
    JobHandle& GetJob() { return job_; }

private:
    void Complete(ResizeImageResult result);

    ScaledImage scaled_;
    Path scaledFile_;
    TSize<int> sourceSize_{0, 0};
    JobHandle job_;
    Image* image_ = nullptr;
    std::string claimedName_;  // the copy's path while this model holds it
    Path claimedCopy_;
};

}  // namespace lorimo::render
