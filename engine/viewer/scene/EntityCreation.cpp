#include "engine/viewer/scene/EntityCreation.h"

#include <type_traits>

#include "engine/viewer/scene/MediaEntities.h"
#include "engine/viewer/scene/Scene.h"
#include "engine/viewer/scene/ShapeEntities.h"
#include "engine/viewer/scene/TopicContainer.h"
#include "foundation/Log.h"

namespace lorimo::viewer {
namespace tl = tinyldom2;

namespace {

// Entity classes that read the compatibility flags take them as their last argument.
template <class T, class D>
T* CreateInStore(const EntityCreationContext& context, const D& object, tl::StyleRef style) {
    if constexpr (std::is_constructible_v<T, Scene*, const D&, tl::StyleRef, const ConversionFlags&>) {
        return context.store->Create<T>(context.scene, object, style, *context.flags);
    } else {
        return context.store->Create<T>(context.scene, object, style);
    }
}

}  // namespace

template <class T, class D>
void CreateEntityVisitor::Make(const D& object) {
    const tl::StyleRef style = object.style(*context_.styles);
    result_ = CreateInStore<T>(context_, object, style);
}

void CreateEntityVisitor::visit(const tl::UnknownZObject&) {
    LogFormat(LOG_WARN, "Scene: Unknown ZObject encountered");
    result_ = nullptr;
}

void CreateEntityVisitor::visit(const tl::ZGroup& value) { Make<ZGroup>(value); }
void CreateEntityVisitor::visit(const tl::ZBracketFrame& value) { Make<ZBracketFrame>(value); }
void CreateEntityVisitor::visit(const tl::ZCircle& value) { Make<ZCircle>(value); }
void CreateEntityVisitor::visit(const tl::ZCircleFrame& value) { Make<ZCircleFrame>(value); }
void CreateEntityVisitor::visit(const tl::ZInvisibleFrame& value) { Make<ZInvisibleFrame>(value); }
void CreateEntityVisitor::visit(const tl::ZZoomArea& value) { Make<ZZoomArea>(value); }
void CreateEntityVisitor::visit(const tl::ZShape& value) { Make<ZShape>(value); }
void CreateEntityVisitor::visit(const tl::ZRectangleFrame& value) { Make<ZRectangleFrame>(value); }
void CreateEntityVisitor::visit(const tl::ZSquare& value) { Make<ZSquare>(value); }
void CreateEntityVisitor::visit(const tl::ZTriangle& value) { Make<ZTriangle>(value); }
void CreateEntityVisitor::visit(const tl::ZSwfGraphics& value) { Make<ZSwfGraphics>(value); }
void CreateEntityVisitor::visit(const tl::ZPdf& value) { Make<ZPdf>(value); }
void CreateEntityVisitor::visit(const tl::ZChartPdf& value) { Make<ZChartPdf>(value); }
void CreateEntityVisitor::visit(const tl::ZImage& value) { Make<ZImage>(value); }
void CreateEntityVisitor::visit(const tl::ZPlaceholder& value) { Make<ZPlaceholder>(value); }
void CreateEntityVisitor::visit(const tl::ZLine& value) { Make<ZLine>(value); }
void CreateEntityVisitor::visit(const tl::ZArrow& value) { Make<ZArrow>(value); }
void CreateEntityVisitor::visit(const tl::ZText& value) { Make<ZText>(value); }
void CreateEntityVisitor::visit(const tl::ZRichText& value) { Make<ZRichText>(value); }
void CreateEntityVisitor::visit(const tl::ZMarker& value) { Make<ZMarker>(value); }
void CreateEntityVisitor::visit(const tl::ZPencil& value) { Make<ZPencil>(value); }
void CreateEntityVisitor::visit(const tl::ZTopicContainer& value) { Make<ZTopicContainer>(value); }
void CreateEntityVisitor::visit(const tl::ZSlide& value) { Make<ZSlide>(value); }
void CreateEntityVisitor::visit(const tl::ZAnimatedImage& value) { Make<ZAnimatedImage>(value); }

void CreateEntityVisitor::visit(const tl::ZVideo& value) {
    const tl::StyleRef style = value.style(*context_.styles);
    const bool embedded = context_.scene && context_.scene->UsesOnCanvasPlayback() && value.videoType() == "video";
    if (embedded) {
        result_ = CreateInStore<ZVideoEmbedded>(context_, value, style);
    } else {
        result_ = CreateInStore<ZVideoExternal>(context_, value, style);
    }
}

void CreateEntityVisitor::visit(const tl::ZSmartObject& value) {
    ZObject* created = nullptr;
    CreateSmartObjectVisitor visitor(context_, value, created);
    if (const tl::SmartObjectDescription* description = value.description().get()) {
        description->accept(visitor);
    } else {
        // A document without the required description reads as an unknown one.
        LogFormat(LOG_WARN, "Scene: Unknown SmartObjectDescription encountered");
    }
    result_ = created;
}

void CreateSmartObjectVisitor::visit(const tl::UnknownSmartObjectDescription&) {
    LogFormat(LOG_WARN, "Scene: Unknown SmartObjectDescription encountered");
    result_ = nullptr;
}

void CreateSmartObjectVisitor::visit(const tl::SmartList&) {
    LogFormat(LOG_WARN, "Scene: SmartList is unsupported");
    result_ = nullptr;
}

void CreateSmartObjectVisitor::visit(const tl::SmartListItem&) {
    LogFormat(LOG_WARN, "Scene: SmartListItem is unsupported");
    result_ = nullptr;
}

void CreateSmartObjectVisitor::visit(const tl::Frame&) {
    const tl::StyleRef style = object_.style(*context_.styles);
    result_ = CreateInStore<ZSmartObjectFrame>(context_, object_, style);
}

}  // namespace lorimo::viewer
