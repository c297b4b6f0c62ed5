#include "engine/render/backend/NullRenderBackend.h"

#include <cstring>

#include "engine/render/backend/RenderCommandList.h"
#include "foundation/Log.h"

namespace lorimo::render {

int32_t UniformBufferCPU::Push(const void* data, int32_t size) {
    if (size < 0) size = 0;
    const uint64_t before = arena_.GetUsedSize();
    const uint64_t bytes = (uint64_t(size) + 8 + 7) & ~uint64_t(7);
    auto* record = static_cast<uint8_t*>(arena_.Allocate(bytes, 8));
    if (!record) {
        LogFormat(LOG_ERROR, "UniformBufferCPU::Push: %d bytes do not fit in a uniform page", size);
        return -1;
    }
    const uint64_t length = uint64_t(size);
    std::memcpy(record, &length, 8);
    if (size > 0 && data) std::memcpy(record + 8, data, size_t(size));
    return int32_t(before);
}

void NullRenderBackend::Draw(IFramebuffer&, RenderCommandList& list) {
    if (list.IsEmpty()) return;
    list.Reset();
}

}  // namespace lorimo::render
