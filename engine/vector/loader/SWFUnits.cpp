#include "engine/vector/loader/SWFUnits.h"

#include <vector>

#include <glm/mat3x2.hpp>

#include "engine/render/geometry/Shape2DBuilder.h"
#include "engine/vector/loader/SWFContent.h"

namespace lorimo::xvg {

Transform2Df SWFMatrixToTransform(const swf::MATRIX& m, float unit) {
    constexpr float kFixedOne = 1.0f / 65536.0f;
    return {static_cast<float>(m.scaleX.raw) * kFixedOne,      static_cast<float>(m.rotateSkew0.raw) * kFixedOne,
            static_cast<float>(m.rotateSkew1.raw) * kFixedOne, static_cast<float>(m.scaleY.raw) * kFixedOne,
            static_cast<float>(m.translateX) / unit,           static_cast<float>(m.translateY) / unit};
}

namespace {

void TransformFill(render::FillStyle& fill, const Transform2Df& inverse) {
    if (render::Gradient* g = fill.GetGradient()) {
        g->matrix = ToMatrix2D(FromMatrix2D(g->matrix) * inverse);
    } else if (render::BitmapFillDef* b = fill.GetBitmapFill()) {
        b->matrix = ToMatrix2D(FromMatrix2D(b->matrix) * inverse);
    }
}

}  // namespace

void ApplyTransform(render::Shape2DBuilder& builder, const Transform2Dd& t) {
    const glm::dmat3x2 m(t.a, t.b, t.c, t.d, t.tx, t.ty);
    for (render::Shape2DPath& entry : builder.paths) entry.path.Transform(m);

    const Transform2Df tf = t.Cast<float>();
    const Transform2Df inverse = tf.Inverse();
    for (render::FillStyle& fill : builder.fillStyles) TransformFill(fill, inverse);
    for (render::LineStyle& line : builder.lineStyles) {
        if (!(line.width > 0.0f)) continue;
        const float half = line.width / 1.4142135f;
        const float x = half * (tf.a + tf.c);
        const float y = half * (tf.b + tf.d);
        line.width = std::sqrt(x * x + y * y);
        TransformFill(line.fill, inverse);
    }
}

namespace {

struct BoundsWalker {
    const SWFContent& content;
    Box2f twips;
    std::vector<int32_t> spriteStack;
    int64_t placed = 0;

    void Walk(const std::vector<SWFInstance>& list, const Transform2Df& accumulated) {
        for (const SWFInstance& entry : list) {
            if (++placed > kMaxPlacedInstances) return;
            const Transform2Df c = accumulated * entry.matrix;
            Box2f box;
            switch (entry.kind) {
                case SWFInstanceKind::Sprite: {
                    auto it = content.sprites.find(entry.characterId);
                    if (it == content.sprites.end()) break;
                    bool onStack = false;
                    for (int32_t id : spriteStack) onStack = onStack || id == entry.characterId;
                    if (onStack) break;  // a cycle of placements adds nothing new
                    if (spriteStack.size() >= kMaxSpriteNesting) break;
                    spriteStack.push_back(entry.characterId);
                    Walk(it->second, c);
                    spriteStack.pop_back();
                    break;
                }
                case SWFInstanceKind::Shape: {
                    auto it = content.shapes.find(entry.characterId);
                    if (it != content.shapes.end()) box = it->second.bounds;
                    break;
                }
                case SWFInstanceKind::Text: {
                    auto it = content.texts.find(entry.characterId);
                    if (it != content.texts.end()) box = it->second.bounds;
                    break;
                }
                case SWFInstanceKind::Image: {
                    auto it = content.images.find(entry.characterId);
                    if (it != content.images.end())
                        box = Box2f(0.0f, 0.0f, static_cast<float>(it->second.width) * kTwipsPerPixel,
                                    static_cast<float>(it->second.height) * kTwipsPerPixel);
                    break;
                }
                default:
                    break;
            }
            if (box.IsEmpty()) continue;
            twips.Extend(render::TransformBox(box, ToMatrix2D(TransformToTwips(c))));
        }
    }
};

}  // namespace

Box2f CalculateSWFBounds(const SWFContent& content) {
    BoundsWalker walker{content, Box2f(), {}};
    walker.Walk(content.displayList, Transform2Df());
    const Box2f& b = walker.twips;
    return Box2f(b.minX / kTwipsPerPixel, b.minY / kTwipsPerPixel, b.maxX / kTwipsPerPixel,
                 b.maxY / kTwipsPerPixel);
}

}  // namespace lorimo::xvg
