#include "engine/viewer/scene/views/SceneQueries.h"

#include <algorithm>

#include "engine/render/RenderContext.h"
#include "engine/render/images/RenderImage.h"
#include "engine/viewer/scene/Navigation.h"
#include "engine/viewer/scene/Scene.h"
#include "engine/viewer/scene/SceneEntity.h"

namespace lorimo::viewer {

int32_t CountParentSteps(const ZObject* ancestor, const ZObject* object) {
    int32_t steps = 0;
    const ZObject* current = object;
    while (current != ancestor && current && steps < (1 << 20)) {
        current = current->GetParent();
        ++steps;
    }
    return steps;
}

bool IsAncestorOf(const ZObject* ancestor, const ZObject* object) {
    if (!ancestor || !object) return false;
    int32_t guard = 0;
    for (const ZObject* p = object->GetParent(); p && guard < (1 << 20); p = p->GetParent(), ++guard)
        if (p == ancestor) return true;
    return false;
}

bool IsObjectLocked(ZObject* object) {
    if (!object) return false;
    const LockableComponent* lockable = object->GetLockableComponent();
    return lockable && lockable->locked;
}

double FittedWidth(const Camera& camera, const ZObject& object) {
    const Box2f bounds = object.GetBounds();
    const double scale = object.GetTransform().scale;
    const double w = double(bounds.GetWidth()) * scale, h = double(bounds.GetHeight()) * scale;
    return w * camera.sizeY > h * camera.sizeX ? w : h * camera.sizeX / camera.sizeY;
}

ZObject* FindLargerZoomTarget(const Camera& camera, const std::vector<ZObject*>& objects) {
    ZObject* best = nullptr;
    double bestWidth = 0;
    for (ZObject* object : objects) {
        const double d = FittedWidth(camera, *object);
        if (d > camera.sizeX && (!best || d < bestWidth)) {
            best = object;
            bestWidth = d;
        }
    }
    return best;
}

ZObject* FindSmallerZoomTarget(const Camera& camera, const std::vector<ZObject*>& objects) {
    ZObject* best = nullptr;
    double bestWidth = 0;
    for (ZObject* object : objects) {
        const double d = FittedWidth(camera, *object);
        if (d < camera.sizeX && (!best || d > bestWidth)) {
            best = object;
            bestWidth = d;
        }
    }
    return best;
}

ZObject* FindObjectAtViewSize(const Camera& camera, const std::vector<ZObject*>& objects) {
    for (ZObject* object : objects)
        if (FittedWidth(camera, *object) == camera.sizeX) return object;
    return nullptr;
}

void DrawLayerImage(render::IRenderContext& context, render::IRenderImage& image, const SceneLayerParams& layer,
                    const RectI& viewport) {
    const float opacity = layer.GetOpacity();
    if (!layer.IsVisible() || opacity == 0.0f) return;
    const float X = float(viewport.x), Y = float(viewport.y), Wv = float(viewport.z), Hv = float(viewport.w);
    const float tx = X + layer.GetPosition().first * Wv, ty = Y + layer.GetPosition().second * Hv;
    const float TW = layer.GetSize().first * Wv, TH = layer.GetSize().second * Hv;
    const float radius = layer.GetCornerRadius() * Wv;
    const TSize<int> size = image.GetSize();
    const float iw = float(size.width), ih = float(size.height);
    if (!(TW > 0) || !(TH > 0) || iw < 1 || ih < 1) return;

    const bool flipped = layer.IsFlipped();
    const float ax = flipped ? 1 - layer.GetAnchor().first : layer.GetAnchor().first;
    const float ay = layer.GetAnchor().second;
    const float Ax = tx + TW * ax, Ay = ty + TH * ay;
    const float BW = 2 * (ax < 0.5f ? TW - TW * ax : TW * ax);
    const float BH = 2 * (ay < 0.5f ? TH - TH * ay : TH * ay);

    const float J = BW / iw * ih, K = BH / ih * iw;
    const bool cover = layer.GetFitMode() == 1;
    float DW, DH;
    if (cover) {
        DW = std::max(BW, K);
        DH = BW > K ? J : BH;
    } else {
        DW = std::min(BW, K);
        DH = BW > K ? BH : J;
    }
    const float bx = Ax - DW / 2, by = Ay - DH / 2;

    const Cxform cxform = Cxform::FromAlpha(opacity);
    if (cover) {
        Box2f source = Box2f::FromOriginSize({(tx - bx) / DW, (ty - by) / DH}, {TW / DW, TH / DH});
        if (flipped) {
            const float u = 1 - source.minX, width = -(TW / DW);
            source = Box2f(u, source.minY, u + width, source.maxY);
        }
        context.DrawImageRounded(image, cxform, source, layer.GetOption(), tx, ty, TW, TH, radius);
        return;
    }
    if (radius < 1) {
        Color bar = layer.GetColor();
        bar.a *= opacity;
        if (TW > DW) {
            const float w = (TW - DW) / 2;
            context.FillRect(bar, tx, ty, w, TH);
            context.FillRect(bar, tx + w + DW, ty, w, TH);
        } else {
            const float h = (TH - DH) / 2;
            context.FillRect(bar, tx, ty, TW, h);
            context.FillRect(bar, tx, ty + h + DH, TW, h);
        }
    }
    const Box2f source(0, 0, 1, 1);
    if (flipped)
        context.DrawImageRounded(image, cxform, source, layer.GetOption(), bx + DW, by, -DW, DH, radius);
    else
        context.DrawImageRounded(image, cxform, source, layer.GetOption(), bx, by, DW, DH, radius);
}

}  // namespace lorimo::viewer
