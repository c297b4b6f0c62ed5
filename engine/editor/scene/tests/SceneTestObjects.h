#pragma once
// Helpers of the scene tests: a view that writes down what it hears and a listener of the scene.

#include <string>
#include <vector>

#include "engine/editor/scene/SceneObjects.h"

namespace lorimo::nimbo::internal::scenetest {

class RecordingView final : public View {
public:
    std::vector<std::string> heard;
    int dirtyMarks = 0;

    void OnTintChanged(const Color& tint) override { heard.push_back("tint " + std::to_string(tint.r)); }
    void OnCornerRadiusChanged(float radius, float previous) override {
        heard.push_back("corner " + std::to_string(radius) + " from " + std::to_string(previous));
    }
    void OnShadowChanged() override { heard.push_back("shadow"); }
    void OnBackgroundShadowChanged() override { heard.push_back("background shadow"); }
    void OnCropBoxChanged() override { heard.push_back("crop"); }
    void OnBackgroundAlphaChanged() override { heard.push_back("background alpha"); }
    void OnMirroredChanged() override { heard.push_back("mirrored"); }
    void OnTextChanged() override { heard.push_back("text"); }
    void OnFontChanged() override { heard.push_back("font"); }
    bool HandleInput(const InputEvent&) override {
        heard.push_back("input");
        return true;
    }
};

class RecordingListener final : public JSceneChangeEvents {
public:
    std::vector<std::string> events;
    void OnObjectCreated(JObject* o) override { events.push_back(std::string("created ") + GetObjectTypeName(o->GetType())); }
    void OnObjectDestroyed(JObject* o) override {
        events.push_back(std::string("destroyed ") + GetObjectTypeName(o->GetType()));
    }
    void OnSceneCleared() override { events.push_back("cleared"); }
};

}  // namespace lorimo::nimbo::internal::scenetest
