#include "app/ui/CollectionView.h"

#include "app/ui/Color.h"

#include <QDragEnterEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QVariantAnimation>
#include <QPainter>
#include <QScrollBar>

#include <algorithm>
#include <cmath>

namespace lorimo::ui {
namespace {
constexpr const char* kReuseProperty = "lorimoReuseIdentifier";

// Shows where a drop would go: a line before an item, or a tinted frame over the item.
class DropIndicator final : public QWidget {
public:
    explicit DropIndicator(QWidget* parent) : QWidget(parent) {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        hide();
    }
    bool on = false;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        AppearanceScope scope(this);
        const QColor line = Color::named("Colors/highlightColor")->resolved();
        if (on) {
            painter.fillRect(rect(), Color::named("Colors/Kasto/CoreExtensions/dragAndDrop")->resolved());
            painter.setPen(QPen(line, 2));
            painter.drawRect(QRectF(rect()).adjusted(1, 1, -1, -1));
        } else {
            painter.fillRect(rect(), line);
        }
    }
};

}  // namespace

// --- CollectionViewItem ----------------------------------------------------------------------------

CollectionViewItem::CollectionViewItem(QWidget* view) : view_(view) {}

CollectionViewItem::~CollectionViewItem() {
    if (view_ && !view_->parent()) delete view_.data();
}

void CollectionViewItem::setView(QWidget* view) { view_ = view; }

// --- CollectionView --------------------------------------------------------------------------------

CollectionView::CollectionView(QWidget* parent) : QAbstractScrollArea(parent) {
    document_ = new QWidget(viewport());
    document_->show();
    dropIndicator_ = new DropIndicator(document_);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setFrameShape(QFrame::NoFrame);
    setFocusPolicy(Qt::StrongFocus);
    setAcceptDrops(true);
    viewport()->setAcceptDrops(true);
}

CollectionView::~CollectionView() = default;

void CollectionView::setCollectionViewLayout(std::unique_ptr<CollectionViewLayout> layout) {
    layout_ = std::move(layout);
    if (layout_) layout_->setCollectionView(this);
    relayout(false);
}

void CollectionView::registerItem(const QString& identifier, std::function<CollectionViewItem*()> factory) {
    itemFactories_.insert(identifier, std::move(factory));
}

void CollectionView::registerSupplementaryView(const QString& kind, const QString& identifier,
                                               std::function<QWidget*()> factory) {
    supplementaryFactories_.insert(kind + '\n' + identifier, std::move(factory));
}

CollectionViewItem* CollectionView::makeItem(const QString& identifier, IndexPath) {
    auto& pool = reusableItems_[identifier];
    if (!pool.empty()) {
        CollectionViewItem* item = pool.back();
        pool.pop_back();
        return item;
    }
    const auto factory = itemFactories_.value(identifier);
    if (!factory) return nullptr;
    CollectionViewItem* item = factory();
    item->setParent(this);
    item->reuseIdentifier_ = identifier;
    if (item->view()) item->view()->setParent(document_);
    return item;
}

QWidget* CollectionView::makeSupplementaryView(const QString& kind, const QString& identifier, IndexPath) {
    const QString key = kind + '\n' + identifier;
    auto& pool = reusableSupplementaries_[key];
    if (!pool.empty()) {
        QWidget* view = pool.back();
        pool.pop_back();
        return view;
    }
    const auto factory = supplementaryFactories_.value(key);
    if (!factory) return nullptr;
    QWidget* view = factory();
    view->setParent(document_);
    view->setProperty(kReuseProperty, key);
    return view;
}

int CollectionView::numberOfSections() const {
    return dataSource_ ? dataSource_->numberOfSections(*const_cast<CollectionView*>(this)) : 0;
}

int CollectionView::numberOfItems(int section) const {
    return dataSource_ ? dataSource_->numberOfItems(*const_cast<CollectionView*>(this), section) : 0;
}

// --- realising items -------------------------------------------------------------------------------

QRectF CollectionView::visibleRect() const {
    return QRectF(contentOffset(), viewport()->size());
}

