#include "engine/render/scene/FrameRequestList.h"

#include "engine/render/images/ImageResource.h"
#include "engine/render/models/SimpleModels.h"
#include "engine/render/scene/Entity.h"

namespace lorimo::render {

void QueueTextLevel(std::vector<TextLevelRequest>& queue, int32_t frameNumber, ITextLevels* model, int32_t level) {
    int32_t& last = model->LevelRequestFrame(level);
    if (last == frameNumber) return;
    last = frameNumber;
    queue.push_back({model, level});
}

void FrameRequestList::Process(int32_t frameNumber, std::vector<TextLevelRequest>& textQueue) {
    for (ImageResourceImpl* image : images) {
        const ImageResourceState state = image->GetState();
        if (state != ImageResourceState::Ready && state != ImageResourceState::Failed) image->RequestForDrawing();
    }
    for (const TileRequest& t : tiles) t.image->LoadTiles(t.level, t.region, t.flag);
    for (const LevelRequest& s : shapeLevels)
        if (!s.model->IsLevelBuilt(s.level)) s.model->BuildLevel(s.level);
    for (const TextLevelRequest& t : textLevels) QueueTextLevel(textQueue, frameNumber, t.model, t.level);
    for (Impostor* impostor : impostors) impostor->Request();
    for (LoadingProxyModelImpl* proxy : proxies) proxy->Load();
    for (IAnimatedImageRequest* image : vigImages) image->OnDrawn(frameNumber);
    for (IAnimatedImageRequest* image : gifImages) image->OnDrawn(frameNumber);
    for (EntityImpl* entity : shadows)
        if (entity->shadow && entity->shadow->generatorId != 0 && entity->shadow->state != 2) entity->shadow->Request();
}

void FrameRequestList::Clear() {
    images.clear();
    tiles.clear();
    shapeLevels.clear();
    textLevels.clear();
    impostors.clear();
    proxies.clear();
    vigImages.clear();
    gifImages.clear();
    shadows.clear();
}

bool FrameRequestList::IsEmpty() const {
    return images.empty() && tiles.empty() && shapeLevels.empty() && textLevels.empty() && impostors.empty() &&
           proxies.empty() && vigImages.empty() && gifImages.empty() && shadows.empty();
}

}  // namespace lorimo::render
