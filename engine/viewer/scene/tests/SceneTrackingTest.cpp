#include <gtest/gtest.h>

#include "engine/viewer/scene/Scene.h"

namespace lorimo::viewer {
namespace {

TEST(SceneTrackingTest, ListenerIdsAreNeverReused) {
    Scene scene;
    const auto none = [](const std::vector<ZObject*>&) {};
    EXPECT_EQ(scene.AddMovedListener(none), 1u);
    EXPECT_EQ(scene.AddMovedListener(none), 2u);
    scene.RemoveMovedListener(1);
    scene.RemoveMovedListener(99);
    EXPECT_EQ(scene.AddMovedListener(none), 3u);
}

TEST(SceneTrackingTest, DirtyUntilCleanThenOnCameraMoves) {
    Scene scene;
    EXPECT_TRUE(scene.IsDirty());
    scene.MarkClean();
    EXPECT_FALSE(scene.IsDirty());
    Camera moved;
    moved.x = 5;
    scene.SetCamera(moved);
    EXPECT_TRUE(scene.IsDirty());
    scene.SetCamera(Camera());
    EXPECT_TRUE(scene.IsDirty()) << "stays dirty until drawn";
    scene.MarkClean();
    EXPECT_FALSE(scene.IsDirty());
    scene.SetDirty();
    EXPECT_TRUE(scene.IsDirty());
}

TEST(SceneTrackingTest, LaterFontReportReplacesEarlier) {
    Scene scene;
    scene.AddFontClass("body", FontFaceId("A", 0, 0));
    scene.AddFontClass("body", FontFaceId("B", 1, 0));
    EXPECT_EQ(ResolveFontFace(scene.GetFontTable(), ""), FontFaceId("B", 1, 0));
}

}  // namespace
}  // namespace lorimo::viewer
