#include "engine/vector/loader/SWFEntityFactory.h"

#include <algorithm>
#include <cmath>

#include "engine/vector/loader/XVGMerger.h"
#include "foundation/FormatString.h"
#include "foundation/Log.h"

namespace lorimo::xvg {

namespace {

constexpr const char* kChannel = "lorimo_log:default";

template <class... Args>
void Warn(const char* format, const Args&... args) {
    Log(LOG_WARN, kChannel, FormatString(format, args...));
}

// The keys of a map in ascending order, so that the lists of the prefab do not depend on the
// hash maps' iteration order.
template <class Map>
std::vector<int32_t> SortedKeys(const Map& map) {
    std::vector<int32_t> keys;
    keys.reserve(map.size());
    for (const auto& [key, value] : map) keys.push_back(key);
    std::sort(keys.begin(), keys.end());
    return keys;
}

render::Affine2D ToAffine(const Transform2Df& t) {
    return {double(t.a), double(t.b), double(t.c), double(t.d), double(t.tx), double(t.ty)};
}

Cxform ToCxform(const SWFInstance& e) {
    return Cxform({e.colorMultiply[0], e.colorMultiply[1], e.colorMultiply[2], e.colorMultiply[3]},
                  {e.colorAdd[0], e.colorAdd[1], e.colorAdd[2], e.colorAdd[3]});
}

// |a| = |d| and c = −b: a rotation with a uniform scale (and perhaps a mirror), under which a
// stroke width stays one number.
bool IsSimilarity(const Transform2Dd& t) { return std::fabs(t.a) == std::fabs(t.d) && t.c == -t.b; }

// 0xRRGGBBAA to the prefab's byte order, red in the lowest byte.
uint32_t ReverseBytes(uint32_t v) {
    return (v >> 24) | ((v >> 8) & 0x0000FF00u) | ((v << 8) & 0x00FF0000u) | (v << 24);
}

}  // namespace

const SWFTextDef* SWFEntityFactory::TextEntityFactory::GetTextDef(int32_t id) const {
    auto it = content_.texts.find(id);
    if (it == content_.texts.end()) {
        Warn("SWFEntityFactory::TextEntityFactory::GetTextDef: text def ID %d not found", id);
        return nullptr;
    }
    return &it->second;
}

SWFEntityFactory::SWFEntityFactory(const std::string& resourceName, SWFContent content, swf::SWFBudget* budget)
    : name_(resourceName), content_(std::move(content)), budget_(budget) {}

SWFPrefabData SWFEntityFactory::CreatePrefabData(const std::string& resourceName, SWFContent content,
                                                 swf::SWFBudget* budget) {
    SWFEntityFactory factory(resourceName, std::move(content), budget);
    SWFContent& c = factory.content_;
    render::PrefabData& data = factory.data_;

    // Images, named after the resource so that loaders sharing a folder do not collide.
    for (int32_t id : SortedKeys(c.images)) {
        const SWFImageDef& image = c.images[id];
        const int32_t index = data.AddImage(render::PrefabImageRecord::Make(
            resourceName + "-bitmap-" + std::to_string(id), image.path, false));
        factory.imageById_[id] = {index, image.width, image.height};
    }

    // Shapes: bitmap fills name their image by its index in the prefab.
    for (int32_t id : SortedKeys(c.shapes)) {
        render::PrefabShapeDesc desc;
        desc.shape = std::move(c.shapes[id].shape);
        desc.bitmapImages.assign(desc.shape.fillStyles.size(), -1);
        for (size_t i = 0; i < desc.shape.fillStyles.size(); ++i) {
            render::BitmapFillDef* bitmap = desc.shape.fillStyles[i].GetBitmapFill();
            if (!bitmap) continue;
            auto image = factory.imageById_.find(bitmap->kind);
            if (image == factory.imageById_.end()) {
                Warn("SWFEntityFactory: can't find bitmapFill image resource id %s in %s", bitmap->kind, resourceName);
                bitmap->kind = -1;
                continue;
            }
            bitmap->kind = image->second.index;
            desc.bitmapImages[i] = image->second.index;
            data.images[size_t(image->second.index)].flag = true;
        }
        factory.shapeModelById_[id] = data.AddModelDesc(std::move(desc));
    }

    for (const auto& [fontId, map] : c.fontGlyphs)
        for (const auto& [glyphIndex, position] : map.glyphs) factory.glyphPosition_[{fontId, glyphIndex}] = position;

    data.glyphs.reserve(c.glyphOutlines.size());
    for (render::Path2D& outline : c.glyphOutlines) data.glyphs.push_back(std::move(static_cast<VectorPathData&>(outline)));
    c.glyphOutlines.clear();

    for (int32_t id : SortedKeys(c.texts)) {
        const SWFTextDef& text = c.texts[id];
        render::PrefabTextDesc desc;
        desc.bounds = Box2f(text.bounds.minX / kTwipsPerPixel, text.bounds.minY / kTwipsPerPixel,
                            text.bounds.maxX / kTwipsPerPixel, text.bounds.maxY / kTwipsPerPixel);
        for (const SWFGlyphInstance& glyph : text.glyphs) {
            auto position = factory.glyphPosition_.find({glyph.fontId, glyph.glyphIndex});
            if (position == factory.glyphPosition_.end()) {
                Warn("SWFEntityFactory: Glyph %s:%s not found", glyph.fontId, glyph.glyphIndex);
                continue;
            }
            desc.glyphs.push_back({glyph.x, glyph.y, glyph.scale, ReverseBytes(glyph.color), position->second});
        }
        factory.textModelById_[id] = data.AddModelDesc(std::move(desc));
    }

    const int32_t root = data.AddEntityNode().index;
    factory.CreateEntities(root, Transform2Dd(), c.displayList, true);

    SWFPrefabData result;
    result.size = {c.width / kTwipsPerPixel, c.height / kTwipsPerPixel};
    result.data = std::move(data);
    return result;
}

void SWFEntityFactory::CreateEntities(int32_t parent, const Transform2Dd& accumulated,
                                      const std::vector<SWFInstance>& list, bool clip) {
    std::vector<int32_t> groups{parent};
    std::vector<int32_t> masks;
    std::vector<uint16_t> clipDepths;
    for (size_t i = 0; i < list.size(); ++i) {
        if (budget_ && budget_->IsStopped()) break;
        if (++placed_ > kMaxPlacedInstances) {
            if (!limitWarned_) Warn("SWFEntityFactory: more than %d placed instances, the rest left out", kMaxPlacedInstances);
            limitWarned_ = true;
            break;
        }
        const SWFInstance& e = list[i];
        const int32_t group = groups.back();
        int32_t node = -1;
        switch (e.kind) {
            case SWFInstanceKind::Shape: node = CreateShapeEntity(e, accumulated); break;
            case SWFInstanceKind::Text: node = CreateTextEntity(e); break;
            case SWFInstanceKind::Sprite: node = CreateEntityGroup(e, accumulated, clip); break;
            case SWFInstanceKind::Image: node = CreateImageEntity(e); break;
            default: break;
        }
        if (node >= 0) {
            data_.nodes[size_t(node)].SetColorTransform(ToCxform(e));
            data_.AddChild(group, node);
        }
        if (!clip) continue;
        if (e.clipDepth != 0) {
            // The entries this layer clips go into a new sibling group that it masks.
            const int32_t clipped = data_.AddEntityNode().index;
            data_.AddChild(group, clipped);
            groups.push_back(clipped);
            masks.push_back(node);
            clipDepths.push_back(e.clipDepth);
        }
        while (!clipDepths.empty()) {
            const uint16_t c = clipDepths.back();
            if (c < e.depth) break;
            if (i + 1 < list.size() && c >= list[i + 1].depth) break;
            data_.nodes[size_t(groups.back())].SetMaskIndex(masks.back());
            groups.pop_back();
            masks.pop_back();
            clipDepths.pop_back();
        }
    }
}

int32_t SWFEntityFactory::CreateShapeEntity(const SWFInstance& e, const Transform2Dd& accumulated) {
    if (!content_.shapes.count(e.characterId)) {
        Warn("SWFEntityFactory::CreateShapeEntity: def ID %d not found", e.characterId);
        return -1;
    }
    const int32_t model = shapeModelById_[e.characterId];
    const render::PrefabShapeDesc* desc = data_.GetShapeDesc(model);
    if (!desc) return -1;

    // The shape as it reaches the prefab's root: the placement under the groups above it.
    const Transform2Dd full = accumulated * e.matrix.Cast<double>();
    bool scalingStroke = false;
    for (const render::Shape2DPath& path : desc->shape.paths) {
        if (path.lineStyle < 0 || size_t(path.lineStyle) >= desc->shape.lineStyles.size()) continue;
        const float width = desc->shape.lineStyles[size_t(path.lineStyle)].width;
        if (width == -1.0f) continue;
        // Hairlines (0) keep one pixel under any transform; only real widths need the bake.
        scalingStroke = width > 0.0f;
        break;
    }
    if (scalingStroke && !IsSimilarity(full)) {
        // A stroke under a transform that is not a similarity cannot keep one width: the
        // transform is baked into the geometry and the node undoes the groups above it. Each
        // such placement is a copy of the whole shape, counted before it is made.
        if (budget_ && !budget_->TakePoints(int64_t(CountPathPoints(desc->shape)),
                                            FormatString("baked copy of shape %d", e.characterId)))
            return -1;
        render::PrefabShapeDesc baked;
        baked.shape = desc->shape;
        baked.bitmapImages = desc->bitmapImages;
        ApplyTransform(baked.shape, full);
        baked.shape = baked.shape.Build();
        const int32_t bakedModel = data_.AddModelDesc(std::move(baked));
        const int32_t node = data_.AddEntityNode(bakedModel).index;
        const Transform2Df undo = accumulated.Inverse().Cast<float>();
        data_.nodes[size_t(node)].SetTransform(ToAffine(undo));
        return node;
    }
    const int32_t node = data_.AddEntityNode(model).index;
    data_.nodes[size_t(node)].SetTransform(ToAffine(e.matrix));
    return node;
}

int32_t SWFEntityFactory::CreateTextEntity(const SWFInstance& e) {
    const SWFTextDef* text = TextEntityFactory(content_).GetTextDef(e.characterId);
    if (!text || text->glyphs.empty()) {
        Warn("SWFEntityFactory::CreateTextEntity: def ID %d not found", e.characterId);
        return -1;
    }
    const int32_t node = data_.AddEntityNode(textModelById_[e.characterId]).index;
    data_.nodes[size_t(node)].SetTransform(ToAffine(e.matrix * text->matrix));
    return node;
}

int32_t SWFEntityFactory::CreateImageEntity(const SWFInstance& e) {
    if (!content_.images.count(e.characterId)) {
        Warn("SWFEntityFactory::CreateImageEntity: image def ID %d not found", e.characterId);
        return -1;
    }
    auto image = imageById_.find(e.characterId);
    if (image == imageById_.end()) {
        Warn("SWFEntityFactory: can't find image resource id %s in %s", e.characterId, name_);
        return -1;
    }
    render::PrefabImageDesc desc;
    desc.imageIndex = image->second.index;
    desc.nominalSize = {image->second.width, image->second.height};
    const int32_t node = data_.AddEntityNode(data_.AddModelDesc(desc)).index;
    data_.nodes[size_t(node)].SetTransform(ToAffine(e.matrix));
    return node;
}

int32_t SWFEntityFactory::CreateEntityGroup(const SWFInstance& e, const Transform2Dd& accumulated, bool clip) {
    auto sprite = content_.sprites.find(e.characterId);
    if (sprite == content_.sprites.end()) {
        Warn("SWFEntityFactory::CreateEntityGroup: sprite def ID %d not found", e.characterId);
        return -1;
    }
    if (std::find(spritePath_.begin(), spritePath_.end(), e.characterId) != spritePath_.end()) {
        Warn("SWFEntityFactory::CreateEntityGroup: sprite def ID %d places itself", e.characterId);
        return -1;
    }
    if (spritePath_.size() >= kMaxSpriteNesting) {
        if (!limitWarned_) Warn("SWFEntityFactory: sprites nested deeper than %d left out", kMaxSpriteNesting);
        limitWarned_ = true;
        return -1;
    }
    const int32_t node = data_.AddEntityNode().index;
    data_.nodes[size_t(node)].SetTransform(ToAffine(e.matrix));
    data_.nodes[size_t(node)].SetColorTransform(ToCxform(e));
    spritePath_.push_back(e.characterId);
    CreateEntities(node, accumulated * e.matrix.Cast<double>(), sprite->second, clip && e.clipDepth == 0);
    spritePath_.pop_back();
    return node;
}

}  // namespace lorimo::xvg
