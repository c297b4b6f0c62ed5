#include "engine/viewer/scene/SceneBackground.h"

#include <algorithm>
#include <cmath>

#include "engine/document/StyleProperties.h"

namespace lorimo::viewer {
namespace tl = tinyldom2;

namespace {

// Model BackgroundLayerType entries in table order: all-layers-full-alpha, fade-between-
// transparent-layers, opaque.
int32_t BlendModeOf(const tl::BackgroundLayerType& type) {
    if (type.extensionLevel() == 2) return SceneBackground::kUnknown;
    switch (type.index) {
        case 0: return SceneBackground::kAllLayersFullAlpha;
        case 1: return SceneBackground::kFadeBetweenTransparentLayers;
        case 2: return SceneBackground::kOpaque;
        default: return SceneBackground::kUnknown;
    }
}

}  // namespace

BackgroundLayer::BackgroundLayer(const tl::BackgroundLayer& layer, tl::StyleRef style, int32_t kind)
    : MediaAssetComponent(layer),
      kind_(kind),
      transform_(TransformFromLdom(layer.localToWorld())),
      tint_(ColorFilterOfStyle(style)),
      depth_(layer.depth()),
      fadeScale_(layer.fadeScale()) {}

BackgroundImage::BackgroundImage(const tl::BackgroundImage& layer, tl::StyleRef style)
    : BackgroundLayer(layer, style, kImage), ImageComponent(layer) {}

BackgroundSwfGraphics::BackgroundSwfGraphics(const tl::BackgroundSwfGraphics& layer, tl::StyleRef style,
                                             const ConversionFlags& flags)
    : BackgroundLayer(layer, style, kSwfGraphics),
      SwfGraphicsComponent(layer),
      swfFlag2_(flags.flags[2]),
      swfFlag3_(flags.flags[3]) {}

std::unique_ptr<BackgroundLayer> CreateBackgroundLayer(const tl::BackgroundLayer& layer, tl::StyleIndex& styles,
                                                       const ConversionFlags& flags) {
    struct CreateBackgroundLayerVisitor final : tl::BackgroundLayer::IConstSumVisitor {
        tl::StyleIndex& styles;
        const ConversionFlags& flags;
        std::unique_ptr<BackgroundLayer> result;
        CreateBackgroundLayerVisitor(tl::StyleIndex& s, const ConversionFlags& f) : styles(s), flags(f) {}
        void visit(const tl::UnknownBackgroundLayer&) override {}
        void visit(const tl::BackgroundImage& image) override {
            result = std::make_unique<BackgroundImage>(image, image.style(styles));
        }
        void visit(const tl::BackgroundSwfGraphics& swf) override {
            result = std::make_unique<BackgroundSwfGraphics>(swf, swf.style(styles), flags);
        }
    } visitor(styles, flags);
    layer.accept(visitor);
    return std::move(visitor.result);
}

std::unique_ptr<SceneBackground> CreateBackground(const tl::Background& background, tl::StyleIndex& styles,
                                                  const ConversionFlags& flags) {
    auto result = std::make_unique<SceneBackground>();
    result->fill = HasFillComponent(background.style(styles));
    result->blendMode = BlendModeOf(background.layerType());
    result->opacity = 1.0f;
    for (const auto& layer : background.layers()) {
        if (!layer) continue;
        if (auto made = CreateBackgroundLayer(*layer, styles, flags)) result->layers.push_back(std::move(made));
    }
    // A NaN depth would break the ordering the sort needs: such layers go last.
    std::sort(result->layers.begin(), result->layers.end(), [](const auto& a, const auto& b) {
        const double da = a->GetDepth(), db = b->GetDepth();
        if (std::isnan(da) || std::isnan(db)) return !std::isnan(da) && std::isnan(db);
        return da < db;
    });
    return result;
}

}  // namespace lorimo::viewer
