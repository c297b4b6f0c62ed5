#pragma once
// Queries over scene objects that the navigation uses to pick zoom targets and respect locks, and
// the drawing of one image into a viewport after a compositing layer's placement.

#include <cstdint>
#include <vector>

#include "foundation/Rect.h"

namespace lorimo::render {
class IRenderContext;
class IRenderImage;
}  // namespace lorimo::render

namespace lorimo::viewer {

class ZObject;
class SceneLayerParams;
struct Camera;

// Steps from `object` up its parents until `ancestor`; passing the root counts the step to null.
int32_t CountParentSteps(const ZObject* ancestor, const ZObject* object);
// A strict ancestor: the parent or any parent above it.
bool IsAncestorOf(const ZObject* ancestor, const ZObject* object);
bool IsObjectLocked(ZObject* object);

// The object's width fitted to the camera's aspect: its bounds scaled by its transform.
double FittedWidth(const Camera& camera, const ZObject& object);
// Among objects wider than the camera, the narrowest (first on ties); null when none.
ZObject* FindLargerZoomTarget(const Camera& camera, const std::vector<ZObject*>& objects);
// Among objects narrower than the camera, the widest (first on ties); null when none.
ZObject* FindSmallerZoomTarget(const Camera& camera, const std::vector<ZObject*>& objects);
// The first object exactly as wide as the camera.
ZObject* FindObjectAtViewSize(const Camera& camera, const std::vector<ZObject*>& objects);

// Draws `image` into the viewport (x, y, width, height) as the layer places it: covering its box
// (cropped) or contained in it with bars of the layer's colour, anchored, flipped, faded and with
// rounded corners. Nothing for a hidden or fully transparent layer or an empty box or image.
void DrawLayerImage(render::IRenderContext& context, render::IRenderImage& image, const SceneLayerParams& layer,
                    const RectI& viewport);

}  // namespace lorimo::viewer
