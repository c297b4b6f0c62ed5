#include <gtest/gtest.h>

#include <QBuffer>
#include <QImageReader>

#include "app/ui/Images.h"
#include "app/ui/tests/UiTestSupport.h"

namespace lorimo::ui {
namespace {

TEST(ImagesTest, EveryCatalogueImageLoadsByName) {
    testing::app();
    for (const QString name : {"Notification/SuccessIcon", "Notification/WarningIcon", "Notification/ErrorIcon",
                                "ExportFlow/userOffline"}) {
        auto image = namedImage(name);
        ASSERT_TRUE(image) << name.toStdString();
        EXPECT_FALSE(image->isNull());
        EXPECT_TRUE(image->hasAlphaChannel());
        // The icon is drawn in its middle and clear in its corners.
        EXPECT_EQ(qAlpha(image->pixel(0, 0)), 0);
        EXPECT_EQ(qAlpha(image->pixel(image->width() / 2, image->height() / 2)), 255);
    }
    EXPECT_FALSE(namedImage("Notification/successIcon"));
    EXPECT_FALSE(namedImage("Colors/Kasto/Core/textMain"));
    EXPECT_FALSE(catalogHasImage(""));
}

TEST(ImagesTest, TheAutolaunchAnimationIsABundleResource) {
    testing::app();
    auto gif = bundleResource("autolaunch@2x", "gif");
    ASSERT_TRUE(gif);
    QBuffer buffer(&*gif);
    QImageReader reader(&buffer, "gif");
    EXPECT_TRUE(reader.supportsAnimation());
    EXPECT_GT(reader.imageCount(), 1);
    EXPECT_FALSE(bundleResource("autolaunch@2x", "png"));
    // Names do not reach into other folders of the bundle.
    EXPECT_FALSE(bundleResource("images/Notification/SuccessIcon", "png"));
}

}  // namespace
}  // namespace lorimo::ui
