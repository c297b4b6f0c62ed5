#pragma once
// Builds the scene object of any document object, as the scene's entity creation will.

#include <memory>

#include "engine/viewer/scene/MediaEntities.h"
#include "engine/viewer/scene/ShapeEntities.h"
#include "engine/viewer/scene/TopicContainer.h"

namespace lorimo::viewer::testing {

inline std::unique_ptr<ZObject> MakeSceneObject(Scene* scene, const tinyldom2::ZObject& object,
                                                tinyldom2::StyleIndex& styles, const ConversionFlags& flags = {}) {
    namespace tl = tinyldom2;
    const tl::StyleRef style = object.style(styles);
    switch (ViewerKindOfDocumentKind(object.kind())) {
        case kZGroup: return std::make_unique<ZGroup>(scene, static_cast<const tl::ZGroup&>(object), style);
        case kZBracketFrame:
            return std::make_unique<ZBracketFrame>(scene, static_cast<const tl::ZBracketFrame&>(object), style);
        case kZCircle: return std::make_unique<ZCircle>(scene, static_cast<const tl::ZCircle&>(object), style);
        case kZCircleFrame:
            return std::make_unique<ZCircleFrame>(scene, static_cast<const tl::ZCircleFrame&>(object), style);
        case kZInvisibleFrame:
            return std::make_unique<ZInvisibleFrame>(scene, static_cast<const tl::ZInvisibleFrame&>(object), style);
        case kZZoomArea: return std::make_unique<ZZoomArea>(scene, static_cast<const tl::ZZoomArea&>(object), style);
        case kZShape: return std::make_unique<ZShape>(scene, static_cast<const tl::ZShape&>(object), style);
        case kZRectangleFrame:
            return std::make_unique<ZRectangleFrame>(scene, static_cast<const tl::ZRectangleFrame&>(object), style);
        case kZSquare: return std::make_unique<ZSquare>(scene, static_cast<const tl::ZSquare&>(object), style);
        case kZTriangle: return std::make_unique<ZTriangle>(scene, static_cast<const tl::ZTriangle&>(object), style);
        case kZSwfGraphics:
            return std::make_unique<ZSwfGraphics>(scene, static_cast<const tl::ZSwfGraphics&>(object), style, flags);
        case kZPdf: return std::make_unique<ZPdf>(scene, static_cast<const tl::ZPdf&>(object), style);
        case kZChartPdf: return std::make_unique<ZChartPdf>(scene, static_cast<const tl::ZChartPdf&>(object), style);
        case kZImage: return std::make_unique<ZImage>(scene, static_cast<const tl::ZImage&>(object), style);
        case kZPlaceholder:
            return std::make_unique<ZPlaceholder>(scene, static_cast<const tl::ZPlaceholder&>(object), style);
        case kZLine: return std::make_unique<ZLine>(scene, static_cast<const tl::ZLine&>(object), style);
        case kZArrow: return std::make_unique<ZArrow>(scene, static_cast<const tl::ZArrow&>(object), style);
        case kZText: return std::make_unique<ZText>(scene, static_cast<const tl::ZText&>(object), style, flags);
        case kZRichText:
            return std::make_unique<ZRichText>(scene, static_cast<const tl::ZRichText&>(object), style, flags);
        case kZVideoExternal:
            return std::make_unique<ZVideoExternal>(scene, static_cast<const tl::ZVideo&>(object), style);
        case kZMarker: return std::make_unique<ZMarker>(scene, static_cast<const tl::ZMarker&>(object), style);
        case kZPencil: return std::make_unique<ZPencil>(scene, static_cast<const tl::ZPencil&>(object), style);
        case kZTopicContainer:
            return std::make_unique<ZTopicContainer>(scene, static_cast<const tl::ZTopicContainer&>(object), style);
        case kZSlide: return std::make_unique<ZSlide>(scene, static_cast<const tl::ZSlide&>(object), style);
        case kZAnimatedImage:
            return std::make_unique<ZAnimatedImage>(scene, static_cast<const tl::ZAnimatedImage&>(object), style);
        case kZSmartObjectFrame:
            return std::make_unique<ZSmartObjectFrame>(scene, static_cast<const tl::ZSmartObject&>(object), style);
        default: return nullptr;
    }
}

}  // namespace lorimo::viewer::testing