QPoint CollectionView::contentOffset() const {
    return QPoint(horizontalScrollBar()->value(), verticalScrollBar()->value());
}

void CollectionView::recycle(CollectionViewItem* item) {
    if (!item) return;
    item->setSelected(false);
    if (item->view()) item->view()->hide();
    reusableItems_[item->reuseIdentifier()].push_back(item);
}

void CollectionView::clearRealised() {
    for (auto& [path, item] : realised_) recycle(item);
    realised_.clear();
    for (auto& [key, view] : realisedSupplementaries_) {
        view->hide();
        reusableSupplementaries_[view->property(kReuseProperty).toString()].push_back(view);
    }
    realisedSupplementaries_.clear();
}

void CollectionView::relayout(bool animated) {
    if (!layout_) return;
    layout_->prepareLayout();
    const QSizeF content = layout_->collectionViewContentSize();
    verticalScrollBar()->setPageStep(viewport()->height());
    verticalScrollBar()->setRange(0, std::max(0, int(std::ceil(content.height())) - viewport()->height()));
    document_->resize(std::max(viewport()->width(), int(std::ceil(content.width()))),
                      std::max(viewport()->height(), int(std::ceil(content.height()))));
    document_->move(-contentOffset());
    tile(animated);
}

void CollectionView::tile(bool animated) {
    if (!layout_ || !dataSource_) return;
    const auto elements = layout_->layoutAttributesForElementsInRect(visibleRect());
    std::map<IndexPath, QRectF> wantedItems;
    std::map<std::pair<QString, IndexPath>, QRectF> wantedSupplementaries;
    for (const LayoutAttributes& e : elements) {
        if (!e.indexPath) continue;
        if (e.category == LayoutAttributes::Category::item)
            wantedItems[*e.indexPath] = e.frame;
        else if (e.category == LayoutAttributes::Category::supplementaryView)
            wantedSupplementaries[{e.elementKind, *e.indexPath}] = e.frame;
    }
    for (auto it = realised_.begin(); it != realised_.end();) {
        if (wantedItems.count(it->first)) {
            ++it;
            continue;
        }
        recycle(it->second);
        it = realised_.erase(it);
    }
    for (auto it = realisedSupplementaries_.begin(); it != realisedSupplementaries_.end();) {
        if (wantedSupplementaries.count(it->first)) {
            ++it;
            continue;
        }
        it->second->hide();
        reusableSupplementaries_[it->second->property(kReuseProperty).toString()].push_back(it->second);
        it = realisedSupplementaries_.erase(it);
    }
    for (const auto& [path, frame] : wantedItems) {
        auto found = realised_.find(path);
        if (found == realised_.end()) {
            ++itemRequests_;
            CollectionViewItem* item = dataSource_->itemForIndexPath(*this, path);
            if (!item || !item->view()) continue;
            if (item->parent() != this) item->setParent(this);
            if (item->view()->parentWidget() != document_) item->view()->setParent(document_);
            item->setSelected(selection_.count(path) > 0);
            item->view()->setGeometry(frame.toRect());
            item->view()->show();
            realised_[path] = item;
            continue;
        }
        QWidget* view = found->second->view();
        if (!view) continue;
        if (animated && view->geometry() != frame.toRect()) {
            auto* animation = new QVariantAnimation(view);
            animation->setDuration(animationDuration_);
            animation->setStartValue(view->geometry());
            animation->setEndValue(frame.toRect());
            animation->setEasingCurve(QEasingCurve::InOutQuad);
            QPointer<QWidget> target = view;
            connect(animation, &QVariantAnimation::valueChanged, view, [target](const QVariant& value) {
                if (target) target->setGeometry(value.toRect());
            });
            animation->start(QAbstractAnimation::DeleteWhenStopped);
        } else {
            view->setGeometry(frame.toRect());
        }
    }
    for (const auto& [key, frame] : wantedSupplementaries) {
        auto found = realisedSupplementaries_.find(key);
        QWidget* view = found == realisedSupplementaries_.end()
                            ? dataSource_->viewForSupplementaryElement(*this, key.first, key.second)
                            : found->second;
        if (!view) continue;
        if (view->parentWidget() != document_) view->setParent(document_);
        view->setGeometry(frame.toRect());
        view->show();
        realisedSupplementaries_[key] = view;
    }
}

