// Building the scene's view model from a loaded document, in a fixed series of passes.

#include <unordered_map>

#include "engine/viewer/scene/Document.h"
#include "engine/viewer/scene/EntityCreation.h"
#include "engine/viewer/scene/MediaEntities.h"
#include "engine/viewer/scene/Scene.h"
#include "engine/viewer/scene/SceneBackground.h"
#include "engine/viewer/scene/ShapeEntities.h"
#include "engine/viewer/scene/TopicBuilding.h"
#include "engine/viewer/scene/TopicContainer.h"
#include "foundation/Log.h"

namespace lorimo::viewer {
namespace tl = tinyldom2;

// What an object was made from: a document object, or the root's overview record for the
// overview entity.
struct Scene::Source {
    const tl::ZObject* object = nullptr;
    const tl::Overview* overview = nullptr;
};

namespace {

enum DocumentType { kConvertedFromCore = 0, kVemba = 1, kUnknownType = -1 };

DocumentType TypeOf(const tl::Lorimo& root) {
    const tl::LorimoType& type = root.lorimoType();
    if (type.extensionLevel() == 2) return kUnknownType;
    return type.index == 0 ? kConvertedFromCore : type.index == 1 ? kVemba : kUnknownType;
}

bool IsOverviewContainer(const ZObject* object) {
    return IsTopicContainer(object) && static_cast<const ZTopicContainer*>(object)->GetTopic().GetTag() == kTopicPlain;
}

bool HasGroup(const std::vector<tl::Group>* groups, const std::string& id) {
    if (!groups) return false;
    for (const tl::Group& group : *groups) {
        if (group.id() == id) return true;
    }
    return false;
}

// The group list of a topic that declares groups for children of one behaviour.
class TopicGroupsVisitor final : public tl::Topic::IConstSumVisitor {
public:
    explicit TopicGroupsVisitor(int32_t behaviour) : behaviour_(behaviour) {}
    const std::vector<tl::Group>* groups = nullptr;

    void visit(const tl::UnknownTopic&) override {}
    void visit(const tl::Page& value) override {
        if (behaviour_ == kBehaviourContent) groups = &value.contentGroups();
    }
    void visit(const tl::StackChapter& value) override { Chapter(value); }
    void visit(const tl::PlanetChapter& value) override { Chapter(value); }

private:
    void Chapter(const tl::HasTopicGroups& value) {
        switch (behaviour_) {
            case kBehaviourContent: groups = &value.contentGroups(); break;
            case kBehaviourCover: groups = &value.coverGroups(); break;
            case kBehaviourVisual: groups = &value.visualGroups(); break;
            case kBehaviourMaster: groups = &value.masterGroups(); break;
            case kBehaviourSurface: groups = &value.surfaceGroups(); break;
            default: break;
        }
    }

