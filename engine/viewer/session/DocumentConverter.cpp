#include "engine/viewer/session/DocumentConverter.h"

#include <algorithm>
#include <cstdio>
#include <utility>

#include "foundation/Log.h"

namespace lorimo::viewer {

namespace tl = tinyldom2;

namespace {

const char* SmartStructureName(const tl::SmartStructure& structure) {
    if (dynamic_cast<const tl::UnknownSmartStructure*>(&structure)) return "<unknown>";
    static const char* const names[] = {"unifiedSmartStructure", "linearSmartStructure", "chainSmartStructure"};
    const int32_t kind = structure.kind();
    return kind >= 0 && kind < 3 ? names[kind] : "<unknown>";
}

}  // namespace

DocumentConverter::DocumentConverter(tl::Lorimo& model) : model_(model) {}

bool DocumentConverter::Convert(tl::Lorimo& model) {
    if (model.lorimoType().index != 1 || model.topicType().index != 2 || model.editorWorkflowMode().index != 23 ||
        model.grouping().index != 0)
        return true;
    DocumentConverter converter(model);
    return converter.Run();
}

std::string DocumentConverter::NextId() {
    char text[32];
    std::snprintf(text, sizeof text, "__converter_id_%04x__", unsigned(idCounter_++));
    return text;
}

tl::StyleBlock& DocumentConverter::BlockOf(const std::string& id) {
    auto [it, inserted] = styleBlocksById_.try_emplace(id);
    if (inserted) styleBlockOrder_.push_back(id);
    return it->second;
}

const tl::ZObject* DocumentConverter::FindSource(const std::string& id) const {
    for (const tl::ZObject* object : sourceObjects_)
        if (object && object->id() == id) return object;
    return nullptr;
}

bool DocumentConverter::Run() {
    for (const auto& object : model_.zObjects()) sourceObjects_.push_back(object.get());
    styleIndex_ = tl::StyleIndex(model_.documentStyle());
    model_.setTopicType(tl::TopicType("WrappedInTopicContainer"));

    for (auto& object : model_.mutableZObjects()) {
        if (const auto* rectangle = dynamic_cast<const tl::ZRectangleFrame*>(object.get())) {
            ConvertFrame(*rectangle, *rectangle);
        } else if (const auto* circle = dynamic_cast<const tl::ZCircleFrame*>(object.get())) {
            ConvertFrame(*circle, *circle);
        } else if (const auto* invisible = dynamic_cast<const tl::ZInvisibleFrame*>(object.get());
                   invisible && invisible->isPage()) {
            auto page = std::make_unique<tl::Page>();
            page->setChildren(invisible->children());
            auto container = std::make_unique<tl::ZTopicContainer>();
            container->setId(invisible->id());
            container->setStyleClasses(invisible->styleClasses());
            container->setTopic(std::move(page));
            newObjects_.push_back(std::move(container));
        } else {
            newObjects_.push_back(std::move(object));
        }
    }
    // The sources are destroyed with the old list; nothing below looks them up.
    sourceObjects_.clear();
    model_.setZObjects(std::move(newObjects_));
    if (failed_) return false;

    auto& declarations = model_.mutableDocumentStyle().mutableStyleDeclarations();
    declarations.reserve(declarations.size() + styleBlockOrder_.size());
    for (const std::string& id : styleBlockOrder_) {
        tl::StyleDeclaration declaration;
        declaration.setStyleSelector(tl::SimpleSelector::forId(id));
        declaration.setStyleBlock(std::move(styleBlocksById_[id]));
        declarations.push_back(std::move(declaration));
    }

    const tl::SimpleSelector baseLine = tl::SimpleSelector::forClass("baseLine");
    const bool declared = std::any_of(declarations.begin(), declarations.end(),
                                      [&](const tl::StyleDeclaration& d) { return d.styleSelector() == baseLine; });
    if (!declared) {
        for (auto& object : model_.mutableZObjects()) {
            if (!object) continue;
            const auto& classes = object->styleClasses();
            if (std::find(classes.begin(), classes.end(), "baseLine") == classes.end()) continue;
            auto& kept = object->mutableStyleClasses();
            kept.erase(std::remove(kept.begin(), kept.end(), "baseLine"), kept.end());
        }
    }
    return true;
}

void DocumentConverter::ConvertFrame(const tl::ZObject& frame, const tl::HasChildrenDeprecated& fields) {
    tl::UniquePtr<tl::Topic> topic;
    auto planet = [&](tl::UniquePtr<tl::SmartStructure> structure) {
        auto position = std::make_unique<tl::WrapChildrenNoBaseline>();
        position->setRotationRad(frame.localToWorld().rotation);
        auto chapter = std::make_unique<tl::PlanetChapter>();
        chapter->setPosition(std::move(position));
        chapter->setSmartStructure(std::move(structure));
        return chapter;
    };
    const auto& smart = fields.smartStructure();
    if (smart && *smart) {
        const auto* linear = dynamic_cast<const tl::LinearSmartStructure*>(smart->get());
        if (!linear) {
            LogFormat(LOG_ERROR, "DocumentConverter: %s",
                      std::string("expected LINEAR_SMART_STRUCTURE but found: ") + SmartStructureName(**smart));
            failed_ = true;
            return;
        }
        auto structure = std::make_unique<tl::LinearSmartStructure>();
        structure->setId(NextId());
        if (linear->baseline()) structure->setBaseline(linear->baseline());
        structure->setChildren(linear->children());
        topic = planet(std::move(structure));
    } else {
        for (const tl::Ref& id : fields.children()) {
            const tl::ZObject* child = FindSource(id);
            if (!child) {
                LogFormat(LOG_ERROR, "DocumentConverter: %s", "invalid zObject reference");
                failed_ = true;
                continue;
            }
            const auto* page = dynamic_cast<const tl::ZInvisibleFrame*>(child);
            if (!page || !page->isPage()) continue;
            const tl::Transform& at = page->localToWorld();
            const bool fourByThree = model_.aspectRatio().index == 1;
            const double fit = fourByThree ? std::max(page->height() / 3, page->width() / 4)
                                           : std::max(page->height() / 9, page->width() / 16);
            auto position = std::make_unique<tl::Absolute>();
            position->setLocalToWorld(tl::Transform{at.x, at.y, at.scale * fit, at.rotation});
            auto chapter = std::make_unique<tl::StackChapter>();
            chapter->setPosition(std::move(position));
            topic = std::move(chapter);
            break;
        }
        if (!topic) {
            LogFormat(LOG_WARN, "ConvertFrame: Fixing frame without page or smart structure");
            auto structure = std::make_unique<tl::LinearSmartStructure>();
            structure->setId(NextId());
            topic = planet(std::move(structure));
        }
    }

    std::vector<tl::TopicChild> children = BuildTopicChildren(frame, fields);
    if (auto* stack = dynamic_cast<tl::StackChapter*>(topic.get()))
        stack->setTopicChildren(std::move(children));
    else if (auto* planetChapter = dynamic_cast<tl::PlanetChapter*>(topic.get()))
        planetChapter->setTopicChildren(std::move(children));

    auto container = std::make_unique<tl::ZTopicContainer>();
    container->setId(frame.id());
    container->setTopic(std::move(topic));
    container->setStyleClasses(frame.styleClasses());
    newObjects_.push_back(std::move(container));

    const tl::StyleRef style = frame.style(styleIndex_);
    BlockOf(frame.id()).setPadding(tl::resolveStylePadding(style));

    for (auto& object : pending_) newObjects_.push_back(std::move(object));
    pending_.clear();
}

std::vector<tl::TopicChild> DocumentConverter::BuildTopicChildren(const tl::ZObject& frame,
                                                                  const tl::HasChildrenDeprecated& fields) {
    const bool single = fields.coverType().index == 1;
    const bool manual = fields.coverType().index == 0;
    const std::string coverId = single && fields.coverObject() ? std::string(*fields.coverObject()) : std::string();
    const bool hasCover = single && fields.coverObject().has_value();
    std::vector<tl::TopicChild> children;
    for (const tl::Ref& id : fields.children()) {
        tl::TopicChild child;
        child.setChild(id);
        if (!fields.enabledZoomReveal()) {
            child.setBehaviour(std::make_unique<tl::Visual>());
        } else {
            const bool cover = (hasCover && id == coverId) ||
                               (manual && std::find(fields.manualCovers().begin(), fields.manualCovers().end(), id) !=
                                              fields.manualCovers().end());
            if (cover)
                child.setBehaviour(std::make_unique<tl::Cover>());
            else
                child.setBehaviour(std::make_unique<tl::Content>());
        }
        children.push_back(std::move(child));
    }

    const auto* rectangular = dynamic_cast<const tl::Rectangular*>(&frame);
    auto shape = std::make_unique<tl::ZShape>();
    shape->setId(NextId());
    shape->setShapeType(tl::ShapeType(dynamic_cast<const tl::ZCircleFrame*>(&frame) ? "oval" : "rectangle"));
    if (rectangular) {
        shape->setHeight(rectangular->height());
        shape->setWidth(rectangular->width());
    }
    shape->setLocalToWorld(frame.localToWorld());
    shape->setStyleClasses(frame.styleClasses());

    const tl::StyleRef style = frame.style(styleIndex_);
    tl::StyleBlock& block = BlockOf(shape->id());
    block.setColor(tl::resolveStyleColor(style));
    block.setFillType(tl::resolveStyleFillType(style));
    block.setAlpha(tl::resolveStyleAlpha(style));
    block.setGradEndAlpha(tl::resolveStyleGradEndAlpha(style));
    block.setGradEndColor(tl::resolveStyleGradEndColor(style));
    block.setGradStartAlpha(tl::resolveStyleGradStartAlpha(style));
    block.setGradStartColor(tl::resolveStyleGradStartColor(style));
    block.setBorderThickness(tl::resolveStyleBorderThickness(style));
    block.setBorderAlpha(tl::resolveStyleBorderAlpha(style));
    block.setBorderColor(tl::resolveStyleBorderColor(style));
    block.setThickness(tl::resolveStyleThickness(style));
    block.setPadding(tl::resolveStylePadding(style));

    tl::TopicChild outline;
    outline.setChild(shape->id());
    outline.setBehaviour(std::make_unique<tl::Visual>());
    children.push_back(std::move(outline));
    pending_.push_back(std::move(shape));
    return children;
}

}  // namespace lorimo::viewer
