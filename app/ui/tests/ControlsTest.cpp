#include <gtest/gtest.h>

#include <QMenu>
#include <QSignalSpy>
#include <QTest>

#include "app/ui/ButtonStyles.h"
#include "app/ui/CustomSegmentedControl.h"
#include "app/ui/CustomizableLeftClickContextMenuButton.h"
#include "app/ui/Fonts.h"
#include "app/ui/InteractionLockView.h"
#include "app/ui/SwitchButton.h"
#include "app/ui/tests/UiTestSupport.h"

namespace lorimo::ui {
namespace {

using namespace lorimo::ui::testing;

QColor named(const char* name, Appearance appearance) { return *catalogColor(name, appearance); }

std::unique_ptr<CustomSegmentedControl> segmented(QSize size, int segments, int selected) {
    auto control = std::make_unique<CustomSegmentedControl>();
    control->resize(size);
    control->setSegmentCount(segments);
    for (int i = 0; i < segments; ++i) control->setImage(solidImage({24, 24}, Qt::black), i);
    control->setSelectedSegment(selected);
    return control;
}

TEST(SegmentedControl, SegmentMetricsAndSelectionRectangles) {
    AppearanceReset reset;
    struct Case {
        int width, count;
        qreal segmentWidth;
        std::vector<qreal> starts;
        qreal lastRight;
    };
    const Case cases[] = {
        {200, 3, 64, {2, 67, 132}, 198},
        {101, 2, 48, {2, 51}, 99},
        {120, 4, 28, {2, 31, 60, 89}, 118},
    };
    for (const Case& c : cases) {
        auto control = segmented({c.width, 30}, c.count, 0);
        EXPECT_EQ(control->segmentWidth(), c.segmentWidth) << c.width;
        for (int i = 0; i < c.count; ++i) EXPECT_EQ(control->selectionRect(i).x(), c.starts[std::size_t(i)]);
        const QRectF last = control->selectionRect(c.count - 1);
        EXPECT_EQ(last.right(), c.lastRight);
        EXPECT_EQ(last.y(), 2);
        EXPECT_EQ(last.height(), 26);
        EXPECT_EQ(control->selectionRect(0).width(), c.segmentWidth);
    }
}

TEST(SegmentedControl, SeparatorsArePlacedOnceAgainstTheSelectionAtSetUp) {
    AppearanceReset reset;
    auto control = segmented({200, 30}, 3, 0);
    control->awakeFromNib();
    ASSERT_EQ(control->separatorLayers().size(), 1u);
    EXPECT_EQ(control->separatorLayers()[0].frame, QRectF(131, 9, 1, 12));
    ASSERT_EQ(control->imageLayers().size(), 3u);
    EXPECT_EQ(control->imageLayers()[1].frame, QRectF(67 + 32 - 12, 3, 24, 24));

    control->setSelectedSegment(2);
    EXPECT_EQ(control->selectionLayer().frame, control->selectionRect(2));
    ASSERT_EQ(control->separatorLayers().size(), 1u);
    EXPECT_EQ(control->separatorLayers()[0].frame.x(), 131);

    auto middle = segmented({200, 30}, 3, 1);
    middle->awakeFromNib();
    EXPECT_TRUE(middle->separatorLayers().empty());
    auto none = segmented({200, 30}, 3, -1);
    none->awakeFromNib();
    EXPECT_EQ(none->separatorLayers().size(), 2u);
}

TEST(SegmentedControl, ImageTintsBySelectionAndDisabledSegments) {
    AppearanceReset reset;
    auto control = segmented({200, 30}, 3, 0);
    control->setDisabledSegments({0, 2});
    control->awakeFromNib();
    const QColor main = named("Colors/Kasto/Core/iconMain", Appearance::light);
    const QColor medium = named("Colors/Kasto/Core/iconMedium", Appearance::light);
    // Without a selection colour the selected segment is tinted like the others (disabled here).
    EXPECT_EQ(control->imageLayers()[0].fill, medium);
    EXPECT_EQ(control->imageLayers()[1].fill, main);
    EXPECT_EQ(control->imageLayers()[2].fill, medium);

    control->setSelectionColor(Color(Qt::red));
    EXPECT_EQ(control->imageLayers()[0].fill, QColor(Qt::red));

    setApplicationAppearance(Appearance::dark);
    EXPECT_EQ(control->imageLayers()[1].fill, named("Colors/Kasto/Core/iconMain", Appearance::dark));
    EXPECT_EQ(control->controlLayer().background, named("Colors/Kasto/Core/backgroundWeak", Appearance::dark));
    EXPECT_EQ(control->selectionLayer().fill, named("Colors/Kasto/Core/backgroundStrong", Appearance::dark));

    // Rendered: the unselected middle icon shows the dark tint at its centre.
    EXPECT_EQ(render(*control).pixelColor(99, 15), named("Colors/Kasto/Core/iconMain", Appearance::dark));
}

TEST(SegmentedControl, ClickSelectsAnEnabledSegmentAndSendsTheAction) {
    AppearanceReset reset;
    auto control = segmented({200, 30}, 3, 0);
    control->awakeFromNib();
    control->setSegmentEnabled(false, 2);
    QSignalSpy action(control.get(), &CustomSegmentedControl::clicked);
    click(*control, {100, 15});
    EXPECT_EQ(control->selectedSegment(), 1);
    EXPECT_EQ(control->selectionLayer().frame, control->selectionRect(1));
    click(*control, {150, 15});
    EXPECT_EQ(control->selectedSegment(), 1);
    EXPECT_EQ(action.count(), 1);
}

TEST(SegmentedControl, ToolTipsAreReplacedNotStacked) {
    AppearanceReset reset;
    auto control = segmented({200, 30}, 3, 0);
    control->setToolTip(QString("First"), 1);
    control->setToolTip(QString("Second"), 1);
    ASSERT_EQ(control->toolTipRects().size(), 1);
    EXPECT_EQ(control->toolTipRects().first(), control->selectionRect(1));
    EXPECT_EQ(control->toolTipOwners().value(1).toolTipText, "Second");
    EXPECT_EQ(control->toolTipOwners().value(1).tag, control->toolTipRects().firstKey());

    control->setToolTip(QString("Other"), 0);
    EXPECT_EQ(control->toolTipRects().size(), 2);
    control->setToolTip(std::nullopt, 1);
    EXPECT_EQ(control->toolTipRects().size(), 1);
    EXPECT_FALSE(control->toolTipOwners().contains(1));
}

TEST(SwitchButton, StartsOffAndSetsStateWithAndWithoutAnimation) {
    AppearanceReset reset;
    SwitchButton toggle(QRect(0, 0, 40, 20));
    EXPECT_EQ(toggle.state(), SwitchButtonState::off);
    EXPECT_EQ(toggle.thumbView()->x(), 0);
    EXPECT_EQ(toggle.trackFill(), QColor(114, 114, 114));
    EXPECT_EQ(toggle.thumbView()->size(), QSize(20, 20));

    toggle.setState(SwitchButtonState::on, false);
    EXPECT_EQ(toggle.thumbView()->x(), 20);
    EXPECT_EQ(toggle.trackFill(), QColor(40, 150, 245));

    // The on colour is seen only when a state is applied again; the off colour at once.
    toggle.setOnColor(Color(Qt::green));
    EXPECT_EQ(toggle.trackFill(), QColor(40, 150, 245));
    toggle.setOffColor(Color(Qt::red));
    EXPECT_EQ(toggle.trackFill(), QColor(Qt::red));
    toggle.setState(SwitchButtonState::on, false);
    EXPECT_EQ(toggle.trackFill(), QColor(Qt::green));

    toggle.setThumbAnimationDuration(0.02);
    toggle.setState(SwitchButtonState::off, true);
    EXPECT_EQ(toggle.state(), SwitchButtonState::off);
    EXPECT_TRUE(QTest::qWaitFor([&] { return toggle.thumbView()->x() == 0; }, 5000));
}

TEST(SwitchButton, TwoClicksReturnToTheFirstStateAndSendTheActionTwice) {
    AppearanceReset reset;
    SwitchButton toggle(QRect(0, 0, 40, 20));
    toggle.setThumbAnimationDuration(0.01);
    QSignalSpy action(&toggle, &SwitchButton::clicked);
    click(toggle, {5, 5});
    EXPECT_EQ(toggle.state(), SwitchButtonState::on);
    click(toggle, {5, 5});
    EXPECT_EQ(toggle.state(), SwitchButtonState::off);
    EXPECT_EQ(action.count(), 2);
    // A release without a press on the switch does nothing.
    release(toggle, {5, 5});
    EXPECT_EQ(action.count(), 2);
}

TEST(SwitchButton, FollowsTheAppearanceAndItsSize) {
    AppearanceReset reset;
    SwitchButton toggle(QRect(0, 0, 40, 20));
    toggle.setOnColor(*Color::named("Colors/highlightColor"));
    toggle.setState(SwitchButtonState::on, false);
    setApplicationAppearance(Appearance::dark);
    EXPECT_EQ(toggle.trackFill(), named("Colors/highlightColor", Appearance::dark));
    toggle.resize(60, 24);
    QResizeEvent resize(QSize(60, 24), QSize(40, 20));
    QApplication::sendEvent(&toggle, &resize);
    EXPECT_EQ(toggle.thumbView()->geometry(), QRect(36, 0, 24, 24));
}

TEST(InteractionLockView, SwallowsClicksOnlyWhileInteractionIsOff) {
    testing::app();
    struct Behind : QWidget {
        int presses = 0;
        void mousePressEvent(QMouseEvent*) override { ++presses; }
    } behind;
    auto* lock = new InteractionLockView(&behind);
    lock->resize(50, 50);
    EXPECT_TRUE(lock->isUserInteractionEnabled());
    click(*lock, {10, 10});
    EXPECT_EQ(behind.presses, 1);
    lock->setUserInteractionEnabled(false);
    click(*lock, {10, 10});
    EXPECT_EQ(behind.presses, 1);
}

TEST(ButtonStylePresets, PresetsSetTheirNamedColoursAndFollowTheAppearance) {
    AppearanceReset reset;
    CustomButton button;
    button.resize(80, 30);
    applyCommonTextButtonSetup(button);
    EXPECT_TRUE(button.hasBackground());
    EXPECT_EQ(button.spacing(), 4);
    EXPECT_EQ(button.cornerRadius(), 5);
    EXPECT_EQ(fontSize(*button.buttonFont()), 13);
    EXPECT_EQ(button.buttonFont()->weight(), QFont::DemiBold);

    applyStylePreset(button, ButtonStylePreset::neutral);
    EXPECT_EQ(button.backgroundColor()->name(), "Colors/Kasto/CoreExtensions/backgroundNeutralButton");
    EXPECT_EQ(button.hoveredBackgroundColor(), button.backgroundColor());
    EXPECT_EQ(button.textColor()->name(), "Colors/Kasto/Core/textMain");
    EXPECT_EQ(button.disabledTextColor()->name(), "Colors/Kasto/Core/textWeak");
    setApplicationAppearance(Appearance::dark);
    EXPECT_EQ(render(button).pixelColor(40, 2),
              named("Colors/Kasto/CoreExtensions/backgroundNeutralButton", Appearance::dark));
    setApplicationAppearance(Appearance::light);

    // Ghost: transparent until hovered; disabled is transparent with the weak text colour.
    applyStylePreset(button, ButtonStylePreset::ghost);
    EXPECT_EQ(button.viewLayer().background->alpha(), 0);
    enter(button);
    EXPECT_EQ(button.viewLayer().background,
              named("Colors/Kasto/CoreExtensions/backgroundGhostButtonHover", Appearance::light));
    leave(button);
    button.setEnabled(false);
    EXPECT_EQ(button.viewLayer().background->alpha(), 0);
    EXPECT_EQ(button.titleLayer().foreground, named("Colors/Kasto/Core/textWeak", Appearance::light));

    applyStylePreset(button, ButtonStylePreset::veryDestructive);
    EXPECT_EQ(button.disabledTextColor()->name(), "Colors/Kasto/CoreExtensions/textContrast");
    applyStylePreset(button, ButtonStylePreset::highlight);
    EXPECT_EQ(button.pressedBackgroundColor()->name(), "Colors/Kasto/CoreExtensions/highlightButtonPressed");
}

TEST(ContextMenuButton, MenuLinesUpWithTheChosenEdgeBelowTheButton) {
    testing::app();
    QWidget parent;
    parent.resize(400, 300);
    auto* button = new CustomizableLeftClickContextMenuButton(&parent);
    button->setGeometry(100, 50, 80, 30);
    QMenu menu;
    menu.addAction("A long enough menu entry");
    const int menuWidth = menu.sizeHint().width();

    EXPECT_EQ(button->menuPosition(&menu), QPoint(100, 80));
    button->setMenuOffset({5, 4});
    EXPECT_EQ(button->menuPosition(&menu), QPoint(105, 76));
    button->setMenuAlignment(LeftClickContextMenuButton::MenuAlignment::right);
    EXPECT_EQ(button->menuPosition(&menu), QPoint(180 - menuWidth + 5, 76));
}

TEST(ContextMenuButton, ClickOpensTheMenuShowingThePressedLookUntilItCloses) {
    testing::app();
    QWidget parent;
    parent.resize(400, 300);
    auto* button = new CustomizableLeftClickContextMenuButton(&parent);
    button->setGeometry(10, 10, 80, 30);
    parent.show();
    QSignalSpy action(button, &CustomButton::clicked);

    // Without a menu a click does nothing.
    click(*button, {5, 5});
    EXPECT_FALSE(button->isDown());

    QMenu menu;
    menu.addAction("Rename");
    button->setMenu(&menu);
    click(*button, {5, 5});
    EXPECT_TRUE(menu.isVisible());
    EXPECT_TRUE(button->isDown());
    EXPECT_EQ(button->state(), CustomButton::State::pressed);
    menu.hide();
    EXPECT_FALSE(button->isDown());
    EXPECT_EQ(action.count(), 0);  // the click went to the menu, not to the ordinary action
}

}  // namespace
}  // namespace lorimo::ui