void CollectionView::reloadData() {
    clearRealised();
    std::set<IndexPath> kept;
    for (const IndexPath& path : selection_)
        if (path.section < numberOfSections() && path.item < numberOfItems(path.section)) kept.insert(path);
    selection_ = kept;
    relayout(false);
}

void CollectionView::reloadSections(const std::set<int>& sections) {
    if (sections.empty()) return;
    for (auto it = realised_.begin(); it != realised_.end();) {
        if (!sections.count(it->first.section)) {
            ++it;
            continue;
        }
        recycle(it->second);
        it = realised_.erase(it);
    }
    relayout(false);
}

CollectionViewItem* CollectionView::itemAtIndexPath(IndexPath indexPath) const {
    const auto it = realised_.find(indexPath);
    return it == realised_.end() ? nullptr : it->second;
}

std::vector<IndexPath> CollectionView::indexPathsForVisibleItems() const {
    std::vector<IndexPath> paths;
    for (const auto& [path, item] : realised_) paths.push_back(path);
    return paths;
}

std::optional<IndexPath> CollectionView::indexPathAtContentPoint(QPointF point) const {
    if (!layout_) return std::nullopt;
    for (const LayoutAttributes& e : layout_->layoutAttributesForElementsInRect(QRectF(point, QSizeF(1, 1)))) {
        if (e.category == LayoutAttributes::Category::item && e.indexPath && e.frame.contains(point))
            return e.indexPath;
    }
    return std::nullopt;
}

std::optional<IndexPath> CollectionView::indexPathForItemAtPoint(QPointF viewportPoint) const {
    return indexPathAtContentPoint(viewportPoint + contentOffset());
}

// --- selection -------------------------------------------------------------------------------------

void CollectionView::applySelectionFlags() {
    for (auto& [path, item] : realised_) item->setSelected(selection_.count(path) > 0);
}

void CollectionView::changeSelection(const std::set<IndexPath>& next) {
    std::set<IndexPath> removed, added;
    std::set_difference(selection_.begin(), selection_.end(), next.begin(), next.end(),
                        std::inserter(removed, removed.end()));
    std::set_difference(next.begin(), next.end(), selection_.begin(), selection_.end(),
                        std::inserter(added, added.end()));
    if (removed.empty() && added.empty()) return;
    selection_ = next;
    applySelectionFlags();
    if (delegate_ && !removed.empty()) delegate_->didDeselectItems(*this, removed);
    if (delegate_ && !added.empty()) delegate_->didSelectItems(*this, added);
    emit selectionChanged();
}

void CollectionView::setSelectionIndexPaths(const std::set<IndexPath>& paths) {
    selection_ = paths;
    applySelectionFlags();
}

void CollectionView::handleMousePress(QMouseEvent* event) {
    const auto path = indexPathForItemAtPoint(event->position());
    const bool toggle = event->modifiers() & Qt::ControlModifier;
    const bool extend = event->modifiers() & Qt::ShiftModifier;
    if (!path) {
        if (allowsEmptySelection_ && !toggle && !extend) changeSelection({});
        return;
    }
    if (!selectable_) return;
    std::set<IndexPath> next = selection_;
    if (toggle) {
        if (next.count(*path)) {
            if (allowsEmptySelection_ || next.size() > 1) next.erase(*path);
        } else {
            if (!allowsMultipleSelection_) next.clear();
            next.insert(*path);
        }
    } else if (extend && allowsMultipleSelection_ && selectionAnchor_) {
        const IndexPath from = std::min(*selectionAnchor_, *path);
        const IndexPath to = std::max(*selectionAnchor_, *path);
        for (int s = from.section; s <= to.section; ++s) {
            const int first = s == from.section ? from.item : 0;
            const int last = s == to.section ? to.item : numberOfItems(s) - 1;
            for (int i = first; i <= last; ++i) next.insert({s, i});
        }
    } else {
        next = {*path};
    }
    if (!extend) selectionAnchor_ = *path;
    changeSelection(next);
}

