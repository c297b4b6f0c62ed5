#pragma once
// Turns one loaded (and merged) SWF into prefab data: image records for the exported images,
// models for shapes, images and texts, the glyph outlines, and a tree of entity nodes with
// transforms, colour transforms and masks built from the main timeline and the sprites it
// places. Missing definitions are logged and skipped; a sprite that places itself, directly or
// through other sprites, is not entered again. Runs on the load's worker thread and touches no
// files.

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "engine/render/scene/Prefab.h"
#include "engine/vector/loader/SWFContent.h"
#include "foundation/Bounds.h"
#include "foundation/Size.h"

namespace lorimo::xvg {

// The prefab data of one SWF with its stage size in pixels and its bounds (pixels; left empty by
// the factory).
struct SWFPrefabData {
    render::PrefabData data;
    Box2f bounds;
    TSize<float> size;
};

class SWFEntityFactory {
public:
    // With a budget, every copy baked for a placement counts its points against it; once the
    // budget stops the walk stops, and the prefab is unfinished, to be dropped.
    static SWFPrefabData CreatePrefabData(const std::string& resourceName, SWFContent content,
                                          swf::SWFBudget* budget = nullptr);

    // Finds the text definitions that placements name.
    class TextEntityFactory {
    public:
        explicit TextEntityFactory(const SWFContent& content) : content_(content) {}
        // Null, with one WARN line, when the id names no text.
        const SWFTextDef* GetTextDef(int32_t id) const;

    private:
        const SWFContent& content_;
    };

private:
    SWFEntityFactory(const std::string& resourceName, SWFContent content, swf::SWFBudget* budget);

    void CreateEntities(int32_t parent, const Transform2Dd& accumulated, const std::vector<SWFInstance>& list,
                        bool clip);
    int32_t CreateShapeEntity(const SWFInstance& e, const Transform2Dd& accumulated);
    int32_t CreateTextEntity(const SWFInstance& e);
    int32_t CreateImageEntity(const SWFInstance& e);
    int32_t CreateEntityGroup(const SWFInstance& e, const Transform2Dd& accumulated, bool clip);

    const std::string& name_;
    SWFContent content_;
    render::PrefabData data_;
    struct ImageEntry {
        int32_t index = -1;
        int32_t width = 0, height = 0;
    };
    std::map<int32_t, ImageEntry> imageById_;
    std::map<int32_t, int32_t> shapeModelById_;
    std::map<int32_t, int32_t> textModelById_;
    std::map<std::pair<int32_t, uint32_t>, int32_t> glyphPosition_;
    std::vector<int32_t> spritePath_;  // sprites being entered, outermost first
    int64_t placed_ = 0;                // instances walked so far
    bool limitWarned_ = false;
    swf::SWFBudget* budget_;
};

}  // namespace lorimo::xvg
