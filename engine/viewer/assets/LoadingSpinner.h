#pragma once
// A rotating loading picture in a render scene, shown by the video views while a video loads.
// All live spinners turn together through Tick; a spinner stays invisible until its picture has
// loaded. Main thread only.

#include <cstdint>

#include "engine/render/models/RenderModel.h"
#include "foundation/ObjectId.h"
#include "foundation/Path.h"

namespace lorimo::render {
class Entity;
class ImageResource;
class ModelManager;
class Scene;
}  // namespace lorimo::render

namespace lorimo::common {

class ModelMaps;

class LoadingSpinner {
public:
    static constexpr const char* kImageName = "__loading";

    // The picture is resources/images/loading.png, shared by every spinner through the maps.
    LoadingSpinner(render::Scene& scene, ModelMaps& maps, render::ModelManager& models, const Path& resources);
    ~LoadingSpinner();
    LoadingSpinner(const LoadingSpinner&) = delete;
    LoadingSpinner& operator=(const LoadingSpinner&) = delete;

    void SetPosition(double x, double y);
    void SetAngle(float radians);
    // One turn per unit of t.
    void SetPhase(double t);
    // The side of the square the picture fills.
    void SetSize(double size);
    void AddTo(render::Entity& parent);
    void InsertBefore(render::Entity& sibling);

    // Turns every live spinner to the phase t; true while at least one spinner lives.
    static bool Tick(double t);

    render::Entity* GetEntity() const { return entity_; }
    float GetAngle() const { return angle_; }

private:
    void UpdateTransform();
    void OnLoaded(bool success);

    render::Scene& scene_;
    double x_ = 0;
    double y_ = 0;
    float angle_ = 0;
    double size_ = 100.0;
    render::ImageResource* image_ = nullptr;
    render::RenderModelPtr model_;
    render::Entity* entity_ = nullptr;
    ObjectId loadCallback_;
    bool waitingForLoad_ = false;
};

}  // namespace lorimo::common