void CollectionView::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return QAbstractScrollArea::mousePressEvent(event);
    setFocus(Qt::MouseFocusReason);
    handleMousePress(event);
    event->accept();
}

void CollectionView::mouseDoubleClickEvent(QMouseEvent* event) {
    // The second press of a double click is a press like any other.
    mousePressEvent(event);
}

// --- batch updates ---------------------------------------------------------------------------------

void CollectionView::remap(const std::function<std::optional<IndexPath>(IndexPath)>& map, bool animated) {
    std::map<IndexPath, CollectionViewItem*> next;
    for (auto& [path, item] : realised_) {
        if (const auto moved = map(path))
            next[*moved] = item;
        else
            recycle(item);
    }
    realised_ = std::move(next);
    std::set<IndexPath> selection;
    for (const IndexPath& path : selection_)
        if (const auto moved = map(path)) selection.insert(*moved);
    selection_ = selection;
    relayout(animated);
}

void CollectionView::insertItems(const std::set<IndexPath>& paths, bool animated) {
    remap(
        [&](IndexPath old) -> std::optional<IndexPath> {
            // Each inserted position at or before the item's new place pushes it one further.
            int index = old.item;
            for (const IndexPath& p : paths)
                if (p.section == old.section && p.item <= index) ++index;
            return IndexPath{old.section, index};
        },
        animated);
}

void CollectionView::deleteItems(const std::set<IndexPath>& paths, bool animated) {
    remap(
        [&](IndexPath old) -> std::optional<IndexPath> {
            if (paths.count(old)) return std::nullopt;
            int before = 0;
            for (const IndexPath& p : paths)
                if (p.section == old.section && p.item < old.item) ++before;
            return IndexPath{old.section, old.item - before};
        },
        animated);
}

void CollectionView::moveItem(IndexPath from, IndexPath to, bool animated) {
    remap(
        [&](IndexPath old) -> std::optional<IndexPath> {
            if (old == from) return to;
            IndexPath path = old;
            if (path.section == from.section && path.item > from.item) --path.item;
            if (path.section == to.section && path.item >= to.item) ++path.item;
            return path;
        },
        animated);
}

void CollectionView::scrollToItem(IndexPath indexPath) {
    if (!layout_) return;
    const auto attributes = layout_->layoutAttributesForItem(indexPath);
    if (!attributes) return;
    const QRectF visible = visibleRect();
    if (attributes->frame.top() < visible.top())
        verticalScrollBar()->setValue(int(attributes->frame.top()));
    else if (attributes->frame.bottom() > visible.bottom())
        verticalScrollBar()->setValue(int(std::ceil(attributes->frame.bottom() - visible.height())));
}

void CollectionView::resizeEvent(QResizeEvent* event) {
    QAbstractScrollArea::resizeEvent(event);
    relayout(false);
}

void CollectionView::scrollContentsBy(int, int) {
    document_->move(-contentOffset());
    tile(false);
}

// --- drops -----------------------------------------------------------------------------------------

