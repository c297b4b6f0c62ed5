#include "app/ui/CollectionLayout.h"

#include <algorithm>
#include <limits>

#include "app/ui/CollectionView.h"

namespace lorimo::ui {
namespace {

qreal boundsWidth(const CollectionView* view) { return view ? view->viewport()->width() : 0; }

// Whether a frame meets the horizontal band that spans another frame vertically.
bool onSameRow(const QRectF& frame, const QRectF& previous) {
    return frame.top() < previous.bottom() && frame.bottom() > previous.top();
}

}  // namespace

// --- flow ------------------------------------------------------------------------------------------

void CollectionViewFlowLayout::prepareLayout() {
    elements_.clear();
    itemElement_.clear();
    CollectionView* view = collectionView();
    const qreal width = boundsWidth(view);
    qreal y = 0;
    const int sections = view ? view->numberOfSections() : 0;
    itemElement_.resize(std::size_t(std::max(0, sections)));
    for (int s = 0; s < sections; ++s) {
        if (headerHeight > 0) {
            elements_.push_back({LayoutAttributes::Category::supplementaryView, kSectionHeaderKind,
                                 IndexPath{s, 0}, QRectF(0, y, width, headerHeight)});
            y += headerHeight;
        }
        y += sectionInset.top;
        const qreal available = width - sectionInset.left - sectionInset.right;
        const int count = view->numberOfItems(s);
        auto& indexes = itemElement_[std::size_t(s)];
        indexes.resize(std::size_t(std::max(0, count)));
        int first = 0;
        bool anyRow = false;
        while (first < count) {
            // Gather one row: at least one item, then as many as fit with the minimum spacing.
            std::vector<QSizeF> sizes;
            qreal used = 0;
            int next = first;
            while (next < count) {
                const QSizeF size = sizeForItem ? sizeForItem({s, next}) : itemSize;
                const qreal needed = sizes.empty() ? size.width() : used + minimumInteritemSpacing + size.width();
                if (!sizes.empty() && needed > available) break;
                sizes.push_back(size);
                used = needed;
                ++next;
            }
            qreal rowHeight = 0;
            for (const QSizeF& size : sizes) rowHeight = std::max(rowHeight, size.height());
            const bool lastRow = next >= count;
            qreal spacing = minimumInteritemSpacing;
            if (!lastRow && sizes.size() > 1) spacing += (available - used) / qreal(sizes.size() - 1);
            qreal x = sectionInset.left;
            for (std::size_t k = 0; k < sizes.size(); ++k) {
                const QSizeF size = sizes[k];
                indexes[std::size_t(first) + k] = elements_.size();
                elements_.push_back({LayoutAttributes::Category::item, QString(),
                                     IndexPath{s, first + int(k)},
                                     QRectF(x, y + (rowHeight - size.height()) / 2, size.width(), size.height())});
                x += size.width() + spacing;
            }
            y += rowHeight + minimumLineSpacing;
            anyRow = true;
            first = next;
        }
        if (anyRow) y -= minimumLineSpacing;
        y += sectionInset.bottom;
        if (footerHeight > 0) {
            elements_.push_back({LayoutAttributes::Category::supplementaryView, kSectionFooterKind,
                                 IndexPath{s, 0}, QRectF(0, y, width, footerHeight)});
            y += footerHeight;
        }
    }
    contentSize_ = QSizeF(width, y);
}

std::vector<LayoutAttributes> CollectionViewFlowLayout::layoutAttributesForElementsInRect(const QRectF& rect) const {
    std::vector<LayoutAttributes> found;
    for (const LayoutAttributes& e : elements_)
        if (e.frame.intersects(rect)) found.push_back(e);
    return found;
}

std::optional<LayoutAttributes> CollectionViewFlowLayout::layoutAttributesForItem(IndexPath indexPath) const {
    if (indexPath.section < 0 || std::size_t(indexPath.section) >= itemElement_.size()) return std::nullopt;
    const auto& indexes = itemElement_[std::size_t(indexPath.section)];
    if (indexPath.item < 0 || std::size_t(indexPath.item) >= indexes.size()) return std::nullopt;
    return elements_[indexes[std::size_t(indexPath.item)]];
}

// --- left-aligned flow -----------------------------------------------------------------------------

std::optional<LayoutAttributes> LeftAlignedCollectionViewFlowLayout::layoutAttributesForItem(IndexPath indexPath) const {
    // Item by item from the section's first, each placed after the previous one when both share a
    // row, else at the left inset.
    std::optional<LayoutAttributes> previous;
    for (int i = 0; i <= indexPath.item; ++i) {
        std::optional<LayoutAttributes> current = flowAttributes({indexPath.section, i});
        if (!current) {
            if (i == indexPath.item) return std::nullopt;
            previous.reset();
            continue;
        }
        qreal x = sectionInset.left;
        if (i > 0 && previous && onSameRow(current->frame, previous->frame))
            x = previous->frame.x() + previous->frame.width() + minimumInteritemSpacing;
        current->frame.moveLeft(x);
        previous = current;
    }
    return previous;
}

std::vector<LayoutAttributes> LeftAlignedCollectionViewFlowLayout::layoutAttributesForElementsInRect(
    const QRectF& rect) const {
    std::vector<LayoutAttributes> elements = CollectionViewFlowLayout::layoutAttributesForElementsInRect(rect);
    for (LayoutAttributes& e : elements) {
        // Headers and footers carry an index path too, but keep their own frames.
        if (e.category != LayoutAttributes::Category::item || !e.indexPath) continue;
        if (auto aligned = layoutAttributesForItem(*e.indexPath)) e = *aligned;
    }
    return elements;
}

// --- flexible height -------------------------------------------------------------------------------

void FlexibleHeightCollectionViewLayout::prepareLayout() {
    layoutAttributes_.clear();
    contentHeight_ = 0;
    CollectionView* view = collectionView();
    if (numberOfColumns <= 0 || !view || !delegate) return;
    const qreal columnWidth = (boundsWidth(view) - leftInset - rightInset) / numberOfColumns;
    std::vector<qreal> columnY(std::size_t(numberOfColumns), 0.0);
    const int count = view->numberOfSections() > 0 ? view->numberOfItems(0) : 0;
    for (int i = 0; i < count; ++i) {
        const qreal height = delegate->collectionViewHeightForItem(*view, {0, i}, columnWidth - 2 * cellPadding);
        const auto shortest = std::min_element(columnY.begin(), columnY.end());
        const int column = int(shortest - columnY.begin());
        const QRectF cell(column * columnWidth + leftInset, *shortest, columnWidth, height + 2 * cellPadding);
        layoutAttributes_.push_back({LayoutAttributes::Category::item, QString(), IndexPath{0, i},
                                     cell.adjusted(cellPadding, cellPadding, -cellPadding, -cellPadding)});
        contentHeight_ = std::max(contentHeight_, cell.bottom());
        *shortest += height + 2 * cellPadding;
    }
}

std::vector<LayoutAttributes> FlexibleHeightCollectionViewLayout::layoutAttributesForElementsInRect(
    const QRectF& rect) const {
    std::vector<LayoutAttributes> found;
    for (const LayoutAttributes& e : layoutAttributes_)
        if (e.frame.intersects(rect)) found.push_back(e);
    return found;
}

std::optional<LayoutAttributes> FlexibleHeightCollectionViewLayout::layoutAttributesForItem(IndexPath indexPath) const {
    if (indexPath.section != 0 || indexPath.item < 0 || std::size_t(indexPath.item) >= layoutAttributes_.size())
        return std::nullopt;
    return layoutAttributes_[std::size_t(indexPath.item)];
}

QSizeF FlexibleHeightCollectionViewLayout::collectionViewContentSize() const {
    return QSizeF(boundsWidth(collectionView()) - leftInset - rightInset, contentHeight_);
}

}  // namespace lorimo::ui
