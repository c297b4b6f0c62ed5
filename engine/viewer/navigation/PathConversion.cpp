#include "engine/viewer/navigation/PathConversion.h"

#include <optional>

#include "engine/viewer/scene/MediaEntities.h"
#include "engine/viewer/scene/Scene.h"
#include "engine/viewer/scene/TopicContainer.h"
#include "foundation/Log.h"

namespace lorimo::viewer {
namespace tl = tinyldom2;

namespace {

MediaAsset AssetOf(const tl::MediaAsset& asset) { return MediaAssetComponent(asset); }

ZPathSound SoundOf(const tl::PathSound& sound) {
    return ZPathSound{sound.loop(), sound.pathLength(), sound.mediaLength(), AssetOf(sound)};
}

void AppendSounds(const std::vector<tl::PathSound>& sounds, std::vector<ZPathSound>& out) {
    for (const tl::PathSound& sound : sounds) out.push_back(SoundOf(sound));
}

std::string NarrativeOf(const std::optional<std::unique_ptr<tl::Narrative>>& narrative) {
    return narrative && *narrative ? GetNarrativeText(**narrative) : std::string();
}

class NarrativeTextVisitor final : public tl::Narrative::IConstSumVisitor {
public:
    void visit(const tl::UnknownNarrative&) override {
        LogMessage(LOG_ERROR, kLogChannel, "ConvertNarrativeVisitor: unknown narrative type");
    }
    void visit(const tl::PlainTextNarrative& value) override { text = value.text(); }
    std::string text;
};

std::vector<ZObject*> FindObjects(Scene& scene, const std::vector<tl::Ref>& ids) {
    std::vector<ZObject*> found;
    for (const tl::Ref& id : ids) {
        if (ZObject* object = scene.GetEntityStore().Find(id)) found.push_back(object);
    }
    return found;
}

class ActionVisitor final : public tl::PathAction::IConstSumVisitor {
public:
    explicit ActionVisitor(Scene& scene) : scene_(scene) {}

    void visit(const tl::UnknownPathAction&) override {}
    void visit(const tl::FadeInObject& value) override { kind = Single(true, value.target()); }
    void visit(const tl::FadeOutObject& value) override { kind = Single(false, value.target()); }
    void visit(const tl::ZoomToObject& value) override { kind = ZoomToAction{scene_.GetEntityStore().Find(value.target())}; }
    void visit(const tl::ZoomToOverview&) override { kind = ZoomToAction{scene_.GetOverviewEntity()}; }
    void visit(const tl::FadeInObjects& value) override { kind = Several(true, value.targets(), value.targetGroups()); }
    void visit(const tl::FadeOutObjects& value) override { kind = Several(false, value.targets(), value.targetGroups()); }

    std::optional<std::variant<FadeAction, ZoomToAction>> kind;

private:
    FadeAction Single(bool fadeIn, const tl::Ref& id) {
        FadeAction fade{fadeIn, {}};
        if (ZObject* object = scene_.GetEntityStore().Find(id)) fade.objects.push_back(object);
        return fade;
    }
    FadeAction Several(bool fadeIn, const std::vector<tl::Ref>& ids, const std::vector<tl::Ref>& groups) {
        FadeAction fade{fadeIn, FindObjects(scene_, ids)};
        for (const tl::Ref& group : groups) {
            const std::vector<ZObject*> members = scene_.GetGroup(group);
            fade.objects.insert(fade.objects.end(), members.begin(), members.end());
        }
        return fade;
    }

    Scene& scene_;
};

class StepVisitor final : public tl::PathStep::IConstSumVisitor {
public:
    StepVisitor(Scene& scene, PathStep& step) : scene_(scene), step_(step) {}

    void visit(const tl::UnknownPathStep&) override {}
    void visit(const tl::FlyToObject& value) override {
        step_.target = scene_.GetEntityStore().Find(value.target());
        if (!step_.target) {
            LogFormat(LOG_WARN, "ZPath: Target of path step points to nonexistent object: %s",
                      static_cast<const std::string&>(value.target()));
        }
        Convert(value);
    }
    void visit(const tl::FlyToOverview& value) override {
        step_.target = scene_.GetOverviewEntity();
        Convert(value);
    }

private:
    void Convert(const tl::PathStep& value) {
        if (value.sound()) {
            const tl::Sound& sound = *value.sound();
            const int32_t length = value.actions().empty() ? 1 : static_cast<int32_t>(value.actions().size());
            step_.mediaAsset = AssetOf(sound);
            step_.sounds.push_back(ZPathSound{false, length, sound.mediaLength(), step_.mediaAsset});
        }
        step_.presenterNote = NarrativeOf(value.narrative());
        for (const std::unique_ptr<tl::PathAction>& action : value.actions()) {
            if (!action) continue;
            ActionVisitor visitor(scene_);
            action->accept(visitor);
            if (!visitor.kind) continue;
            ZPathAction converted{std::move(*visitor.kind), NarrativeOf(action->narrative()), {}};
            AppendSounds(action->pathSounds(), converted.sounds);
            step_.actions.push_back(std::move(converted));
        }
        AppendSounds(value.pathSounds(), step_.sounds);
    }

    Scene& scene_;
    PathStep& step_;
};

}  // namespace

std::string GetNarrativeText(const tl::Narrative& narrative) {
    NarrativeTextVisitor visitor;
    narrative.accept(visitor);
    return visitor.text;
}

void ConvertPath(ZPath& path, const std::vector<std::unique_ptr<tl::PathStep>>& documentPath,
                 const tl::Sound* backgroundSound, Scene& scene) {
    path.steps.clear();
    for (const std::unique_ptr<tl::PathStep>& documentStep : documentPath) {
        PathStep step;
        if (documentStep) {
            StepVisitor visitor(scene, step);
            documentStep->accept(visitor);
        }
        path.steps.push_back(std::move(step));
    }
    if (backgroundSound && !path.steps.empty()) {
        path.steps.front().sounds.push_back(
            ZPathSound{false, 2147483647, backgroundSound->mediaLength(), AssetOf(*backgroundSound)});
    }
}

}  // namespace lorimo::viewer