std::optional<DropTarget> CollectionView::dropTargetAt(QPointF viewportPoint) const {
    if (!layout_) return std::nullopt;
    const QPointF point = viewportPoint + contentOffset();
    if (const auto path = indexPathAtContentPoint(point)) {
        const QRectF frame = layout_->layoutAttributesForItem(*path)->frame;
        const QRectF middle = frame.adjusted(0, frame.height() / 4, 0, -frame.height() / 4);
        if (middle.contains(point)) return DropTarget{*path, DropPosition::on};
    }
    std::optional<DropTarget> best;
    qreal bestDistance = 0;
    for (int s = 0; s < numberOfSections(); ++s) {
        const int count = numberOfItems(s);
        for (int i = 0; i < count; ++i) {
            const auto attributes = layout_->layoutAttributesForItem({s, i});
            if (!attributes) continue;
            const QPointF centre = attributes->frame.center();
            const qreal distance = QLineF(centre, point).length();
            if (best && distance >= bestDistance) continue;
            // Before the item when the point lies above it, or on its row before its middle: along
            // the row in a grid, downward in a list of full-width items.
            const QRectF& frame = attributes->frame;
            const bool wide = frame.width() >= viewport()->width() / 2.0;
            bool before;
            if (point.y() < frame.top())
                before = true;
            else if (point.y() > frame.bottom())
                before = false;
            else
                before = wide ? point.y() < centre.y() : point.x() < centre.x();
            best = DropTarget{{s, before ? i : i + 1}, DropPosition::before};
            bestDistance = distance;
        }
        if (count == 0 && !best) best = DropTarget{{s, 0}, DropPosition::before};
    }
    return best;
}

std::optional<QRectF> CollectionView::dropIndicatorFrame() const {
    if (!dropTarget_ || !layout_) return std::nullopt;
    const IndexPath path = dropTarget_->indexPath;
    if (dropTarget_->position == DropPosition::on) {
        if (const auto attributes = layout_->layoutAttributesForItem(path)) return attributes->frame;
        return std::nullopt;
    }
    constexpr qreal kLine = 2;
    if (const auto attributes = layout_->layoutAttributesForItem(path)) {
        const QRectF& frame = attributes->frame;
        return QRectF(frame.x(), frame.top() - kLine / 2, frame.width(), kLine);
    }
    // One past the last item: a line after the section's last item.
    if (path.item > 0) {
        if (const auto last = layout_->layoutAttributesForItem({path.section, path.item - 1})) {
            const QRectF& frame = last->frame;
            return QRectF(frame.x(), frame.bottom() - kLine / 2, frame.width(), kLine);
        }
    }
    return std::nullopt;
}

void CollectionView::setDropTarget(std::optional<DropTarget> target) {
    dropTarget_ = target;
    auto* indicator = static_cast<DropIndicator*>(dropIndicator_);
    const auto frame = dropIndicatorFrame();
    if (!frame) {
        indicator->hide();
        return;
    }
    indicator->on = target->position == DropPosition::on;
    indicator->setGeometry(frame->toRect());
    indicator->raise();
    indicator->show();
    indicator->update();
}

Qt::DropAction CollectionView::proposedDropAction(QDropEvent* event) {
    auto target = dropTargetAt(event->position());
    if (!target || !delegate_) {
        setDropTarget(std::nullopt);
        return Qt::IgnoreAction;
    }
    const Qt::DropAction action = delegate_->validateDrop(*this, event->mimeData(), *target);
    setDropTarget(action == Qt::IgnoreAction ? std::nullopt : std::optional(*target));
    return action;
}

bool CollectionView::performDrop(QDropEvent* event) {
    const auto target = dropTarget_ ? dropTarget_ : dropTargetAt(event->position());
    setDropTarget(std::nullopt);
    return target && delegate_ && delegate_->acceptDrop(*this, event->mimeData(), *target);
}

void CollectionView::dragEnterEvent(QDragEnterEvent* event) {
    const Qt::DropAction action = proposedDropAction(event);
    if (action == Qt::IgnoreAction) {
        event->ignore();
        return;
    }
    event->setDropAction(action);
    event->accept();
}

void CollectionView::dragMoveEvent(QDragMoveEvent* event) {
    const Qt::DropAction action = proposedDropAction(event);
    if (action == Qt::IgnoreAction) {
        event->ignore();
        return;
    }
    event->setDropAction(action);
    event->accept();
}

void CollectionView::dragLeaveEvent(QDragLeaveEvent* event) {
    setDropTarget(std::nullopt);
    event->accept();
}

void CollectionView::dropEvent(QDropEvent* event) {
    if (performDrop(event))
        event->acceptProposedAction();
    else
        event->ignore();
}

}  // namespace lorimo::ui
