#pragma once
// A stored template: its name, colours, thumbnails, the space of image layers and the
// properties that drive layout, animation, fonts and colours. A document either names a
// catalogue template (LegacyTemplate) or carries the whole Template.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/storage/model/StorageValues.h"
#include "engine/storage/model/TemplateValues.h"
#include "foundation/SerialTypes.h"

namespace lorimo::nimbo::internal::storage {

struct ThumbnailResources {
    std::string resourcePath1x;
    std::string resourcePath2x;
    std::string resourcePath3x;

    template <class V>
    void Serialize(V& v) {
        v.Field(resourcePath1x, "resourcePath1x");
        v.Field(resourcePath2x, "resourcePath2x");
        v.Field(resourcePath3x, "resourcePath3x");
    }
    bool operator==(const ThumbnailResources&) const = default;
};

struct TemplateThumbnails {
    ThumbnailResources normal;
    ThumbnailResources branded;

    template <class V>
    void Serialize(V& v) {
        v.Field(normal, "normal");
        v.Field(branded, "branded");
    }
    bool operator==(const TemplateThumbnails&) const = default;
};

struct SpaceProps {
    float viewModeFadeDuration = 0.0f;

    template <class V>
    void Serialize(V& v) {
        v.Field(viewModeFadeDuration, "viewModeFadeDuration");
    }
    bool operator==(const SpaceProps&) const = default;
};

struct SpaceTransform {
    Vec2 translation;
    Vec2 worldSize;
    float rotation = 0.0f;

    template <class V>
    void Serialize(V& v) {
        v.Field(translation, "translation");
        v.Field(worldSize, "worldSize");
        v.Field(rotation, "rotation");
    }
    bool operator==(const SpaceTransform&) const = default;
};

struct SpaceObjectProps {
    std::string name;
    std::string id;
    std::optional<Tint> tint;

    template <class V>
    void Serialize(V& v) {
        v.Field(name, "name");
        v.Field(id, "id");
        v.Field(tint, "tint");
    }
    bool operator==(const SpaceObjectProps&) const = default;
};

struct SpaceObject {
    SpaceTransform transform;
    std::string imageAssetName;
    SpaceObjectProps props;

    template <class V>
    void Serialize(V& v) {
        v.Field(transform, "transform");
        v.Field(imageAssetName, "imageAssetName");
        v.Field(props, "props");
    }
    bool operator==(const SpaceObject&) const = default;
};

struct GlideSpaceLayerAnimation {
    static constexpr const char* kSerialName = "GlideSpaceLayerAnimation";
    Direction direction = Direction::Up;
    float distance = 0.0f;
    float delay = 0.0f;
    float duration = 0.0f;

    template <class V>
    void Serialize(V& v) {
        v.Field(direction, "direction");
        v.Field(distance, "distance");
        v.Field(delay, "delay");
        v.Field(duration, "duration");
    }
    bool operator==(const GlideSpaceLayerAnimation&) const = default;
};

struct PopSpaceLayerAnimation {
    static constexpr const char* kSerialName = "PopSpaceLayerAnimation";
    float inDuration = 0.0f;
    float outDuration = 0.0f;
    float inScale = 0.0f;
    float outScale = 0.0f;
    float inDelay = 0.0f;
    float outDelay = 0.0f;
    int32_t beatCycleLength = 0;
    int32_t visibleBeat = 0;

    template <class V>
    void Serialize(V& v) {
        v.Field(inDuration, "inDuration");
        v.Field(outDuration, "outDuration");
        v.Field(inScale, "inScale");
        v.Field(outScale, "outScale");
        v.Field(inDelay, "inDelay");
        v.Field(outDelay, "outDelay");
        v.Field(beatCycleLength, "beatCycleLength");
        v.Field(visibleBeat, "visibleBeat");
    }
    bool operator==(const PopSpaceLayerAnimation&) const = default;
};

struct StaticSpaceLayerAnimation {
    static constexpr const char* kSerialName = "StaticSpaceLayerAnimation";
    template <class V>
    void Serialize(V&) {}
    bool operator==(const StaticSpaceLayerAnimation&) const = default;
};

using SpaceLayerAnimation =
    serial::Sum<GlideSpaceLayerAnimation, PopSpaceLayerAnimation, StaticSpaceLayerAnimation>;

struct SpaceLayerProps {
    std::string name;
    std::string id;
    SpaceLayerRegionType regionType = SpaceLayerRegionType::Content;
    SpaceLayerAnimation animation;  // no alternative until set; must be set before writing

    template <class V>
    void Serialize(V& v) {
        v.Field(name, "name");
        v.Field(id, "id");
        v.Field(regionType, "regionType");
        v.Field(animation, "animation");
    }
    bool operator==(const SpaceLayerProps&) const = default;
};

struct SpaceLayer {
    SpaceTransform transform;
    std::vector<SpaceObject> objects;
    SpaceLayerProps props;

    template <class V>
    void Serialize(V& v) {
        v.Field(transform, "transform");
        v.Field(objects, "objects");
        v.Field(props, "props");
    }
    bool operator==(const SpaceLayer&) const = default;
};

struct TemplateSpace {
    Vec2 worldSize;
    std::vector<SpaceLayer> layers;
    SpaceProps props;

    template <class V>
    void Serialize(V& v) {
        v.Field(worldSize, "worldSize");
        v.Field(layers, "layers");
        v.Field(props, "props");
    }
    bool operator==(const TemplateSpace&) const = default;
};

// The stored template properties (the editor keeps its own, differently shaped, TemplateProps).
struct TemplateProps {
    LayoutProps layoutProps;
    AnimationProps animationProps;
    FontProps fontProps;
    ColorProps colorProps;

    template <class V>
    void Serialize(V& v) {
        v.Field(layoutProps, "layoutProps");
        v.Field(animationProps, "animationProps");
        v.Field(fontProps, "fontProps");
        v.Field(colorProps, "colorProps");
    }
    bool operator==(const TemplateProps&) const = default;
};

// A whole template. Its layout and path animation hold no alternative until set, and a template
// cannot be written before both are.
struct Template {
    static constexpr const char* kSerialName = "Template";
    std::string name;
    Palette defaultPalette;
    TemplateSpace space;
    TemplateThumbnails thumbnails;
    TemplateProps props;

    template <class V>
    void Serialize(V& v) {
        v.Field(name, "name");
        v.Field(defaultPalette, "defaultPalette");
        v.Field(thumbnails, "thumbnails");
        v.Field(space, "space");
        v.Field(props, "props");
    }
    bool operator==(const Template&) const = default;
};

// A template of the template catalogue, by its identifier.
struct LegacyTemplate {
    static constexpr const char* kSerialName = "LegacyTemplate";
    std::string name;

    template <class V>
    void Serialize(V& v) {
        v.Field(name, "name");
    }
    bool operator==(const LegacyTemplate&) const = default;
};

}  // namespace lorimo::nimbo::internal::storage
