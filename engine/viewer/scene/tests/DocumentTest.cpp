#include <gtest/gtest.h>

#include "engine/viewer/scene/Document.h"
#include "engine/viewer/scene/Scene.h"
#include "engine/viewer/scene/tests/SceneTestSupport.h"

namespace lorimo::viewer {
namespace {
namespace tl = tinyldom2;

using testing::MemoryDocument;

tl::FontClass MakeClass(const char* name, const char* family, const char* weight, const char* style) {
    tl::FontClass c;
    c.setName(name);
    c.setFontFamily(family);
    c.setFontWeight(tl::FontWeight(weight));
    c.setFontStyle(tl::FontStyle(style));
    return c;
}

TEST(DocumentTest, FontClassesFillTheSceneTable) {
    tl::Lorimo root;
    auto& classes = root.mutableDocumentStyle().mutableFontClasses();
    classes.push_back(MakeClass("body", "Serif", "normal", "italic"));
    classes.push_back(MakeClass("title", "Sans", "bold", "normal"));
    classes.push_back(MakeClass("body", "Mono", "heavy", "oblique"));  // unknown texts: regular
    MemoryDocument document(std::move(root));
    Scene scene;
    document.ReportFontClasses([&](const std::string& name, const FontFaceId& face) { scene.AddFontClass(name, face); });
    EXPECT_EQ(ResolveFontFace(scene.GetFontTable(), "title"), FontFaceId("Sans", 1, 0));
    EXPECT_EQ(ResolveFontFace(scene.GetFontTable(), ""), FontFaceId("Mono", 0, 0));
}

}  // namespace
}  // namespace lorimo::viewer
