#pragma once

// The collection views of the application's lists, each adding a few switches and callbacks:
// LOCollectionView can stop scrolling, taking focus and hits on its own background, turns single
// clicks into multi-selection clicks, passes Alt+N on to its parent, and reports size changes and
// drags; InputEventsCollectionView reports Return, Escape and double clicks on items.

#include <QPointer>
#include <QSize>

#include "app/ui/CollectionView.h"

namespace lorimo::ui {

class LOCollectionView;

class LOCollectionViewDelegate {
public:
    virtual ~LOCollectionViewDelegate() = default;
    virtual void collectionViewFrameSizeDidChange(QSize size) = 0;
    virtual void collectionViewDraggingEntered(LOCollectionView&, QDropEvent*) {}
    virtual void collectionViewDraggingExited(LOCollectionView&, QDragLeaveEvent*) {}
    virtual void collectionViewDraggingEnded(LOCollectionView&, QDropEvent*) {}
    virtual bool collectionViewPerformDragOperation(LOCollectionView&, QDropEvent*) { return false; }
    virtual Qt::DropAction collectionViewDraggingUpdated(LOCollectionView&, QDropEvent*, Qt::DropAction proposed) {
        return proposed;
    }
};

class LOCollectionView : public CollectionView {
    Q_OBJECT

public:
    explicit LOCollectionView(QWidget* parent = nullptr);

    LOCollectionViewDelegate* loCollectionViewDelegate() const { return loDelegate_; }
    void setLoCollectionViewDelegate(LOCollectionViewDelegate* delegate) { loDelegate_ = delegate; }

    bool isScrollingEnabled() const { return isScrollingEnabled_; }
    void setScrollingEnabled(bool enabled) { isScrollingEnabled_ = enabled; }
    bool canBecomeFirstResponser() const { return canBecomeFirstResponser_; }
    void setCanBecomeFirstResponser(bool can);
    bool ignoreMouseEventsOnBaseView() const { return ignoreMouseEventsOnBaseView_; }
    void setIgnoreMouseEventsOnBaseView(bool ignore) { ignoreMouseEventsOnBaseView_ = ignore; }
    bool isMultiSelectionBySingleClickEnabled() const { return multiSelectionBySingleClick_; }
    void setMultiSelectionBySingleClickEnabled(bool enabled) { multiSelectionBySingleClick_ = enabled; }

protected:
    bool viewportEvent(QEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void handleMousePress(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    LOCollectionViewDelegate* loDelegate_ = nullptr;
    bool isScrollingEnabled_ = true;
    bool canBecomeFirstResponser_ = true;
    bool ignoreMouseEventsOnBaseView_ = false;
    bool multiSelectionBySingleClick_ = false;
};

class CollectionViewWithInputEventsDelegate {
public:
    virtual ~CollectionViewWithInputEventsDelegate() = default;
    virtual void inputEventsCollectionViewDidPressReturn() = 0;
    virtual void inputEventsCollectionViewDidDoubleClickItemAt(IndexPath indexPath) = 0;
    virtual void inputEventsCollectionViewDidPressEscape() = 0;
};

class InputEventsCollectionView : public CollectionView {
    Q_OBJECT

public:
    using CollectionView::CollectionView;
    CollectionViewWithInputEventsDelegate* loDelegate = nullptr;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
};

}  // namespace lorimo::ui
