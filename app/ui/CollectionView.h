#pragma once

// The collection view of the application's lists: a scroll area whose items are controllers with a
// widget each, placed by a layout object, made only while they are in view (and reused after), with
// selection by click, section headers and footers, animated inserts, deletes and moves, and drop
// positions before or on an item.

#include <QAbstractScrollArea>
#include <QHash>
#include <QMap>
#include <QPointer>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <vector>

#include "app/ui/CollectionLayout.h"

class QMimeData;

namespace lorimo::ui {

class CollectionView;

// The controller of one item: owns the item's widget and knows whether it is selected.
class CollectionViewItem : public QObject {
    Q_OBJECT

public:
    explicit CollectionViewItem(QWidget* view = nullptr);
    ~CollectionViewItem() override;

    QWidget* view() const { return view_; }
    void setView(QWidget* view);
    bool isSelected() const { return selected_; }
    virtual void setSelected(bool selected) { selected_ = selected; }
    QString reuseIdentifier() const { return reuseIdentifier_; }

private:
    friend class CollectionView;
    QPointer<QWidget> view_;
    bool selected_ = false;
    QString reuseIdentifier_;
};

class CollectionViewDataSource {
public:
    virtual ~CollectionViewDataSource() = default;
    virtual int numberOfSections(CollectionView&) { return 1; }
    virtual int numberOfItems(CollectionView& view, int section) = 0;
    // The item for an index path, normally made with CollectionView::makeItem and configured.
    virtual CollectionViewItem* itemForIndexPath(CollectionView& view, IndexPath indexPath) = 0;
    // A header or footer, made with makeSupplementaryView; none for no view.
    virtual QWidget* viewForSupplementaryElement(CollectionView&, const QString& /*kind*/, IndexPath) {
        return nullptr;
    }
};

enum class DropPosition { before, on };
struct DropTarget {
    IndexPath indexPath;
    DropPosition position = DropPosition::before;
    bool operator==(const DropTarget&) const = default;
};

class CollectionViewDelegate {
public:
    virtual ~CollectionViewDelegate() = default;
    virtual void didSelectItems(CollectionView&, const std::set<IndexPath>&) {}
    virtual void didDeselectItems(CollectionView&, const std::set<IndexPath>&) {}
    // Drops: the operation a drop at a target would do (none refuses it; the target may be changed).
    virtual Qt::DropAction validateDrop(CollectionView&, const QMimeData*, DropTarget&) { return Qt::IgnoreAction; }
    virtual bool acceptDrop(CollectionView&, const QMimeData*, const DropTarget&) { return false; }
};

class CollectionView : public QAbstractScrollArea {
    Q_OBJECT

public:
    explicit CollectionView(QWidget* parent = nullptr);
    ~CollectionView() override;

    void setDataSource(CollectionViewDataSource* source) { dataSource_ = source; }
    void setDelegate(CollectionViewDelegate* delegate) { delegate_ = delegate; }
    CollectionViewDelegate* delegate() const { return delegate_; }
    // Takes the layout; the view lays out again.
    void setCollectionViewLayout(std::unique_ptr<CollectionViewLayout> layout);
    CollectionViewLayout* collectionViewLayout() const { return layout_.get(); }

    // Item and supplementary-view makers by reuse identifier; made views are reused when free.
    void registerItem(const QString& identifier, std::function<CollectionViewItem*()> factory);
    void registerSupplementaryView(const QString& kind, const QString& identifier,
                                   std::function<QWidget*()> factory);
    CollectionViewItem* makeItem(const QString& identifier, IndexPath indexPath);
    QWidget* makeSupplementaryView(const QString& kind, const QString& identifier, IndexPath indexPath);

    int numberOfSections() const;
    int numberOfItems(int section) const;

    // Reloading: all data, whole sections (their realised items are made anew), or nothing else.
    void reloadData();
    void reloadSections(const std::set<int>& sections);
    // The item now realised at an index path, none when it is out of view.
    CollectionViewItem* itemAtIndexPath(IndexPath indexPath) const;
    std::vector<IndexPath> indexPathsForVisibleItems() const;
    // The item under a point of the viewport.
    std::optional<IndexPath> indexPathForItemAtPoint(QPointF viewportPoint) const;
    // How many items were made by the data source since the view was created (reloads make more).
    int itemRequests() const { return itemRequests_; }

