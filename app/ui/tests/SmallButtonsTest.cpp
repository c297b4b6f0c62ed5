#include <gtest/gtest.h>

#include <QMenu>
#include <QStyleOptionSlider>
#include <QTest>

#include "app/ui/SmallButtons.h"
#include "app/ui/tests/UiTestSupport.h"

namespace lorimo::ui {
namespace {

using namespace lorimo::ui::testing;

TEST(HyperlinkButton, UnderlineByDefaultOrOnlyWhileHovered) {
    app();
    HyperlinkButton button;
    button.setTitle("Learn more");
    auto underlined = [&] { return button.attributedTitle().formatAt(0).fontUnderline(); };
    struct Case {
        bool underlinedSetting, onHover, hovered, expected;
    };
    const Case cases[] = {
        {true, true, false, true},   {true, true, true, true},    {false, true, false, false},
        {false, true, true, true},   {false, false, true, false}, {true, false, false, true},
    };
    for (const Case& c : cases) {
        button.setUnderlined(c.underlinedSetting);
        button.setShouldUnderlineOnHover(c.onHover);
        if (c.hovered) enter(button); else leave(button);
        EXPECT_EQ(underlined(), c.expected) << c.underlinedSetting << c.onHover << c.hovered;
    }
    EXPECT_EQ(button.cursor().shape(), Qt::PointingHandCursor);

    // The link colour colours the title; none leaves the default text colour.
    EXPECT_FALSE(button.attributedTitle().formatAt(0).hasProperty(QTextFormat::ForegroundBrush));
    button.setLinkColor(Color(QColor(1, 2, 3)));
    EXPECT_EQ(button.attributedTitle().formatAt(0).foreground().color(), QColor(1, 2, 3));
    button.setLinkColor(std::nullopt);
    EXPECT_FALSE(button.attributedTitle().formatAt(0).hasProperty(QTextFormat::ForegroundBrush));
    // A new font or title rebuilds it.
    button.setFont(QFont("DejaVu Sans", 17));
    EXPECT_EQ(button.attributedTitle().formatAt(0).fontPointSize(), 17);
    button.setTitle("Other");
    EXPECT_EQ(button.attributedTitle().string, "Other");
}

TEST(CloseButton, TranslucentDiscWithACutOutCrossAndDisabledOpacity) {
    AppearanceReset reset;
    CloseButton button;
    button.resize(20, 20);
    EXPECT_FLOAT_EQ(button.layerOpacity(), 0.5f);
    button.setEnabled(false);
    EXPECT_FLOAT_EQ(button.layerOpacity(), 0.25f);
    button.setEnabled(true);
    EXPECT_FLOAT_EQ(button.layerOpacity(), 0.5f);
    EXPECT_EQ(button.cornerRadius(), 10);

    const QPainterPath mask = button.maskPath();
    EXPECT_FALSE(mask.contains(QPointF(10, 10)));   // centre of the cross
    EXPECT_FALSE(mask.contains(QPointF(6, 6)));     // on a diagonal bar of the ×
    EXPECT_TRUE(mask.contains(QPointF(10, 4)));     // between the arms
    EXPECT_TRUE(mask.contains(QPointF(4, 10)));

    const QImage image = render(button);
    EXPECT_LT(qAlpha(image.pixel(10, 10)), 8);      // see-through cross (edges smoothed)
    EXPECT_EQ(qAlpha(image.pixel(0, 0)), 0);        // outside the disc
    const QColor disc = image.pixelColor(10, 4);
    EXPECT_NEAR(disc.alphaF(), 0.5 * 128.0 / 255.0, 0.02);
}

TEST(LeftClickContextMenuButton, MenuPositionAndClicks) {
    app();
    using Alignment = LeftClickContextMenuButton::MenuAlignment;
    struct Case {
        QRect frame;
        int menuWidth;
        Alignment alignment;
        QPointF offset;
        QPoint expected;
    };
    const Case cases[] = {
        {{100, 10, 200, 30}, 200, Alignment::right, {0, 0}, {100, 40}},
        {{100, 10, 200, 30}, 200, Alignment::right, {5, 3}, {105, 37}},
        {{100, 10, 200, 30}, 80, Alignment::left, {0, 0}, {100, 40}},
        {{100, 10, 200, 30}, 80, Alignment::left, {-4, -6}, {96, 46}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(LeftClickContextMenuButton::menuPosition(c.frame, c.menuWidth, c.alignment, c.offset), c.expected);

    QWidget window;
    auto* button = new LeftClickContextMenuButton(&window);
    button->setGeometry(10, 10, 100, 30);
    window.resize(300, 300);
    window.show();
    int clicks = 0;
    QObject::connect(button, &QAbstractButton::clicked, [&] { ++clicks; });
    // Without a menu it is an ordinary button.
    QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(clicks, 1);

    QMenu menu;
    menu.addAction("One");
    button->setMenu(&menu);
    QTest::mousePress(button, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_TRUE(QTest::qWaitFor([&] { return menu.isVisible(); }, 20000));
    EXPECT_EQ(menu.pos(), window.mapToGlobal(button->menuPosition(&menu)));
    menu.hide();
    QTest::mouseRelease(button, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(clicks, 1);  // the click opened the menu instead

    button->setEnabled(false);
    QTest::mousePress(button, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_FALSE(menu.isVisible());
}

TEST(LOSlider, TrackingOnlyWhileTheKnobIsHeld) {
    app();
    struct Slider : LOSlider {
        using LOSlider::LOSlider;
        QRect knob() {
            QStyleOptionSlider option;
            initStyleOption(&option);
            return style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, this);
        }
    } slider(Qt::Horizontal);
    slider.resize(200, 30);
    slider.setRange(0, 100);
    slider.show();
    EXPECT_FALSE(slider.isTracking());
    const QPoint knob = slider.knob().center();
    QTest::mousePress(&slider, Qt::LeftButton, {}, knob);
    EXPECT_TRUE(slider.isTracking());
    QTest::mouseMove(&slider, knob + QPoint(40, 0));
    EXPECT_TRUE(slider.isTracking());
    QTest::mouseRelease(&slider, Qt::LeftButton, {}, knob + QPoint(40, 0));
    EXPECT_FALSE(slider.isTracking());
}

TEST(BackgroundTextFieldCell, PaddingMovesTheTextAndGrowsTheSize) {
    app();
    BackgroundTextFieldCell cell;
    cell.setText("tag");
    QLabel plain("tag");
    EXPECT_EQ(cell.sizeHint(), plain.sizeHint() + QSize(16, 4));
    EXPECT_EQ(cell.drawingRectForBounds(QRectF(0, 0, 50, 20)), QRectF(8, 2, 50, 20));
    cell.horizontalPadding = 3;
    cell.verticalPadding = 1;
    EXPECT_EQ(cell.sizeHint(), plain.sizeHint() + QSize(6, 2));
}

}  // namespace
}  // namespace lorimo::ui
