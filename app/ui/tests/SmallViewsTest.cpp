#include <gtest/gtest.h>

#include <QLabel>
#include <QProgressBar>
#include <QTest>
#include <QUuid>

#include "app/ui/Fonts.h"
#include "app/ui/PulsingView.h"
#include "app/ui/SmallViews.h"
#include "app/ui/TitleToolbar.h"
#include "app/ui/tests/UiTestSupport.h"

namespace lorimo::ui {
namespace {

using namespace lorimo::ui::testing;

QColor named(const char* name, Appearance appearance) { return *catalogColor(name, appearance); }

TEST(PulsingView, LayersStayCentredAndTakeTheirDescriptorColourPerAppearance) {
    AppearanceReset reset;
    PulsingView view;
    auto withColour = std::make_shared<PulseLayer>(), without = std::make_shared<PulseLayer>();
    withColour->bounds = without->bounds = QSizeF(10, 10);
    view.pulsingLayers = {withColour, without};
    PulsingAnimationDescriptor coloured;
    coloured.color = Color::named("Colors/highlightColor");
    view.layerDescriptorMap[withColour] = coloured;
    view.layerDescriptorMap[without] = PulsingAnimationDescriptor{};
    without->backgroundColor = QColor(Qt::red);

    view.resize(100, 60);
    view.show();
    EXPECT_EQ(withColour->position, QPointF(50, 30));
    view.resize(40, 80);
    EXPECT_EQ(without->position, QPointF(20, 40));

    setApplicationAppearance(Appearance::dark);
    EXPECT_EQ(withColour->backgroundColor, named("Colors/highlightColor", Appearance::dark));
    EXPECT_EQ(without->backgroundColor, std::nullopt);  // a descriptor without colour clears it
    setApplicationAppearance(Appearance::light);
    EXPECT_EQ(withColour->backgroundColor, named("Colors/highlightColor", Appearance::light));
    EXPECT_EQ(view.animationName, "pulsing");
}

TEST(TitleLoadingView, SubviewsTakeTheWindowsOrTheCurrentAppearance) {
    AppearanceReset reset;
    TitleLoadingView loose;
    loose.titleLabel = new QLabel(&loose);
    loose.progressIndicator = new QProgressBar(&loose);
    {
        AppearanceScope current(Appearance::dark);  // outside a window: the current appearance
        setApplicationAppearance(Appearance::dark);
    }
    EXPECT_EQ(ownAppearance(loose.titleLabel), Appearance::dark);
    EXPECT_EQ(ownAppearance(loose.progressIndicator), Appearance::dark);
    {
        AppearanceScope current(Appearance::light);
        setApplicationAppearance(Appearance::light);
    }
    EXPECT_EQ(ownAppearance(loose.titleLabel), Appearance::light);

    QWidget window;
    setOwnAppearance(&window, Appearance::light);
    auto* inWindow = new TitleLoadingView(&window);
    auto* label = new QLabel(inWindow);
    setApplicationAppearance(Appearance::light);
    setApplicationAppearance(Appearance::dark);
    setOwnAppearance(&window, Appearance::dark);
    EXPECT_EQ(ownAppearance(label), Appearance::dark);
    setOwnAppearance(&window, Appearance::light);
    EXPECT_EQ(ownAppearance(label), Appearance::light);
}

TEST(SmallViews, ScrollerDrawsOnlyItsKnobAndSplitViewDividers) {
    AppearanceReset reset;
    TransparentRailScroller scroller(Qt::Vertical);
    scroller.resize(14, 200);
    scroller.setRange(0, 100);
    scroller.setPageStep(50);
    const QImage image = render(scroller);
    const QRect knob = scroller.knobRect();
    ASSERT_FALSE(knob.isEmpty());
    EXPECT_GT(qAlpha(image.pixel(knob.center())), 0);
    for (int y = 0; y < image.height(); y += 5) {
        if (!knob.adjusted(-1, -1, 1, 1).contains(QPoint(7, y))) {
            EXPECT_EQ(qAlpha(image.pixel(7, y)), 0) << y;
        }
    }
    EXPECT_TRUE(TransparentRailScroller::isCompatibleWithOverlayScrollers());

    ClearDividerSplitView clear;
    clear.addWidget(new QWidget);
    clear.addWidget(new QWidget);
    clear.resize(100, 50);
    EXPECT_EQ(clear.handleWidth(), 1);
    EXPECT_EQ(qAlpha(render(*clear.handle(1)).pixel(0, 10)), 0);
    NoDividerSplitView none;
    EXPECT_EQ(none.handleWidth(), 0);
}

TEST(SmallViews, BackgroundViewAppliesItsColourOnlyOnSetUpAndAppearanceChanges) {
    AppearanceReset reset;
    BackgroundView view;
    view.color = Color(QColor(10, 10, 10));
    EXPECT_EQ(view.layerColor(), std::nullopt);  // neither creation nor setting applies it
    view.awakeFromNib();
    EXPECT_EQ(view.layerColor(), QColor(10, 10, 10));
    setApplicationAppearance(Appearance::dark);
    EXPECT_EQ(view.layerColor(), QColor(10, 10, 10));  // no dark colour: the same in both
    view.colorDark = Color(QColor(200, 200, 200));
    EXPECT_EQ(view.layerColor(), QColor(10, 10, 10));
    setApplicationAppearance(Appearance::light);
    setApplicationAppearance(Appearance::dark);
    EXPECT_EQ(view.layerColor(), QColor(200, 200, 200));
    setApplicationAppearance(Appearance::light);
    EXPECT_EQ(view.layerColor(), QColor(10, 10, 10));
}

TEST(SmallViews, ImageViews) {
    AppearanceReset reset;
    // A wide image filling a square view: the centre shows, the green outer quarters are cut off.
    QImage wide(200, 100, QImage::Format_ARGB32);
    wide.fill(Qt::green);
    for (int y = 0; y < 100; ++y)
        for (int x = 50; x < 150; ++x) wide.setPixelColor(x, y, x < 100 ? Qt::red : Qt::blue);
    AspectFillImageView fill;
    fill.resize(100, 100);
    fill.setImage(wide);
    const QImage shown = render(fill);
    EXPECT_EQ(shown.pixelColor(2, 50), QColor(Qt::red));
    EXPECT_EQ(shown.pixelColor(97, 50), QColor(Qt::blue));
    EXPECT_EQ(shown.pixelColor(50, 2).alpha(), 255);  // no letterbox
    EXPECT_EQ(fill.image(), wide);

    CustomImageView image;
    image.imageLight = solidImage({4, 4}, Qt::white);
    image.awakeFromNib();
    EXPECT_EQ(image.image(), image.imageLight);
    setApplicationAppearance(Appearance::dark);
    EXPECT_EQ(image.image(), std::nullopt);  // no dark image: nothing shown
    image.imageDark = solidImage({4, 4}, Qt::black);
    setApplicationAppearance(Appearance::light);
    setApplicationAppearance(Appearance::dark);
    EXPECT_EQ(image.image(), image.imageDark);
    EXPECT_FALSE(image.mouseDownCanMoveWindow());
    image.isDragable = true;
    EXPECT_TRUE(image.mouseDownCanMoveWindow());
}

TEST(SmallViews, PopoverRootColoursItsWholeWindowEachTimeItMovesIn) {
    AppearanceReset reset;
    QWidget popover;
    auto* existing = new QLabel("content", &popover);
    auto* plain = new PopoverColorableRootView(&popover);
    EXPECT_TRUE(popover.findChildren<BackgroundColorView*>().isEmpty());
    delete plain;

    popover.resize(120, 80);
    auto* root = new PopoverColorableRootView;
    root->backgroundColor = Color(QColor(1, 2, 3));
    root->setParent(&popover);
    auto backgrounds = popover.findChildren<BackgroundColorView*>(Qt::FindDirectChildrenOnly);
    ASSERT_EQ(backgrounds.size(), 1);
    EXPECT_EQ(backgrounds[0]->layerColor(), QColor(1, 2, 3));
    EXPECT_EQ(backgrounds[0]->geometry(), popover.rect());
    EXPECT_EQ(popover.children().indexOf(backgrounds[0]), 0);  // below all other content
    EXPECT_GT(popover.children().indexOf(existing), 0);
    root->setParent(nullptr);
    root->setParent(&popover);
    EXPECT_EQ(popover.findChildren<BackgroundColorView*>(Qt::FindDirectChildrenOnly).size(), 2);
    delete root;
}

TEST(TagCollectionViewItem, SelectionStylesAndClicksGoToTheDelegate) {
    AppearanceReset reset;
    TagCollectionViewItem item;
    item.view()->resize(60, 20);
    EXPECT_EQ(item.label->font(), fonts::body2());
    EXPECT_EQ(item.background->layerColor(), named("Colors/ExportDetails/tagBackground", Appearance::light));
    EXPECT_EQ(item.label->palette().color(QPalette::WindowText),
              named("Colors/LabelsNoAppearance/secondaryLabelLight", Appearance::light));
    item.setSelected(true);
    EXPECT_EQ(item.background->layerColor(), named("Colors/highlightColor", Appearance::light));
    EXPECT_EQ(item.label->palette().color(QPalette::WindowText), named("Colors/labelInverted", Appearance::light));

    // Without a delegate a click changes nothing.
    item.installClickRecognizer();
    click(*item.view(), QPointF(5, 5));
    EXPECT_TRUE(item.isSelected());

    struct Delegate : TagCollectionViewItemDelegate {
        QList<bool> clicks;
        void tagCollectionViewItemClicked(TagCollectionViewItem&, bool selected) override { clicks << selected; }
    } delegate;
    item.delegate = &delegate;
    item.installClickRecognizer();  // twice: still one recogniser
    click(*item.view(), QPointF(5, 5));
    EXPECT_EQ(delegate.clicks, QList<bool>{true});
    EXPECT_TRUE(item.isSelected());  // the delegate decides the selection
}

TEST(TitleToolbar, ItemsRebuildOnlyOnRealChangesAndTheTitleIsCentred) {
    AppearanceReset reset;
    TitleToolbar toolbar("whatsNew." + QUuid::createUuid().toString());
    EXPECT_EQ(toolbar.toolbarDefaultItemIdentifiers(toolbar),
              QStringList({kToolbarFlexibleSpaceItemIdentifier, "title", kToolbarFlexibleSpaceItemIdentifier}));
    toolbar.hasLeftFlexibleSpace = false;
    toolbar.hasRightFlexibleSpace = false;
    EXPECT_EQ(toolbar.toolbarAllowedItemIdentifiers(toolbar), QStringList({"title"}));
    EXPECT_TRUE(toolbar.itemIdentifiers().isEmpty());  // setting the flags rebuilds nothing
    toolbar.hasLeftFlexibleSpace = true;

    toolbar.setTitle(QString("Export"));
    EXPECT_EQ(toolbar.itemIdentifiers(), QStringList({kToolbarFlexibleSpaceItemIdentifier, "title"}));
    QLabel* label = toolbar.titleLabel();
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->text(), "Export");
    EXPECT_EQ(label->palette().color(QPalette::WindowText), named("Colors/titleLabel", Appearance::light));
    toolbar.setTitle(QString("Export"));
    EXPECT_EQ(toolbar.titleLabel(), label);  // same title: not rebuilt

    const QFont big("DejaVu Sans", 18);
    toolbar.setFont(big);
    QLabel* withFont = toolbar.titleLabel();
    EXPECT_NE(withFont, label);
    EXPECT_EQ(withFont->font().pointSize(), 18);
    toolbar.setFont(QFont("DejaVu Sans", 18));
    EXPECT_EQ(toolbar.titleLabel(), withFont);  // an equal font rebuilds nothing
    toolbar.setFont(std::nullopt);
    EXPECT_NE(toolbar.titleLabel(), withFont);
    EXPECT_EQ(toolbar.titleLabel()->font(), toolbar.QToolBar::font());

    toolbar.setTitle(std::nullopt);
    EXPECT_EQ(toolbar.titleLabel()->text(), "");

    toolbar.setTitle(QString("Centred"));
    toolbar.resize(400, 40);
    toolbar.show();
    QTest::qWait(0);
    QLabel* shown = toolbar.titleLabel();
    const QRect text = shown->geometry();
    EXPECT_NEAR(text.center().x(), toolbar.width() / 2, 8);
    EXPECT_EQ(shown->alignment() & Qt::AlignHCenter, Qt::AlignHCenter);
}

}  // namespace
}  // namespace lorimo::ui