    int32_t behaviour_;
};

}  // namespace

void Scene::SetDocument(Document* document, const ViewerConfig& config) {
    Reset();
    config_ = config;
    document_ = document;
    if (document_) CreateViewModel();
}

void Scene::CreateViewModel() {
    LogFormat(LOG_INFO, "Scene::CreateViewModel() start");
    SourceMap sources;
    sources.max_load_factor(1.0f);
    CreateZObjectEntities(sources);
    switch (TypeOf(document_->GetRoot())) {
        case kVemba:
            BuildTopics(sources);
            LinkFrameChildren(sources);
            AttachToOverview();
            break;
        case kConvertedFromCore: LinkGroupChildren(sources); break;
        case kUnknownType: break;
    }
    CollectGroups(sources);
    LogFormat(LOG_INFO, "Scene::CreateViewModel(): created %d entities", static_cast<int>(store_.Size()));
    CreateBackgroundFromDocument();
    ResetContentLayer();
    ResetPresenterLayer();
    BuildSpatialIndex();
    movedObjects_.clear();
    EndChangeRound();
    LogFormat(LOG_INFO, "Scene::CreateViewModel() finish");
}

void Scene::CreateZObjectEntities(SourceMap& sources) {
    const tl::Lorimo& root = document_->GetRoot();
    const ConversionFlags flags = ConversionFlags::ForDocument(root);
    if (TypeOf(root) == kVemba) CreateOverview(sources);
    document_->ReportFontClasses([this](const std::string& name, const FontFaceId& face) { AddFontClass(name, face); });

    const EntityCreationContext context{this, &flags, &document_->GetStyleIndex(), &store_};
    for (const tl::UniquePtr<tl::ZObject>& entry : root.zObjects()) {
        ZObject* object = nullptr;
        if (entry) {
            CreateEntityVisitor visitor(context, object);
            entry->accept(visitor);
        }
        if (!object) {
            LogFormat(LOG_ERROR, "Failed to load a LDOM ZObject \"%s\"", entry ? entry->id() : std::string());
            continue;
        }
        if (object->GetType() == kZVideoEmbedded) {
            static_cast<ZVideoEmbedded*>(object)->SetDownloadAllowed(!config_.disableVideoDownload);
        } else if (object->GetType() == kZVideoExternal) {
            auto* video = static_cast<ZVideoExternal*>(object);
            video->SetDownloadAllowed(!config_.disableVideoDownload);
            const bool button = video->GetSourceKind() == kVideoFile ? config_.showEmbeddedVideoPlayButton
                                                                     : config_.showExternalVideoPlayButton;
            video->SetPlayButtonEnabled(!config_.disableVideoDownload && button);
        }
        AddZObject(object);
        sources[object] = Source{entry.get(), nullptr};
    }
}

void Scene::AddZObject(ZObject* object) {
    const int32_t n = static_cast<int32_t>(objects_.size());
    bool visible = true;
    if (const ConnectorComponent* connector = object->GetConnectorComponent(); connector && connector->degenerateInvisible) {
        visible = false;
    } else if (const PossiblyPlaceholderComponent* placeholder = object->GetPossiblyPlaceholderComponent();
               placeholder && placeholder->isPlaceholder) {
        visible = placeholder->showPlaceholderInPresentMode;
    }
    object->SetVisible(visible);
    object->SetDepth(1000 + n);
    object->SetSceneIndex(n);
    objects_.push_back(object);
}

void Scene::CreateOverview(SourceMap& sources) {
    ZTopicContainer* overview = store_.Create<ZTopicContainer>(this, std::string("__overview__"), kTopicPlain);
    overviewTopic_ = &overview->GetTopic();
    const tl::Overview& record = document_->GetRoot().overview();
    const std::optional<SimilarityTransform> placement = OptionalTransformFromLdom(record.minimumScale());
    const std::optional<Box2d> fixed = FromLdomType(record.overviewBounds().get());
    if (fixed) {
        overview->SetBoundsMode(TopicBoundsFixed{*fixed});
    } else if (placement) {
        // A 16:9 rectangle placed by the overview's transform.
        const OrientedBox placed(Box2d(-8.0, -4.5, 8.0, 4.5), *placement);
        overview->SetBoundsMode(TopicBoundsUnion{placed.GetBoundingBox()});
    } else {
        overview->SetBoundsMode(TopicBoundsUnion{});
    }
    AddZObject(overview);
    sources[overview] = Source{nullptr, &record};
}

void Scene::LinkGroupChildren(const SourceMap& sources) {
    std::vector<tl::Ref> ids;
    for (ZObject* object : objects_) {
        if (!object->CanHaveChildren()) continue;
        const auto it = sources.find(object);
        if (it == sources.end() || !it->second.object) continue;
        CollectChildrenVisitor visitor(&ids);
        it->second.object->accept(visitor);
        std::vector<ZObject*> children = ObjectsFromIds(*this, ids);
        for (ZObject* child : children) child->SetParent(object);
        object->SetChildren(std::move(children));
    }
}

void Scene::BuildTopics(const SourceMap& sources) {
    for (ZObject* object : objects_) {
        if (object->GetType() != kZTopicContainer) continue;
        const auto it = sources.find(object);
        if (it == sources.end()) continue;
        auto* container = static_cast<ZTopicContainer*>(object);
        if (const tl::ZObject* source = it->second.object) {
            const tl::Topic* topic = static_cast<const tl::ZTopicContainer*>(source)->topic().get();
            if (!topic) continue;
            BuildTopicVisitor visitor(*this, *container);
            topic->accept(visitor);
        } else if (const tl::Overview* overview = it->second.overview) {
            if (overview->smartStructure()) {
                container->GetTopic().SetSmartStructureObject(
                    ConvertSmartStructure(*this, overview->smartStructure()->get()));
            }
        }
    }
}

void Scene::LinkFrameChildren(const SourceMap& sources) {
    for (ZObject* object : objects_) {
        if (object->GetType() != kZSmartObjectFrame) continue;
        const auto it = sources.find(object);
        if (it == sources.end() || !it->second.object) continue;
        const auto* smart = static_cast<const tl::ZSmartObject*>(it->second.object);
        const auto* description = dynamic_cast<const tl::Frame*>(smart->description().get());
        if (!description) continue;
        auto* frame = static_cast<ZSmartObjectFrame*>(object);
        auto resolve = [&](const std::vector<tl::Ref>& ids, int32_t role) {
            std::vector<ZObject*> found;
            for (const tl::Ref& id : ids) {
                ZObject* child = FindObject(id);
                if (!child) {
                    LogFormat(LOG_WARN, "Missing frame child \"%s\" from scene", id);
                    continue;
                }
                child->SetFrame(frame);
                child->SetFrameRole(role);
                found.push_back(child);
            }
            return found;
        };
        std::vector<ZObject*> background = resolve(description->backgroundChildren(), 2);
        std::vector<ZObject*> content = resolve(description->contentChildren(), 1);
        if (!description->backgroundVisible()) {
            for (ZObject* child : background) child->SetVisible(false);
        }
        frame->SetBackgroundChildren(std::move(background));
        frame->SetContentChildren(std::move(content));
    }
}

void Scene::AttachToOverview() {
    ZTopicContainer* overview = GetOverviewEntity();
    if (!overview) return;
    TopicNode& topic = overview->GetTopic();
    for (ZObject* object : objects_) {
        if (object->HasParent() || IsOverviewContainer(object)) continue;
        object->SetParent(overview);
        overview->AddChild(object);
        topic.AddContentObject(object);
        if (IsTopicContainer(object)) {
            TopicNode& sub = static_cast<ZTopicContainer*>(object)->GetTopic();
            topic.AddSubtopic(&sub);
            sub.SetParentTopic(&topic);
        }
    }
}

void Scene::CollectGroups(const SourceMap& sources) {
    const tl::Overview& overviewRecord = document_->GetRoot().overview();
    for (ZObject* object : objects_) {
        const auto it = sources.find(object);
        if (it == sources.end() || !it->second.object) continue;
        const tl::Maybe<tl::Ref>& groupId = it->second.object->groupId();
        if (!groupId) continue;
        const ZObject* parent = object->GetParent();
        if (!parent) continue;  // membership is decided by the parent alone
        bool declared = false;
        if (IsOverviewContainer(parent)) {
            declared = HasGroup(&overviewRecord.contentGroups(), *groupId);
        } else if (IsTopicContainer(parent)) {
            const auto parentSource = sources.find(parent);
            if (parentSource != sources.end() && parentSource->second.object) {
                const tl::Topic* topic =
                    static_cast<const tl::ZTopicContainer*>(parentSource->second.object)->topic().get();
                if (topic) {
                    TopicGroupsVisitor visitor(object->GetTopicBehaviour());
                    topic->accept(visitor);
                    declared = HasGroup(visitor.groups, *groupId);
                }
            }
        } else {
            LogFormat(LOG_WARN, "Object's (%s) parent (%s) is not a ZTopicContainer", object->GetId(), parent->GetId());
        }
        if (declared) groups_[*groupId].push_back(object);
    }
    for (auto& [id, members] : groups_) {
        if (members.size() < 2) members.clear();
    }
}

void Scene::CreateBackgroundFromDocument() {
    const tl::Lorimo& root = document_->GetRoot();
    background_ = CreateBackground(root.background(), document_->GetStyleIndex(), ConversionFlags::ForDocument(root));
}

}  // namespace lorimo::viewer