    // Selection.
    bool isSelectable() const { return selectable_; }
    void setSelectable(bool selectable) { selectable_ = selectable; }
    bool allowsMultipleSelection() const { return allowsMultipleSelection_; }
    void setAllowsMultipleSelection(bool allows) { allowsMultipleSelection_ = allows; }
    bool allowsEmptySelection() const { return allowsEmptySelection_; }
    void setAllowsEmptySelection(bool allows) { allowsEmptySelection_ = allows; }
    const std::set<IndexPath>& selectionIndexPaths() const { return selection_; }
    void setSelectionIndexPaths(const std::set<IndexPath>& paths);

    // Changes of the data the data source already holds, with the realised items moved to their new
    // places (animated when asked).
    void insertItems(const std::set<IndexPath>& paths, bool animated = true);
    void deleteItems(const std::set<IndexPath>& paths, bool animated = true);
    void moveItem(IndexPath from, IndexPath to, bool animated = true);
    void setAnimationDuration(int milliseconds) { animationDuration_ = milliseconds; }

    void scrollToItem(IndexPath indexPath);
    // The content's top-left in viewport coordinates is minus this offset.
    QPoint contentOffset() const;

    // Where a drop at a viewport point would go: on an item (its middle half), or before the item
    // nearest to the point (or after the last item of the section, as before one past it).
    std::optional<DropTarget> dropTargetAt(QPointF viewportPoint) const;
    std::optional<DropTarget> currentDropTarget() const { return dropTarget_; }
    // The frame of the drop indicator now shown in content coordinates (a line before an item, or
    // the item's frame for a drop on it); none while no drop is under way.
    std::optional<QRectF> dropIndicatorFrame() const;

signals:
    void selectionChanged();

protected:
    // The content widget the items live in.
    QWidget* documentView() const { return document_; }

    // Pointer and drag hooks, overridable by special collection views.
    virtual void handleMousePress(QMouseEvent* event);
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    // The inherited drop handling: the delegate's validation and acceptance.
    Qt::DropAction proposedDropAction(QDropEvent* event);
    bool performDrop(QDropEvent* event);

private:
    struct Realised {
        CollectionViewItem* item = nullptr;
    };
    void relayout(bool animated);
    void tile(bool animated);
    void recycle(CollectionViewItem* item);
    void clearRealised();
    void remap(const std::function<std::optional<IndexPath>(IndexPath)>& map, bool animated);
    void applySelectionFlags();
    void setDropTarget(std::optional<DropTarget> target);
    void changeSelection(const std::set<IndexPath>& next);
    QRectF visibleRect() const;
    std::optional<IndexPath> indexPathAtContentPoint(QPointF point) const;

    CollectionViewDataSource* dataSource_ = nullptr;
    CollectionViewDelegate* delegate_ = nullptr;
    std::unique_ptr<CollectionViewLayout> layout_;
    QWidget* document_ = nullptr;
    QHash<QString, std::function<CollectionViewItem*()>> itemFactories_;
    QHash<QString, std::function<QWidget*()>> supplementaryFactories_;
    QHash<QString, std::vector<CollectionViewItem*>> reusableItems_;
    QHash<QString, std::vector<QWidget*>> reusableSupplementaries_;
    std::map<IndexPath, CollectionViewItem*> realised_;
    std::map<std::pair<QString, IndexPath>, QWidget*> realisedSupplementaries_;
    std::set<IndexPath> selection_;
    std::optional<IndexPath> selectionAnchor_;
    bool selectable_ = true;
    bool allowsMultipleSelection_ = false;
    bool allowsEmptySelection_ = true;
    int animationDuration_ = 250;
    int itemRequests_ = 0;
    std::optional<DropTarget> dropTarget_;
    QWidget* dropIndicator_ = nullptr;
    IndexPath pendingIndexPath_;
};

}  // namespace lorimo::ui
