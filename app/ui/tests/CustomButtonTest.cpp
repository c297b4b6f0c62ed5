#include <gtest/gtest.h>

#include <QFontMetricsF>
#include <QSignalSpy>
#include <QTest>

#include <cmath>

#include "app/ui/CustomButton.h"
#include "app/ui/Fonts.h"
#include "app/ui/Strings.h"
#include "app/ui/tests/UiTestSupport.h"

namespace lorimo::ui {
namespace {

using namespace lorimo::ui::testing;

QColor named(const char* name, Appearance appearance) { return *catalogColor(name, appearance); }

class CustomButtonTest : public ::testing::Test {
protected:
    AppearanceReset reset;
    const QImage red = solidImage({16, 12}, Qt::red);
    const QImage green = solidImage({16, 12}, Qt::green);
    const QImage blue = solidImage({16, 12}, Qt::blue);
    const QImage yellow = solidImage({16, 12}, Qt::yellow);
};

TEST_F(CustomButtonTest, ContentWidthAddsSpacingOnlyBesideAnImage) {
    CustomButton button;
    button.resize(200, 30);
    const qreal titleWidth = std::ceil(QFontMetricsF(systemControlFont()).horizontalAdvance("Record"));
    struct Case {
        bool image;
        const char* title;
        qreal width;
    };
    const Case cases[] = {
        {true, "", 8 + 16 + 8 + 16},
        {false, "Record", 8 + titleWidth + 16},
        {true, "Record", 8 + 16 + 8 + titleWidth + 16},
        {false, "", 8 + 16},
    };
    for (const Case& c : cases) {
        button.setImage(c.image ? red : QImage());
        button.setTitle(c.title);
        EXPECT_DOUBLE_EQ(button.contentSize().width(), c.width) << c.image << c.title;
        EXPECT_EQ(button.contentSize().height(), 30);
        EXPECT_EQ(button.sizeHint().width(), int(std::ceil(c.width)));
    }
}

TEST_F(CustomButtonTest, LayoutPlacesTitleAndImageByPositionAndAlignment) {
    CustomButton button;
    button.resize(200, 30);
    button.setImage(red);
    button.setTitle("Go");
    const qreal tw = std::ceil(QFontMetricsF(systemControlFont()).horizontalAdvance("Go"));
    EXPECT_EQ(button.titleLayer().frame.x(), 8 + 16 + 8);
    EXPECT_EQ(button.imageLayer().frame.x(), 8);
    EXPECT_EQ(button.imageLayer().frame.y(), 9);  // (30 - 12) / 2

    button.setImagePosition(CustomButton::ImagePosition::imageTrailing);
    EXPECT_EQ(button.titleLayer().frame.x(), 8);
    EXPECT_EQ(button.imageLayer().frame.x(), 8 + tw + 8);

    button.setAlignment(Qt::AlignHCenter);
    EXPECT_DOUBLE_EQ(button.titleLayer().frame.x(), (200 - tw - 8 - 16) * 0.5);

    button.setImagePosition(CustomButton::ImagePosition::imageOnly);
    EXPECT_EQ(button.imageLayer().frame.x(), 92);  // (200 - 16) / 2
}

TEST_F(CustomButtonTest, PressAndReleaseInsideSendsTheActionOnceOutsideNone) {
    CustomButton button;
    button.resize(100, 30);
    button.setHasBackground(true);
    button.setBackgroundColor(Color(Qt::white));
    button.setPressedBackgroundColor(Color(Qt::black));
    QSignalSpy clicked(&button, &CustomButton::clicked);

    press(button, {10, 10});
    EXPECT_EQ(button.state(), CustomButton::State::pressed);
    EXPECT_EQ(render(button).pixelColor(50, 15), QColor(Qt::black));
    release(button, {10, 10});
    EXPECT_EQ(clicked.count(), 1);
    EXPECT_EQ(button.state(), CustomButton::State::normal);

    press(button, {10, 10});
    release(button, {150, 10});
    EXPECT_EQ(clicked.count(), 1);
    EXPECT_FALSE(button.isDown());
    EXPECT_EQ(render(button).pixelColor(50, 15), QColor(Qt::white));

    // A release that follows no press on the button does nothing.
    release(button, {10, 10});
    EXPECT_EQ(clicked.count(), 1);
}

TEST_F(CustomButtonTest, StateColoursFollowHoverPressAndDisable) {
    CustomButton button;
    button.resize(100, 30);
    button.setHasBackground(true);
    button.setBackgroundColor(Color(Qt::white));
    button.setHoveredBackgroundColor(Color(Qt::green));
    button.setDisabledBackgroundColor(Color(Qt::gray));
    button.setTextColor(Color(Qt::black));
    button.setDisabledTextColor(Color(Qt::red));

    enter(button);
    EXPECT_EQ(button.viewLayer().background, QColor(Qt::green));
    // No pressed colour: pressed falls back to the normal one.
    press(button, {5, 5});
    EXPECT_EQ(button.viewLayer().background, QColor(Qt::white));
    release(button, {5, 5});
    leave(button);
    EXPECT_EQ(button.viewLayer().background, QColor(Qt::white));

    button.setEnabled(false);
    EXPECT_EQ(button.state(), CustomButton::State::disabled);
    EXPECT_EQ(button.viewLayer().background, QColor(Qt::gray));
    EXPECT_EQ(button.titleLayer().foreground, QColor(Qt::red));

    button.setHasBackground(false);
    EXPECT_FALSE(button.viewLayer().background);
}

TEST_F(CustomButtonTest, ImageChoiceByStateAndAppearance) {
    CustomButton button;
    button.resize(60, 30);
    button.setImage(red);
    button.setImageDark(green);
    button.setHoveredImage(blue);

    struct Case {
        Appearance appearance;
        bool hovered;
        bool disabled;
        QImage expected;
        qreal opacity;
    };
    const Case cases[] = {
        {Appearance::light, false, false, red, 1.0},
        {Appearance::light, true, false, blue, 1.0},
        {Appearance::dark, false, false, green, 1.0},
        // No dark hovered image: the dark image comes before the light fallback.
        {Appearance::dark, true, false, green, 1.0},
        // No disabled image of the appearance: the normal one at 0.4 opacity.
        {Appearance::light, false, true, red, 0.4},
        {Appearance::dark, false, true, green, 0.4},
    };
    for (const Case& c : cases) {
        setApplicationAppearance(c.appearance);
        button.setEnabled(!c.disabled);
        if (c.hovered) enter(button); else leave(button);
        EXPECT_EQ(button.activeImage().cacheKey(), c.expected.cacheKey())
            << int(c.appearance) << c.hovered << c.disabled;
        EXPECT_DOUBLE_EQ(button.imageLayer().opacity, c.opacity);
    }
    button.setDisabledImage(yellow);
    setApplicationAppearance(Appearance::light);
    leave(button);
    button.setEnabled(false);
    EXPECT_EQ(button.activeImage().cacheKey(), yellow.cacheKey());
    EXPECT_DOUBLE_EQ(button.imageLayer().opacity, 1.0);
}

TEST_F(CustomButtonTest, AppearanceSwitchRedrawsNamedColoursAndDarkImages) {
    QWidget window;
    auto* button = new CustomButton(&window);
    button->resize(80, 30);
    button->setHasBackground(true);
    button->setCornerRadius(0);
    button->setBackgroundColor(Color::named("Colors/Kasto/CoreExtensions/backgroundNeutralButton"));
    button->setImage(red);
    button->setImageDark(green);
    button->setImagePosition(CustomButton::ImagePosition::imageOnly);

    QImage pixels = render(*button);
    EXPECT_EQ(pixels.pixelColor(2, 2),
              named("Colors/Kasto/CoreExtensions/backgroundNeutralButton", Appearance::light));
    EXPECT_EQ(pixels.pixelColor(40, 15), QColor(Qt::red));

    setApplicationAppearance(Appearance::dark);
    pixels = render(*button);
    EXPECT_EQ(pixels.pixelColor(2, 2),
              named("Colors/Kasto/CoreExtensions/backgroundNeutralButton", Appearance::dark));
    EXPECT_EQ(pixels.pixelColor(40, 15), QColor(Qt::green));

    // A window of its own light appearance inside the dark application.
    setOwnAppearance(&window, Appearance::light);
    EXPECT_EQ(render(*button).pixelColor(40, 15), QColor(Qt::red));
}

TEST_F(CustomButtonTest, DisabledImageWithoutItsOwnVariantIsDrawnAtFortyPercent) {
    CustomButton button;
    button.resize(40, 20);
    button.setImagePosition(CustomButton::ImagePosition::imageOnly);
    button.setImage(solidImage({16, 12}, Qt::black));
    button.setEnabled(false);
    QImage pixels = render(button);
    EXPECT_NEAR(pixels.pixelColor(20, 10).alpha(), 102, 2);
}

TEST_F(CustomButtonTest, TheSameImageAgainChangesNothing) {
    CustomButton button;
    button.resize(60, 30);
    button.setImage(red);
    const auto frame = button.imageLayer().frame;
    QImage copy = red;  // shares the pixels: the same bitmap
    button.setImage(copy);
    EXPECT_EQ(button.imageLayer().frame, frame);
    EXPECT_EQ(button.activeImage().cacheKey(), red.cacheKey());
    button.setImage(QImage());
    EXPECT_TRUE(button.imageLayer().frame.size().isNull());
}

TEST_F(CustomButtonTest, HoverScaleHoldsWhileHoveredAndReturnsWhenLeft) {
    CustomButton button;
    button.resize(60, 30);
    button.setImage(red);
    button.setShouldAnimateHover(true);
    button.setScaleFactor(1.2);
    button.setAnimationDuration(0.02);
    enter(button);
    EXPECT_TRUE(QTest::qWaitFor([&] { return button.imageScale() == 1.2; }, 5000));
    QTest::qWait(40);
    EXPECT_DOUBLE_EQ(button.imageScale(), 1.2);  // held while hovered
    leave(button);
    // The leave animation ends and is removed: the image is back at its own scale.
    EXPECT_TRUE(QTest::qWaitFor([&] {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return button.imageScale() == 1.0;
    }, 5000));

    // Without hover animation nothing scales.
    button.setShouldAnimateHover(false);
    enter(button);
    EXPECT_DOUBLE_EQ(button.imageScale(), 1.0);
}

TEST_F(CustomButtonTest, ColourChangesFadeOnlyWhenChangesAreAnimated) {
    CustomButton button;
    button.resize(40, 20);
    button.setHasBackground(true);
    button.setBackgroundColor(Color(Qt::white));
    button.setBackgroundColor(Color(Qt::black));
    EXPECT_EQ(button.drawnBackground(), QColor(Qt::black));

    button.setShouldAnimateChanges(true);
    button.setBackgroundColor(Color(Qt::white));
    EXPECT_EQ(button.viewLayer().background, QColor(Qt::white));  // the layer's value is set at once
    EXPECT_EQ(button.drawnBackground(), QColor(Qt::black));       // what is drawn fades there
    EXPECT_TRUE(QTest::qWaitFor([&] { return button.drawnBackground() == QColor(Qt::white); }, 5000));
}

TEST_F(CustomButtonTest, StyleKeysLocaliseTextAndToolTip) {
    CustomButton button;
    button.setValueForUndefinedKey("lorimoText", QString("common.button.done"));
    button.setValueForUndefinedKey("lorimoToolTip", QString("common.button.close"));
    EXPECT_EQ(button.title(), localizedString("common.button.done"));
    EXPECT_EQ(button.toolTip(), localizedString("common.button.close"));
    button.setValueForUndefinedKey("lorimoColor", 3);  // not text: ordinary property handling
    EXPECT_EQ(button.property("lorimoColor").toInt(), 3);
}

TEST_F(CustomButtonTest, ColourAndFontStyleKeysAreAProgrammingError) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    for (const char* key : {"lorimoColor", "lorimoFont", "lorimoPlaceholderText"}) {
        EXPECT_DEATH(
            {
                CustomButton button;
                button.setValueForUndefinedKey(key, QString("body1"));
            },
            "CustomButton supports color and font styles directly, use the appropriate properties")
            << key;
    }
}

TEST_F(CustomButtonTest, SizeToFitTakesContentWidthAndTheTallerLayer) {
    CustomButton button;
    button.resize(10, 50);
    button.setImage(solidImage({20, 30}, Qt::red));
    button.setTitle("Hi");
    button.sizeToFit();
    EXPECT_EQ(button.height(), 30);
    EXPECT_EQ(button.width(), int(std::ceil(button.contentSize().width())));
}

}  // namespace
}  // namespace lorimo::ui
