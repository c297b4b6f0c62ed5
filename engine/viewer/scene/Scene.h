#pragma once
// The part of the viewer scene that its entities report to: the dirty flag with the camera last
// drawn, the objects whose bounds moved since the last frame with the listeners that hear about
// them, and the document's font table.

#include <cstdint>
#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/viewer/scene/Conversion.h"

namespace lorimo::viewer {

class ZObject;

// A camera: position, rotation in degrees and the size of its view, in world units.
struct Camera {
    double x = 0;
    double y = 0;
    double rotation = 0;
    double sizeX = 0;
    double sizeY = 0;
    bool operator==(const Camera&) const = default;
};

class Scene {
public:
    using MovedListener = std::function<void(const std::vector<ZObject*>&)>;

    Scene();
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    // Font table: a later report of a name replaces the earlier one.
    void AddFontClass(const std::string& name, const FontFaceId& face);
    const FontTable& GetFontTable() const { return fontTable_; }

    // Moved objects, in the order of the reports; an object may appear more than once.
    void MarkMoved(ZObject* object) { movedObjects_.push_back(object); }
    const std::vector<ZObject*>& GetMovedObjects() const { return movedObjects_; }

    // Ids start at 1 and are never reused while the scene lives.
    uint32_t AddMovedListener(MovedListener listener);
    void RemoveMovedListener(uint32_t id);

    // The current camera, which IsDirty compares with the camera last drawn.
    void SetCamera(const Camera& camera) { camera_ = camera; }
    const Camera& GetCamera() const { return camera_; }

    bool IsDirty();
    void SetDirty() { dirty_ = true; }
    void MarkClean();

private:
    FontTable fontTable_;
    std::vector<ZObject*> movedObjects_;
    std::unordered_map<uint32_t, MovedListener> movedListeners_;
    uint32_t listenerIdCounter_ = 0;
    Camera camera_;
    Camera lastDrawnCamera_;
    bool dirty_ = true;
};

}  // namespace lorimo::viewer
