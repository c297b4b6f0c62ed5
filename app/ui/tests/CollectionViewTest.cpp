#include <gtest/gtest.h>

#include <QKeyEvent>
#include <QLabel>
#include <QMimeData>
#include <QScrollArea>
#include <QUrl>
#include <QScrollBar>
#include <QTest>
#include <QWheelEvent>

#include "app/ui/CollectionView.h"
#include "app/ui/ListReloadRule.h"
#include "app/ui/LOCollectionView.h"
#include "app/ui/StackViews.h"
#include "app/ui/tests/UiTestSupport.h"

namespace lorimo::ui {
namespace {

using namespace lorimo::ui::testing;

class LabelItem : public CollectionViewItem {
public:
    LabelItem() : CollectionViewItem(new QLabel) {}
    QLabel* label() const { return static_cast<QLabel*>(view()); }
    int configurations = 0;
};

// A list of texts in sections; every item shows its text.
struct Model : CollectionViewDataSource {
    std::vector<std::vector<QString>> sections{{}};
    int numberOfSections(CollectionView&) override { return int(sections.size()); }
    int numberOfItems(CollectionView&, int section) override { return int(sections[std::size_t(section)].size()); }
    CollectionViewItem* itemForIndexPath(CollectionView& view, IndexPath path) override {
        auto* item = static_cast<LabelItem*>(view.makeItem("label", path));
        configure(*item, path);
        return item;
    }
    void configure(LabelItem& item, IndexPath path) {
        item.label()->setText(sections[std::size_t(path.section)][std::size_t(path.item)]);
        ++item.configurations;
    }
};

template <class View = CollectionView>
struct ListFixture {
    AppearanceReset reset;
    Model model;
    View view;
    explicit ListFixture(int items, QSize size = {200, 100}, QSizeF itemSize = {200, 20}) {
        for (int i = 0; i < items; ++i) model.sections[0].push_back(QString("item %1").arg(i));
        view.registerItem("label", [] { return new LabelItem; });
        view.setDataSource(&model);
        auto layout = std::make_unique<CollectionViewFlowLayout>();
        layout->itemSize = itemSize;
        layout->minimumLineSpacing = 0;
        view.setCollectionViewLayout(std::move(layout));
        view.resize(size);
        view.show();
        view.reloadData();
    }
    LabelItem* item(int i) { return static_cast<LabelItem*>(view.itemAtIndexPath({0, i})); }
    QPointF centreOf(int i) {
        return view.collectionViewLayout()->layoutAttributesForItem({0, i})->frame.center() - view.contentOffset();
    }
};

// --- layouts ---------------------------------------------------------------------------------------

struct SizedItems : CollectionViewDataSource {
    std::vector<QSizeF> sizes;
    int numberOfItems(CollectionView&, int) override { return int(sizes.size()); }
    CollectionViewItem* itemForIndexPath(CollectionView& view, IndexPath path) override {
        return view.makeItem("label", path);
    }
};

std::vector<qreal> alignedX(LeftAlignedCollectionViewFlowLayout& layout, int count) {
    std::vector<qreal> xs;
    for (int i = 0; i < count; ++i) xs.push_back(layout.layoutAttributesForItem({0, i})->frame.x());
    return xs;
}

TEST(LeftAlignedFlowLayout, PacksEachRowAgainstTheLeftInset) {
    app();
    CollectionView view;
    view.resize(200, 300);
    view.show();
    SizedItems items;
    items.sizes = {{50, 20}, {80, 20}, {30, 20}, {60, 20}};
    view.setDataSource(&items);
    auto owned = std::make_unique<LeftAlignedCollectionViewFlowLayout>();
    auto* layout = owned.get();
    layout->minimumInteritemSpacing = 10;
    layout->sectionInset.left = 16;
    layout->sectionInset.right = 16;
    layout->sizeForItem = [&](IndexPath p) { return items.sizes[std::size_t(p.item)]; };
    view.setCollectionViewLayout(std::move(owned));

    // 50 + 80 + 30 and spacing fill 190 of the 168 available: the third item wraps.
    EXPECT_EQ(alignedX(*layout, 4), (std::vector<qreal>{16, 76, 16, 56}));

    view.resize(400, 300);
    QApplication::processEvents();
    layout->prepareLayout();
    EXPECT_EQ(alignedX(*layout, 4), (std::vector<qreal>{16, 76, 166, 206}));
    // The elements in a rectangle are the aligned ones too.
    const auto elements = layout->layoutAttributesForElementsInRect(QRectF(0, 0, 400, 300));
    ASSERT_EQ(elements.size(), 4u);
    EXPECT_EQ(elements[2].frame.x(), 166);
}

TEST(LeftAlignedFlowLayout, AnItemBelowThePreviousRowStartsAtTheInsetAndHeadersKeepTheirFrames) {
    app();
    CollectionView view;
    view.resize(300, 300);
    view.show();
    SizedItems items;
    items.sizes = {{100, 20}, {180, 20}, {20, 20}};
    view.setDataSource(&items);
    auto owned = std::make_unique<LeftAlignedCollectionViewFlowLayout>();
    auto* layout = owned.get();
    layout->sectionInset.left = 8;
    layout->headerHeight = 30;
    layout->sizeForItem = [&](IndexPath p) { return items.sizes[std::size_t(p.item)]; };
    view.setCollectionViewLayout(std::move(owned));
    layout->prepareLayout();
    // The flow layout put the third item on the second row.
    ASSERT_GT(layout->layoutAttributesForItem({0, 2})->frame.y(), layout->layoutAttributesForItem({0, 0})->frame.y());
    EXPECT_EQ(layout->layoutAttributesForItem({0, 2})->frame.x(), 8);

    const auto elements = layout->layoutAttributesForElementsInRect(QRectF(0, 0, 300, 300));
    ASSERT_FALSE(elements.empty());
    EXPECT_EQ(elements[0].category, LayoutAttributes::Category::supplementaryView);
    EXPECT_EQ(elements[0].frame, QRectF(0, 0, 300, 30));
}

struct Heights : FlexibleHeightCollectionViewLayoutDelegate {
    std::vector<qreal> heights;
    std::vector<qreal> widthsAsked;
    qreal collectionViewHeightForItem(CollectionView&, IndexPath path, qreal width) override {
        widthsAsked.push_back(width);
        return heights[std::size_t(path.item)];
    }
};

TEST(FlexibleHeightLayout, ItemsFillTheShortestColumnFirst) {
    app();
    CollectionView view;
    view.resize(348, 400);
    view.show();
    SizedItems items;
    items.sizes.resize(5);
    view.setDataSource(&items);
    Heights heights;
    heights.heights = {50, 30, 70, 10, 10};
    auto owned = std::make_unique<FlexibleHeightCollectionViewLayout>();
    auto* layout = owned.get();
    layout->delegate = &heights;
    view.setCollectionViewLayout(std::move(owned));

    EXPECT_EQ(heights.widthsAsked.front(), 100);
    const auto frame = [&](int i) { return layout->layoutAttributes()[std::size_t(i)].frame; };
    EXPECT_EQ(frame(0), QRectF(16, 4, 100, 50));
    EXPECT_EQ(frame(1), QRectF(124, 4, 100, 30));
    EXPECT_EQ(frame(2), QRectF(232, 4, 100, 70));
    EXPECT_EQ(frame(3), QRectF(124, 42, 100, 10));  // under the shortest column (the middle one)
    EXPECT_EQ(frame(4), QRectF(124, 60, 100, 10));
    EXPECT_EQ(layout->contentHeight(), 78);
    EXPECT_EQ(layout->collectionViewContentSize(), QSizeF(324, 78));
    EXPECT_EQ(layout->layoutAttributesForElementsInRect(QRectF(0, 0, 348, 20)).size(), 3u);

    // Equal columns: the left one wins.
    heights.heights = {10, 10, 10, 10, 10};
    layout->prepareLayout();
    EXPECT_EQ(frame(3).x(), 16);

    layout->numberOfColumns = 0;
    layout->prepareLayout();
    EXPECT_TRUE(layout->layoutAttributes().empty());
}

TEST(StackViews, IconStackSizeAndBestFittingSubview) {
    app();
    IconStackView icons;
    EXPECT_EQ(icons.intrinsicContentSize(), QSizeF(0, 0));
    icons.icons = {QImage(), QImage(), QImage()};
    EXPECT_EQ(icons.intrinsicContentSize(), QSizeF(80, 40));
    icons.direction = IconStackView::Direction::vertical;
    EXPECT_EQ(icons.intrinsicContentSize(), QSizeF(40, 80));

    struct Fixed : QWidget {
        explicit Fixed(int w) : w(w) {}
        int w;
        QSize sizeHint() const override { return {w, 20}; }
    };
    BestFittingItemStackView stack;
    stack.resize(260, 30);
    auto* a = new Fixed(300);
    auto* b = new Fixed(200);
    auto* c = new Fixed(250);
    for (QWidget* v : {static_cast<QWidget*>(a), static_cast<QWidget*>(b), static_cast<QWidget*>(c)})
        stack.addArrangedSubview(v);
    EXPECT_TRUE(a->isHidden());
    EXPECT_TRUE(b->isHidden());
    EXPECT_FALSE(c->isHidden());

    stack.show();
    stack.resize(199, 30);
    QApplication::processEvents();
    EXPECT_TRUE(a->isHidden() && b->isHidden() && c->isHidden());

    // Only the width counts: a height change chooses nothing anew.
    c->w = 100;
    stack.resize(199, 60);
    QApplication::processEvents();
    EXPECT_TRUE(c->isHidden());
    // Removing a subview chooses again: now only the narrowed one fits.
    stack.removeArrangedSubview(a);
    EXPECT_TRUE(b->isHidden());
    EXPECT_FALSE(c->isHidden());
}

// --- collection view -------------------------------------------------------------------------------

TEST(CollectionView, OnlyItemsInViewAreMadeAndScrollingRealisesTheRest) {
    ListFixture fixture(20);
    EXPECT_EQ(fixture.view.indexPathsForVisibleItems().size(), 5u);
    EXPECT_EQ(fixture.item(0)->label()->text(), "item 0");
    EXPECT_EQ(fixture.item(10), nullptr);
    const auto made = fixture.view.findChildren<CollectionViewItem*>().size();
    fixture.view.scrollToItem({0, 12});
    ASSERT_NE(fixture.item(12), nullptr);
    EXPECT_EQ(fixture.item(12)->label()->text(), "item 12");
    EXPECT_EQ(fixture.item(0), nullptr);
    // Items scrolled out are reused, not made again.
    EXPECT_EQ(fixture.view.findChildren<CollectionViewItem*>().size(), made);
}

TEST(ListReloadRule, IndexPathsReconfigureRealisedItemsInPlaceAndKeepTheSelection) {
    ListFixture fixture(20);
    auto& view = fixture.view;
    view.setSelectionIndexPaths({{0, 1}});
    LabelItem* first = fixture.item(1);
    const int requests = view.itemRequests();
    const auto configure = std::function<void(LabelItem&, IndexPath)>(
        [&](LabelItem& item, IndexPath path) { fixture.model.configure(item, path); });

    fixture.model.sections[0][1] = "renamed";
    fixture.model.sections[0][15] = "far away";
    applyListReloadRule<LabelItem>(ListReloadRule::reloadIndexPaths({{0, 1}, {0, 15}}), view, configure);
    EXPECT_EQ(fixture.item(1), first);
    EXPECT_EQ(first->label()->text(), "renamed");
    EXPECT_TRUE(first->isSelected());
    EXPECT_EQ(view.selectionIndexPaths(), (std::set<IndexPath>{{0, 1}}));
    EXPECT_EQ(view.itemRequests(), requests);

    // The item out of view shows its new text once it scrolls in.
    view.scrollToItem({0, 15});
    EXPECT_EQ(fixture.item(15)->label()->text(), "far away");

    // Empty sets and none change nothing; all reloads even with an unchanged count.
    const int before = view.itemRequests();
    applyListReloadRule<LabelItem>(ListReloadRule::reloadIndexPaths({}), view, configure);
    applyListReloadRule<LabelItem>(ListReloadRule::reloadSections({}), view, configure);
    applyListReloadRule<LabelItem>(ListReloadRule::none(), view, configure);
    EXPECT_EQ(view.itemRequests(), before);
    applyListReloadRule<LabelItem>(ListReloadRule::all(), view, configure);
    EXPECT_GT(view.itemRequests(), before);
    const int afterAll = view.itemRequests();
    applyListReloadRule<LabelItem>(ListReloadRule::reloadSections({0}), view, configure);
    EXPECT_GT(view.itemRequests(), afterAll);
}

TEST(CollectionView, SectionHeadersAreMadeFromTheirDataSourceAndPlacedAboveTheItems) {
    struct WithHeaders : Model {
        QWidget* viewForSupplementaryElement(CollectionView& view, const QString& kind, IndexPath path) override {
            auto* header = static_cast<QLabel*>(view.makeSupplementaryView(kind, "title", path));
            header->setText(QString("section %1").arg(path.section));
            return header;
        }
    } model;
    model.sections = {{"a", "b"}, {"c"}};
    app();
    CollectionView view;
    view.registerItem("label", [] { return new LabelItem; });
    view.registerSupplementaryView(kSectionHeaderKind, "title", [] { return new QLabel; });
    view.setDataSource(&model);
    auto layout = std::make_unique<CollectionViewFlowLayout>();
    layout->itemSize = {200, 20};
    layout->minimumLineSpacing = 0;
    layout->headerHeight = 24;
    view.setCollectionViewLayout(std::move(layout));
    view.resize(200, 200);
    view.show();
    QApplication::processEvents();

    QList<QLabel*> headers;
    for (QLabel* label : view.findChildren<QLabel*>())
        if (label->text().startsWith("section") && label->isVisible()) headers.append(label);
    ASSERT_EQ(headers.size(), 2);
    std::sort(headers.begin(), headers.end(), [](QLabel* a, QLabel* b) { return a->y() < b->y(); });
    EXPECT_EQ(headers[0]->geometry(), QRect(0, 0, 200, 24));
    EXPECT_EQ(headers[1]->geometry(), QRect(0, 64, 200, 24));
    EXPECT_EQ(view.itemAtIndexPath({1, 0})->view()->y(), 88);
}

TEST(CollectionView, ClicksSelectAndControlClicksToggle) {
    ListFixture fixture(5);
    auto& view = fixture.view;
    view.setAllowsMultipleSelection(true);
    click(*view.viewport(), fixture.centreOf(1));
    EXPECT_EQ(view.selectionIndexPaths(), (std::set<IndexPath>{{0, 1}}));
    click(*view.viewport(), fixture.centreOf(3), Qt::ControlModifier);
    EXPECT_EQ(view.selectionIndexPaths(), (std::set<IndexPath>{{0, 1}, {0, 3}}));
    EXPECT_TRUE(fixture.item(3)->isSelected());
    click(*view.viewport(), fixture.centreOf(1), Qt::ControlModifier);
    EXPECT_EQ(view.selectionIndexPaths(), (std::set<IndexPath>{{0, 3}}));
    click(*view.viewport(), fixture.centreOf(0));
    EXPECT_EQ(view.selectionIndexPaths(), (std::set<IndexPath>{{0, 0}}));
}

TEST(CollectionView, InsertDeleteAndMoveCarryRealisedItemsAndTheSelection) {
    ListFixture fixture(4);
    auto& view = fixture.view;
    view.setAnimationDuration(10);
    view.setSelectionIndexPaths({{0, 2}});
    LabelItem* third = fixture.item(2);

    fixture.model.sections[0].insert(fixture.model.sections[0].begin(), "new");
    view.insertItems({{0, 0}});
    EXPECT_EQ(fixture.item(3), third);
    EXPECT_EQ(fixture.item(0)->label()->text(), "new");
    EXPECT_EQ(view.selectionIndexPaths(), (std::set<IndexPath>{{0, 3}}));
    EXPECT_EQ(third->view()->y(), 40);  // still where it was: it moves in an animation
    EXPECT_TRUE(QTest::qWaitFor([&] { return third->view()->y() == 60; }, 5000));  // animated there

    fixture.model.sections[0].erase(fixture.model.sections[0].begin() + 1);
    view.deleteItems({{0, 1}}, false);
    EXPECT_EQ(fixture.item(2), third);
    EXPECT_EQ(third->view()->y(), 40);

    // Move the selected item to the front.
    auto& texts = fixture.model.sections[0];
    std::rotate(texts.begin(), texts.begin() + 2, texts.begin() + 3);
    view.moveItem({0, 2}, {0, 0}, false);
    EXPECT_EQ(fixture.item(0), third);
    EXPECT_EQ(view.selectionIndexPaths(), (std::set<IndexPath>{{0, 0}}));
    EXPECT_EQ(third->view()->y(), 0);
}

TEST(CollectionView, DropTargetsBeforeAndOnItems) {
    ListFixture fixture(3, {200, 100}, {200, 20});
    auto& view = fixture.view;
    struct Case {
        QPointF point;
        DropTarget target;
    };
    const Case cases[] = {
        {{50, 10}, {{0, 0}, DropPosition::on}},
        {{50, 2}, {{0, 0}, DropPosition::before}},
        {{50, 18}, {{0, 1}, DropPosition::before}},
        {{50, 30}, {{0, 1}, DropPosition::on}},
        {{50, 90}, {{0, 3}, DropPosition::before}},  // after the last item
    };
    for (const Case& c : cases) EXPECT_EQ(view.dropTargetAt(c.point), c.target) << c.point.y();
}

struct SlideDrops : CollectionViewDelegate {
    std::vector<DropTarget> accepted;
    Qt::DropAction validateDrop(CollectionView&, const QMimeData* data, DropTarget&) override {
        return data->hasFormat("application/x-test-slide") ? Qt::MoveAction : Qt::IgnoreAction;
    }
    bool acceptDrop(CollectionView&, const QMimeData*, const DropTarget& target) override {
        accepted.push_back(target);
        return true;
    }
};

bool sendDrag(QWidget& viewport, QEvent::Type type, QPointF at, const QMimeData& data) {
    if (type == QEvent::DragEnter) {
        QDragEnterEvent event(at.toPoint(), Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton, {});
        QApplication::sendEvent(&viewport, &event);
        return event.isAccepted();
    }
    if (type == QEvent::DragMove) {
        QDragMoveEvent event(at.toPoint(), Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton, {});
        QApplication::sendEvent(&viewport, &event);
        return event.isAccepted();
    }
    if (type == QEvent::Drop) {
        QDropEvent event(at, Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton, {});
        QApplication::sendEvent(&viewport, &event);
        return event.isAccepted();
    }
    QDragLeaveEvent event;
    QApplication::sendEvent(&viewport, &event);
    return event.isAccepted();
}

TEST(CollectionView, DropsAreValidatedShownAndAcceptedAtTheirTarget) {
    ListFixture fixture(3);
    auto& view = fixture.view;
    SlideDrops drops;
    view.setDelegate(&drops);
    QMimeData slide;
    slide.setData("application/x-test-slide", "1");
    QMimeData text;
    text.setText("hello");

    EXPECT_FALSE(sendDrag(*view.viewport(), QEvent::DragEnter, {50, 30}, text));
    EXPECT_FALSE(view.dropIndicatorFrame());

    EXPECT_TRUE(sendDrag(*view.viewport(), QEvent::DragEnter, {50, 30}, slide));
    EXPECT_TRUE(sendDrag(*view.viewport(), QEvent::DragMove, {50, 30}, slide));
    EXPECT_EQ(view.currentDropTarget(), (DropTarget{{0, 1}, DropPosition::on}));
    EXPECT_EQ(view.dropIndicatorFrame(), QRectF(0, 20, 200, 20));
    EXPECT_TRUE(sendDrag(*view.viewport(), QEvent::DragMove, {50, 41}, slide));
    EXPECT_EQ(view.dropIndicatorFrame(), QRectF(0, 39, 200, 2));  // a line before item 2

    EXPECT_TRUE(sendDrag(*view.viewport(), QEvent::Drop, {50, 41}, slide));
    EXPECT_EQ(drops.accepted, (std::vector<DropTarget>{{{0, 2}, DropPosition::before}}));
    EXPECT_FALSE(view.dropIndicatorFrame());

    // Leaving takes the indicator away.
    sendDrag(*view.viewport(), QEvent::DragMove, {50, 30}, slide);
    sendDrag(*view.viewport(), QEvent::DragLeave, {}, slide);
    EXPECT_FALSE(view.currentDropTarget());
}

struct DragRecorder : LOCollectionViewDelegate {
    std::vector<std::string> calls;
    bool performs = true;
    void collectionViewFrameSizeDidChange(QSize) override {}
    void collectionViewDraggingEntered(LOCollectionView&, QDropEvent*) override { calls.push_back("entered"); }
    void collectionViewDraggingExited(LOCollectionView&, QDragLeaveEvent*) override { calls.push_back("exited"); }
    void collectionViewDraggingEnded(LOCollectionView&, QDropEvent*) override { calls.push_back("ended"); }
    bool collectionViewPerformDragOperation(LOCollectionView&, QDropEvent*) override {
        calls.push_back("perform");
        return performs;
    }
    Qt::DropAction collectionViewDraggingUpdated(LOCollectionView&, QDropEvent*, Qt::DropAction proposed) override {
        calls.push_back(proposed == Qt::IgnoreAction ? "updated:none" : "updated:some");
        return Qt::CopyAction;
    }
};

TEST(LOCollectionView, DragsAreReportedToItsDelegateAfterTheInheritedHandling) {
    ListFixture<LOCollectionView> fixture(3);
    auto& view = fixture.view;
    QMimeData files;
    files.setUrls({QUrl("file:///tmp/a.png")});

    // Without any delegate a drop is not taken.
    EXPECT_FALSE(sendDrag(*view.viewport(), QEvent::Drop, {50, 30}, files));

    DragRecorder recorder;
    view.setLoCollectionViewDelegate(&recorder);
    sendDrag(*view.viewport(), QEvent::DragEnter, {50, 30}, files);
    // The list itself proposes nothing for files; the delegate's operation is the answer.
    EXPECT_TRUE(sendDrag(*view.viewport(), QEvent::DragMove, {50, 30}, files));
    EXPECT_TRUE(sendDrag(*view.viewport(), QEvent::Drop, {50, 30}, files));
    sendDrag(*view.viewport(), QEvent::DragEnter, {50, 30}, files);
    sendDrag(*view.viewport(), QEvent::DragLeave, {}, files);
    EXPECT_EQ(recorder.calls, (std::vector<std::string>{"entered", "updated:none", "perform", "ended", "entered",
                                                        "exited", "ended"}));
    recorder.performs = false;
    EXPECT_FALSE(sendDrag(*view.viewport(), QEvent::Drop, {50, 30}, files));
}

// --- LOCollectionView and InputEventsCollectionView -----------------------------------------------

struct SizeRecorder : LOCollectionViewDelegate {
    std::vector<QSize> sizes;
    void collectionViewFrameSizeDidChange(QSize size) override { sizes.push_back(size); }
};

TEST(LOCollectionView, WheelEventsAreDroppedWhileScrollingIsOff) {
    AppearanceReset reset;
    QScrollArea outer;
    outer.resize(200, 100);
    auto* content = new QWidget;
    content->resize(200, 1000);
    outer.setWidget(content);
    Model model;
    for (int i = 0; i < 30; ++i) model.sections[0].push_back("x");
    auto* view = new LOCollectionView(content);
    view->registerItem("label", [] { return new LabelItem; });
    view->setDataSource(&model);
    auto layout = std::make_unique<CollectionViewFlowLayout>();
    layout->itemSize = {200, 20};
    view->setCollectionViewLayout(std::move(layout));
    view->resize(200, 100);
    outer.show();

    const auto wheel = [&] {
        QWheelEvent event(QPointF(10, 10), view->mapToGlobal(QPointF(10, 10)), QPoint(), QPoint(0, -120),
                          Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(view->viewport(), &event);
    };
    view->setScrollingEnabled(false);
    wheel();
    EXPECT_EQ(view->verticalScrollBar()->value(), 0);
    EXPECT_EQ(outer.verticalScrollBar()->value(), 0);
    view->setScrollingEnabled(true);
    wheel();
    EXPECT_GT(view->verticalScrollBar()->value(), 0);
}

TEST(LOCollectionView, BackgroundClicksFallThroughAndSingleClicksMultiSelect) {
    AppearanceReset reset;
    QWidget window;
    window.resize(200, 200);
    struct Behind : QWidget {
        using QWidget::QWidget;
        int presses = 0;
        void mousePressEvent(QMouseEvent*) override { ++presses; }
    };
    auto* behind = new Behind(&window);
    behind->setGeometry(0, 0, 200, 200);
    Model model;
    model.sections[0] = {"a", "b", "c"};
    auto* view = new LOCollectionView(&window);
    view->registerItem("label", [] { return new LabelItem; });
    view->setDataSource(&model);
    auto layout = std::make_unique<CollectionViewFlowLayout>();
    layout->itemSize = {200, 20};
    layout->minimumLineSpacing = 0;
    view->setCollectionViewLayout(std::move(layout));
    view->setGeometry(0, 0, 200, 200);
    view->setAllowsMultipleSelection(true);
    window.show();

    view->setIgnoreMouseEventsOnBaseView(true);
    click(*view->viewport(), {50, 150});
    EXPECT_EQ(behind->presses, 1);
    click(*view->viewport(), {50, 10});
    EXPECT_EQ(behind->presses, 1);
    EXPECT_EQ(view->selectionIndexPaths(), (std::set<IndexPath>{{0, 0}}));

    view->setMultiSelectionBySingleClickEnabled(true);
    click(*view->viewport(), {50, 30});
    EXPECT_EQ(view->selectionIndexPaths(), (std::set<IndexPath>{{0, 0}, {0, 1}}));
    click(*view->viewport(), {50, 10});
    EXPECT_EQ(view->selectionIndexPaths(), (std::set<IndexPath>{{0, 1}}));
}

TEST(LOCollectionView, AltNGoesToTheParentAndSizeChangesAreReported) {
    ListFixture<LOCollectionView> fixture(3);
    auto& view = fixture.view;
    struct Case {
        Qt::KeyboardModifiers modifiers;
        bool passedOn;
    };
    const Case cases[] = {
        {Qt::AltModifier, true},
        {Qt::AltModifier | Qt::KeypadModifier, true},
        {Qt::AltModifier | Qt::ShiftModifier, false},
        {Qt::AltModifier | Qt::ControlModifier, false},
    };
    for (const Case& c : cases) {
        QKeyEvent key(QEvent::KeyPress, Qt::Key_N, c.modifiers, "n");
        key.setAccepted(true);
        QApplication::sendEvent(&view, &key);
        // Passed on: ignored here so the parent receives it. Inherited handling leaves other keys
        // to the scroll area, which accepts or ignores them for itself; only the pass-on is ours.
        if (c.passedOn) {
            EXPECT_FALSE(key.isAccepted()) << int(c.modifiers);
        }
    }

    SizeRecorder recorder;
    view.setLoCollectionViewDelegate(&recorder);
    view.resize(150, 90);
    QApplication::processEvents();
    ASSERT_FALSE(recorder.sizes.empty());
    EXPECT_EQ(recorder.sizes.back(), QSize(150, 90));

    view.setCanBecomeFirstResponser(false);
    EXPECT_EQ(view.focusPolicy(), Qt::NoFocus);
}

struct InputRecorder : CollectionViewWithInputEventsDelegate {
    int returns = 0, escapes = 0;
    std::vector<IndexPath> doubleClicks;
    void inputEventsCollectionViewDidPressReturn() override { ++returns; }
    void inputEventsCollectionViewDidDoubleClickItemAt(IndexPath path) override { doubleClicks.push_back(path); }
    void inputEventsCollectionViewDidPressEscape() override { ++escapes; }
};

TEST(InputEventsCollectionView, ReturnEscapeAndDoubleClicksOnItems) {
    ListFixture<InputEventsCollectionView> fixture(3);
    auto& view = fixture.view;
    InputRecorder recorder;
    const auto key = [&](int code) {
        QKeyEvent event(QEvent::KeyPress, code, Qt::NoModifier);
        event.setAccepted(false);
        QApplication::sendEvent(&view, &event);
        return event.isAccepted();
    };
    // Consumed even without a delegate.
    EXPECT_TRUE(key(Qt::Key_Return));
    view.loDelegate = &recorder;
    EXPECT_TRUE(key(Qt::Key_Return));
    EXPECT_TRUE(key(Qt::Key_Enter));
    EXPECT_TRUE(key(Qt::Key_Escape));
    EXPECT_EQ(recorder.returns, 2);
    EXPECT_EQ(recorder.escapes, 1);

    const auto doubleClick = [&](QPointF at) {
        press(*view.viewport(), at);
        release(*view.viewport(), at);
        press(*view.viewport(), at, Qt::LeftButton, {}, QEvent::MouseButtonDblClick);
        release(*view.viewport(), at);
    };
    doubleClick(fixture.centreOf(1));
    EXPECT_EQ(recorder.doubleClicks, (std::vector<IndexPath>{{0, 1}}));
    EXPECT_EQ(view.selectionIndexPaths(), (std::set<IndexPath>{{0, 1}}));
    doubleClick({50, 90});
    EXPECT_EQ(recorder.doubleClicks.size(), 1u);
}

}  // namespace
}  // namespace lorimo::ui
