#pragma once
// The scene's background: a fill, a blend mode and image or SWF graphics layers ordered by depth,
// converted from the document's background record.

#include <memory>
#include <vector>

#include "engine/viewer/scene/Conversion.h"
#include "engine/viewer/scene/MediaEntities.h"
#include "engine/viewer/scene/SceneEntity.h"

namespace lorimo::viewer {

class BackgroundLayer : public MediaAssetComponent {
public:
    enum Kind : int32_t { kImage = 1, kSwfGraphics = 2 };
    virtual ~BackgroundLayer() = default;
    virtual Box2f GetLocalBounds() const = 0;

    int32_t GetKind() const { return kind_; }
    const SimilarityTransform& GetTransform() const { return transform_; }
    const Color& GetTint() const { return tint_; }
    double GetDepth() const { return depth_; }
    double GetFadeScale() const { return fadeScale_; }

protected:
    BackgroundLayer(const tinyldom2::BackgroundLayer& layer, tinyldom2::StyleRef style, int32_t kind);

private:
    int32_t kind_;
    SimilarityTransform transform_;
    Color tint_;
    double depth_;
    double fadeScale_;
};

class BackgroundImage final : public BackgroundLayer, public ImageComponent {
public:
    BackgroundImage(const tinyldom2::BackgroundImage& layer, tinyldom2::StyleRef style);
    Box2f GetLocalBounds() const override { return GetScaledImageBounds(); }
};

class BackgroundSwfGraphics final : public BackgroundLayer, public SwfGraphicsComponent {
public:
    BackgroundSwfGraphics(const tinyldom2::BackgroundSwfGraphics& layer, tinyldom2::StyleRef style,
                          const ConversionFlags& flags);
    Box2f GetLocalBounds() const override { return GetSwfBounds(); }
    bool GetSwfFlag2() const { return swfFlag2_; }
    bool GetSwfFlag3() const { return swfFlag3_; }

private:
    bool swfFlag2_;
    bool swfFlag3_;
};

struct SceneBackground {
    enum BlendMode : int32_t { kUnknown = 0, kOpaque = 1, kFadeBetweenTransparentLayers = 2, kAllLayersFullAlpha = 3 };
    HasFillComponent fill;
    int32_t blendMode = kUnknown;
    std::vector<std::unique_ptr<BackgroundLayer>> layers;  // ascending by depth
    float opacity = 1.0f;
};

// The layer of one document background layer; nothing for an unknown kind.
std::unique_ptr<BackgroundLayer> CreateBackgroundLayer(const tinyldom2::BackgroundLayer& layer,
                                                       tinyldom2::StyleIndex& styles, const ConversionFlags& flags);
std::unique_ptr<SceneBackground> CreateBackground(const tinyldom2::Background& background,
                                                  tinyldom2::StyleIndex& styles, const ConversionFlags& flags);

}  // namespace lorimo::viewer
