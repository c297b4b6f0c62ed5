#pragma once
// Which scene objects lie in a rectangle: a linear quadtree over the objects' world bounds in
// which every object sits in the smallest cell that holds it; and the helpers that frame one
// object with a camera.

#include <functional>
#include <unordered_map>
#include <vector>

#include "engine/viewer/scene/Navigation.h"
#include "foundation/Bounds.h"
#include "foundation/QuadTree.h"

namespace lorimo::viewer {

class SceneEntity;
class ZObject;

class SceneSpatialIndex {
public:
    using BoundsFunction = std::function<Box2d(const ZObject*)>;

    // The scene's objects use five levels (341 cells).
    SceneSpatialIndex(const Box2d& bounds, int levels, BoundsFunction boundsOf);

    const Box2d& GetBounds() const { return grid_.bounds; }
    const QuadTreeGrid& GetGrid() const { return grid_; }

    void Insert(ZObject* object);
    // Nothing for an object that is not in the index.
    void Remove(ZObject* object);
    // Appends the objects whose bounds overlap the box (strictly), in no particular order.
    void Query(const Box2d& box, std::vector<ZObject*>& out) const;
    // The objects whose bounds lie inside the box.
    std::vector<ZObject*> QueryContained(const Box2d& box) const;

    // Where an object sits: its cell and its index in that cell; (-1, -1) when it is not indexed.
    std::pair<int, int> GetLocation(const ZObject* object) const;
    const std::vector<ZObject*>& GetCell(int cell) const { return cells_[cell]; }

private:
    void TestCell(int cell, const Box2d& box, std::vector<ZObject*>& out) const;

    QuadTreeGrid grid_;
    std::vector<std::vector<ZObject*>> cells_;
    std::unordered_map<const ZObject*, std::pair<int, int>> locations_;
    BoundsFunction boundsOf_;
};

// The box scaled about its centre; a factor of 0 leaves it unchanged.
Box2d ScaleBoxAboutCenter(const Box2d& box, double factor);

// The object's bounds placed by its transform; with padding, scaled by its padding factor. Empty
// with the identity transform when the object's scale is 0.
PlacedBox PlacedBoxOfObject(const ZObject& object, bool padded);
// The padded placed box widened to the aspect ratio (width / height) around its centre.
PlacedBox FramePlacedBox(const ZObject& object, float aspect);
bool IsUsableFrame(const PlacedBox& placed);
// The camera that frames the object; false when the object cannot be framed.
bool CameraForObject(const ZObject& object, float aspect, Camera& camera);
// The camera with the given rotation (degrees) that frames the entity's world box.
bool CameraForObjectWithRotation(const SceneEntity& entity, float aspect, double rotation, Camera& camera);

}  // namespace lorimo::viewer
