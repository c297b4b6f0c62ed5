#pragma once
// Turning document objects into scene entities: one visitor creates the entity of a document
// object's kind in the scene's store, a second one handles the smart-object descriptions, and a
// third reads the child ids of the objects that can hold children.

#include <vector>

#include "engine/document/Model.h"
#include "engine/document/StyleIndex.h"
#include "engine/viewer/scene/Conversion.h"

namespace lorimo::viewer {

class Scene;
class SceneEntityStore;
class ZObject;

// What creating an entity needs; nothing here is owned.
struct EntityCreationContext {
    Scene* scene = nullptr;
    const ConversionFlags* flags = nullptr;
    tinyldom2::StyleIndex* styles = nullptr;
    SceneEntityStore* store = nullptr;
};

// Writes the entity it created into the result slot, or null for an object that makes none (an
// unknown kind, an unsupported smart object), which it logs.
class CreateEntityVisitor final : public tinyldom2::ZObject::IConstSumVisitor {
public:
    CreateEntityVisitor(const EntityCreationContext& context, ZObject*& result) : context_(context), result_(result) {}

    void visit(const tinyldom2::UnknownZObject& value) override;
    void visit(const tinyldom2::ZGroup& value) override;
    void visit(const tinyldom2::ZBracketFrame& value) override;
    void visit(const tinyldom2::ZCircle& value) override;
    void visit(const tinyldom2::ZCircleFrame& value) override;
    void visit(const tinyldom2::ZInvisibleFrame& value) override;
    void visit(const tinyldom2::ZZoomArea& value) override;
    void visit(const tinyldom2::ZShape& value) override;
    void visit(const tinyldom2::ZRectangleFrame& value) override;
    void visit(const tinyldom2::ZSquare& value) override;
    void visit(const tinyldom2::ZTriangle& value) override;
    void visit(const tinyldom2::ZSwfGraphics& value) override;
    void visit(const tinyldom2::ZPdf& value) override;
    void visit(const tinyldom2::ZChartPdf& value) override;
    void visit(const tinyldom2::ZImage& value) override;
    void visit(const tinyldom2::ZPlaceholder& value) override;
    void visit(const tinyldom2::ZLine& value) override;
    void visit(const tinyldom2::ZArrow& value) override;
    void visit(const tinyldom2::ZText& value) override;
    void visit(const tinyldom2::ZRichText& value) override;
    void visit(const tinyldom2::ZVideo& value) override;
    void visit(const tinyldom2::ZMarker& value) override;
    void visit(const tinyldom2::ZPencil& value) override;
    void visit(const tinyldom2::ZTopicContainer& value) override;
    void visit(const tinyldom2::ZSlide& value) override;
    void visit(const tinyldom2::ZAnimatedImage& value) override;
    void visit(const tinyldom2::ZSmartObject& value) override;

private:
    template <class T, class D>
    void Make(const D& object);

    const EntityCreationContext& context_;
    ZObject*& result_;
};

// Creates the frame of a smart object whose description is a frame; logs the other descriptions.
class CreateSmartObjectVisitor final : public tinyldom2::SmartObjectDescription::IConstSumVisitor {
public:
    CreateSmartObjectVisitor(const EntityCreationContext& context, const tinyldom2::ZSmartObject& object,
                             ZObject*& result)
        : context_(context), object_(object), result_(result) {}

    void visit(const tinyldom2::UnknownSmartObjectDescription& value) override;
    void visit(const tinyldom2::SmartList& value) override;
    void visit(const tinyldom2::SmartListItem& value) override;
    void visit(const tinyldom2::Frame& value) override;

private:
    const EntityCreationContext& context_;
    const tinyldom2::ZSmartObject& object_;
    ZObject*& result_;
};

// Replaces the list with the object's child ids (the kinds with a children field), or empties it.
class CollectChildrenVisitor final : public tinyldom2::ZObject::IConstSumVisitor {
public:
    explicit CollectChildrenVisitor(std::vector<tinyldom2::Ref>* children) : children_(children) {}

    void visit(const tinyldom2::UnknownZObject&) override { children_->clear(); }
    void visit(const tinyldom2::ZGroup& value) override { Take(value); }
    void visit(const tinyldom2::ZBracketFrame& value) override { Take(value); }
    void visit(const tinyldom2::ZCircle& value) override { Take(value); }
    void visit(const tinyldom2::ZCircleFrame& value) override { Take(value); }
    void visit(const tinyldom2::ZInvisibleFrame& value) override { Take(value); }
    void visit(const tinyldom2::ZZoomArea&) override { children_->clear(); }
    void visit(const tinyldom2::ZShape&) override { children_->clear(); }
    void visit(const tinyldom2::ZRectangleFrame& value) override { Take(value); }
    void visit(const tinyldom2::ZSquare& value) override { Take(value); }
    void visit(const tinyldom2::ZTriangle& value) override { Take(value); }
    void visit(const tinyldom2::ZSwfGraphics&) override { children_->clear(); }
    void visit(const tinyldom2::ZPdf&) override { children_->clear(); }
    void visit(const tinyldom2::ZChartPdf&) override { children_->clear(); }
    void visit(const tinyldom2::ZImage&) override { children_->clear(); }
    void visit(const tinyldom2::ZPlaceholder&) override { children_->clear(); }
    void visit(const tinyldom2::ZLine&) override { children_->clear(); }
    void visit(const tinyldom2::ZArrow&) override { children_->clear(); }
    void visit(const tinyldom2::ZText&) override { children_->clear(); }
    void visit(const tinyldom2::ZRichText&) override { children_->clear(); }
    void visit(const tinyldom2::ZVideo&) override { children_->clear(); }
    void visit(const tinyldom2::ZMarker&) override { children_->clear(); }
    void visit(const tinyldom2::ZPencil&) override { children_->clear(); }
    void visit(const tinyldom2::ZTopicContainer&) override { children_->clear(); }
    void visit(const tinyldom2::ZSlide&) override { children_->clear(); }
    void visit(const tinyldom2::ZAnimatedImage&) override { children_->clear(); }
    void visit(const tinyldom2::ZSmartObject&) override { children_->clear(); }

private:
    void Take(const tinyldom2::HasChildren& value) { *children_ = value.children(); }

    std::vector<tinyldom2::Ref>* children_;
};

}  // namespace lorimo::viewer
