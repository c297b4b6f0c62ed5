#pragma once

// Small views used in many places: a scroller that shows only its knob, split views with a thin
// clear divider or none, a background view with its own dark-appearance colour, image views that
// fill their bounds or follow the appearance, the root view of a popover that colours the whole
// popover, and the collection item of one tag.

#include <QImage>
#include <QLabel>
#include <QPointer>
#include <QScrollBar>
#include <QSplitter>

#include <optional>

#include "app/ui/Appearance.h"
#include "app/ui/CollectionView.h"
#include "app/ui/Color.h"
#include "app/ui/ViewHelpers.h"

namespace lorimo::ui {

// Draws only the knob, nothing for the track, as overlay scrollers do.
class TransparentRailScroller : public QScrollBar {
    Q_OBJECT

public:
    explicit TransparentRailScroller(Qt::Orientation orientation = Qt::Vertical, QWidget* parent = nullptr);
    static bool isCompatibleWithOverlayScrollers() { return true; }
    QRect knobRect() const;

protected:
    void paintEvent(QPaintEvent* event) override;
};

// A one-point divider that draws nothing.
class ClearDividerSplitView : public QSplitter {
    Q_OBJECT

public:
    explicit ClearDividerSplitView(Qt::Orientation orientation = Qt::Horizontal, QWidget* parent = nullptr);

protected:
    QSplitterHandle* createHandle() override;
};

class NoDividerSplitView : public QSplitter {
    Q_OBJECT

public:
    explicit NoDividerSplitView(Qt::Orientation orientation = Qt::Horizontal, QWidget* parent = nullptr);
};

// A plain coloured background with a separate colour for the dark appearance. The colour is applied
// only when the view is set up (awakeFromNib) and when its appearance changes.
class BackgroundView : public QWidget {
    Q_OBJECT

public:
    explicit BackgroundView(QWidget* parent = nullptr);

    Color color = Color::white();
    std::optional<Color> colorDark;
    static bool allowsVibrancy() { return true; }

    void awakeFromNib();
    // The colour the background now shows; none before it was first applied.
    std::optional<QColor> layerColor() const { return layerColor_; }

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void applyColor();
    std::optional<QColor> layerColor_;
    AppearanceTracker appearance_;
};

// Shows its image filling the bounds, keeping the image's aspect ratio (cropping what overflows).
class AspectFillImageView : public QWidget {
    Q_OBJECT

public:
    explicit AspectFillImageView(QWidget* parent = nullptr);
    QImage image() const { return image_; }
    void setImage(const QImage& image);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QImage image_;
};

// Shows imageLight or imageDark by the appearance (no fallback: dark without imageDark shows
// nothing) and, when dragable, moves the window with a press on it.
class CustomImageView : public QWidget {
    Q_OBJECT

public:
    explicit CustomImageView(QWidget* parent = nullptr);

    std::optional<QImage> imageLight;
    std::optional<QImage> imageDark;
    bool isDragable = false;

    void awakeFromNib();
    std::optional<QImage> image() const { return image_; }
    bool mouseDownCanMoveWindow() const { return isDragable; }

protected:
    bool event(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void chooseImage();
    std::optional<QImage> image_;
    AppearanceTracker appearance_;
};

// The root view of a popover: each time it is placed into a window, that window (the popover's
// frame) gets a background in backgroundColor below all its other content.
class PopoverColorableRootView : public QWidget {
    Q_OBJECT

public:
    explicit PopoverColorableRootView(QWidget* parent = nullptr);
    std::optional<Color> backgroundColor;

protected:
    bool event(QEvent* event) override;

private:
    void viewDidMoveToWindow();
};

class TagCollectionViewItem;

class TagCollectionViewItemDelegate {
public:
    virtual ~TagCollectionViewItemDelegate() = default;
    virtual void tagCollectionViewItemClicked(TagCollectionViewItem& item, bool isSelected) = 0;
};

// One tag of a tag list: a rounded background with a label, styled by its selection. A click tells
// the delegate, which decides the new selection.
class TagCollectionViewItem : public CollectionViewItem {
    Q_OBJECT

public:
    // Builds the item's view: a background with the label on it.
    TagCollectionViewItem();
    ~TagCollectionViewItem() override;

    QPointer<BackgroundColorView> background;
    QPointer<QLabel> label;
    TagCollectionViewItemDelegate* delegate = nullptr;
    QObject* gestureRecognizer() const { return gestureRecognizer_; }

    void setSelected(bool selected) override;
    void installClickRecognizer();
    void onClick();
    qreal cornerRadius() const { return 4.0; }

private:
    void viewDidLoad();
    void restyle();
    QPointer<QObject> gestureRecognizer_;
};

}  // namespace lorimo::ui
