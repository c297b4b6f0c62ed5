#pragma once

// Layout objects of the collection view: where each item and supplementary view (section header
// and footer) goes. A layout is prepared from the collection view's sizes and counts, then asked
// for the elements in a rectangle, for one item, and for the size of the whole content.

#include <QRectF>
#include <QSizeF>
#include <QString>

#include <compare>
#include <functional>
#include <optional>
#include <vector>

namespace lorimo::ui {

class CollectionView;

struct IndexPath {
    int section = 0;
    int item = 0;
    auto operator<=>(const IndexPath&) const = default;
};

inline const QString kSectionHeaderKind = QStringLiteral("UICollectionElementKindSectionHeader");
inline const QString kSectionFooterKind = QStringLiteral("UICollectionElementKindSectionFooter");

struct LayoutAttributes {
    enum class Category { item, supplementaryView, decorationView };
    Category category = Category::item;
    QString elementKind;                  // supplementary and decoration views
    std::optional<IndexPath> indexPath;   // none for elements that belong to no index path
    QRectF frame;
};

class CollectionViewLayout {
public:
    virtual ~CollectionViewLayout() = default;

    CollectionView* collectionView() const { return collectionView_; }
    void setCollectionView(CollectionView* view) { collectionView_ = view; }

    virtual void prepareLayout() {}
    virtual std::vector<LayoutAttributes> layoutAttributesForElementsInRect(const QRectF& rect) const = 0;
    virtual std::optional<LayoutAttributes> layoutAttributesForItem(IndexPath indexPath) const = 0;
    virtual QSizeF collectionViewContentSize() const = 0;

private:
    CollectionView* collectionView_ = nullptr;
};

// Items flow in rows from top to bottom; a row takes as many items as fit between the section's
// insets with at least the interitem spacing. Items of a full row are spread to both insets; a
// row's items are centred on the row's height. Section headers and footers span the width.
class CollectionViewFlowLayout : public CollectionViewLayout {
public:
    QSizeF itemSize = QSizeF(50, 50);
    // A size per item, in place of itemSize, when set.
    std::function<QSizeF(IndexPath)> sizeForItem;
    qreal minimumInteritemSpacing = 10;
    qreal minimumLineSpacing = 10;
    struct Insets {
        qreal top = 0, left = 0, bottom = 0, right = 0;
    } sectionInset;
    qreal headerHeight = 0;
    qreal footerHeight = 0;

    void prepareLayout() override;
    std::vector<LayoutAttributes> layoutAttributesForElementsInRect(const QRectF& rect) const override;
    std::optional<LayoutAttributes> layoutAttributesForItem(IndexPath indexPath) const override;
    QSizeF collectionViewContentSize() const override { return contentSize_; }

private:
    std::vector<LayoutAttributes> elements_;
    std::vector<std::vector<std::size_t>> itemElement_;  // [section][item] -> index into elements_
    QSizeF contentSize_;
};

// A flow layout that packs every row against the left inset, items one interitem spacing apart.
class LeftAlignedCollectionViewFlowLayout : public CollectionViewFlowLayout {
public:
    std::optional<LayoutAttributes> layoutAttributesForItem(IndexPath indexPath) const override;
    std::vector<LayoutAttributes> layoutAttributesForElementsInRect(const QRectF& rect) const override;

private:
    std::optional<LayoutAttributes> flowAttributes(IndexPath indexPath) const {
        return CollectionViewFlowLayout::layoutAttributesForItem(indexPath);
    }
};

class FlexibleHeightCollectionViewLayoutDelegate {
public:
    virtual ~FlexibleHeightCollectionViewLayoutDelegate() = default;
    // The content height of an item laid out at a width.
    virtual qreal collectionViewHeightForItem(CollectionView& view, IndexPath indexPath, qreal width) = 0;
};

// Columns of equal width; each item of section 0 goes into the shortest column (the leftmost among
// equals) at the height its delegate asks for.
class FlexibleHeightCollectionViewLayout : public CollectionViewLayout {
public:
    FlexibleHeightCollectionViewLayoutDelegate* delegate = nullptr;
    int numberOfColumns = 3;
    qreal cellPadding = 4.0;
    qreal leftInset = 12.0;
    qreal rightInset = 12.0;

    void prepareLayout() override;
    std::vector<LayoutAttributes> layoutAttributesForElementsInRect(const QRectF& rect) const override;
    std::optional<LayoutAttributes> layoutAttributesForItem(IndexPath indexPath) const override;
    QSizeF collectionViewContentSize() const override;

    const std::vector<LayoutAttributes>& layoutAttributes() const { return layoutAttributes_; }
    qreal contentHeight() const { return contentHeight_; }

private:
    std::vector<LayoutAttributes> layoutAttributes_;
    qreal contentHeight_ = 0;
};

}  // namespace lorimo::ui
