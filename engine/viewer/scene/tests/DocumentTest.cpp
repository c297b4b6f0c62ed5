#include <gtest/gtest.h>

#include "engine/viewer/scene/Document.h"
#include "engine/viewer/scene/Scene.h"

namespace lorimo::viewer {
namespace {
namespace tl = tinyldom2;

// A document held in memory, as the viewer session will hold a loaded one.
class MemoryDocument final : public Document {
public:
    explicit MemoryDocument(tl::Lorimo root) : root_(std::move(root)), styles_(root_.documentStyle()) {}
    const tl::Lorimo& GetRoot() const override { return root_; }
    tl::StyleIndex& GetStyleIndex() override { return styles_; }
    void ReportFontClasses(const FontClassCallback& callback) const override {
        viewer::ReportFontClasses(root_.documentStyle(), callback);
    }

private:
    tl::Lorimo root_;
    tl::StyleIndex styles_;
};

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
