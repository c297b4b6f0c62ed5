// libFuzzer target over building a viewer scene from presentation XML (make fuzz): any document
// that reads becomes a scene that answers its lookups, queries, framing and loading order and
// survives its objects moving, without a crash, a hang, a leak or undefined behaviour.
// Seeds: the documents of the scene's tests, written by
//   LORIMO_SCENE_CORPUS=engine/viewer/scene/tests/fuzz/corpus viewer_scene_tests

#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/document/reader/Deserialize.h"
#include "engine/viewer/scene/Scene.h"
#include "engine/viewer/scene/SceneSpatialIndex.h"
#include "engine/viewer/scene/tests/SceneFakes.h"
#include "foundation/Log.h"

using namespace lorimo;
using namespace lorimo::viewer;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool quiet = [] {
        SetLogEnabled(false);
        return true;
    }();
    (void)quiet;
    const std::string text(reinterpret_cast<const char*>(data), size);
    tinyldom2::Lorimo root;
    if (tinyldom2::xml::Deserialize(text, root).failed()) return 0;
    testing::MemoryDocument document(std::move(root));

    Scene scene;
    ViewerConfig config;
    config.onCanvasPlayback = size % 2 == 0;
    config.disableVideoDownload = size % 3 == 0;
    scene.SetDocument(&document, config);
    scene.GetContentBounds();
    scene.GetPaddedContentBounds();
    scene.QueryObjectsInBox(Box2d(-1000, -1000, 1000, 1000));
    scene.QueryObjectsAt(glm::dvec2(0, 0));

    ZPath path;
    for (ZObject* object : scene.GetObjects()) path.steps.push_back({object, {}});
    scene.SortTopicChildrenByPath(path);
    ViewLoadContext context;
    scene.LoadViewsInPathOrder(path, context, testing::LinearFlightFactory());

    for (ZObject* object : scene.GetObjects()) {
        Camera camera;
        CameraForObject(*object, 1.5f, camera);
        CameraForObjectWithRotation(*object, 1.5f, 30.0, camera);
        object->SetTransform(SimilarityTransform(glm::dvec2(5000, -5000), 2, 1));
        object->MarkChanged();
    }
    scene.ProcessMovedObjects();
    scene.QueryObjectsInBox(Box2d(4000, -6000, 6000, -4000));
    return 0;
}
