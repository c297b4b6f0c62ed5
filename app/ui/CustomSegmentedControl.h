#pragma once

// A segmented control that shows only icons: each segment's image masks a square filled with a
// tint colour, the selected segment sits on a rounded selection plate, and thin separators divide
// unselected neighbours. Layers are built once, by awakeFromNib, from the size and selection the
// control has then. Per-segment tool tips are rectangles whose texts the control owns.

#include <QImage>
#include <QList>
#include <QMap>
#include <QRectF>
#include <QWidget>

#include <optional>
#include <vector>

#include "app/ui/Appearance.h"
#include "app/ui/Color.h"

namespace lorimo::ui {

class CustomSegmentedControl : public QWidget {
    Q_OBJECT

public:
    static constexpr qreal selectionBorderInset = 2;
    static constexpr qreal separatorWidth = 1;
    static constexpr qreal separatorHeight = 12;

    struct FilledLayer {
        QRectF frame;
        QColor fill;
    };
    struct SelectionLayer {
        QRectF frame;
        QColor fill;
        qreal cornerRadius = 0;
        std::optional<QColor> borderColor;  // 1 point wide when set
        std::optional<QColor> shadowColor;  // radius 1, no offset, opacity 1
    };
    struct ImageLayer {
        QRectF frame;
        QColor fill;
        QImage mask;
    };
    struct ControlLayer {
        QColor background;
        qreal cornerRadius = 0;
        std::optional<QColor> borderColor;  // 1 point wide when set
    };
    // A tool tip of one segment; its tag names the rectangle it was added with.
    struct ToolTipOwner {
        QString toolTipText;
        std::optional<int> tag;
    };

    explicit CustomSegmentedControl(QWidget* parent = nullptr);

    // Segments, as a segmented control has them.
    int segmentCount() const { return int(segments_.size()); }
    void setSegmentCount(int count);
    QImage image(int segment) const;
    void setImage(const QImage& image, int segment);
    bool isSegmentEnabled(int segment) const;
    void setSegmentEnabled(bool enabled, int segment);
    int selectedSegment() const { return selectedSegment_; }
    void setSelectedSegment(int segment);

    Color imageColor() const { return imageColor_; }
    void setImageColor(const Color& color);
    Color backgroundColor() const { return backgroundColor_; }
    void setBackgroundColor(const Color& color);
    std::optional<Color> borderColor() const { return borderColor_; }
    void setBorderColor(std::optional<Color> color);
    Color disabledColor() const { return disabledColor_; }
    void setDisabledColor(const Color& color);
    qreal cornerRadius() const { return cornerRadius_; }
    void setCornerRadius(qreal radius);
    qreal selectionCornerRadius() const { return selectionCornerRadius_; }
    void setSelectionCornerRadius(qreal radius);
    std::optional<Color> selectionColor() const { return selectionColor_; }
    void setSelectionColor(std::optional<Color> color);
    Color selectionBackgroundColor() const { return selectionBackgroundColor_; }
    void setSelectionBackgroundColor(const Color& color);
    std::optional<Color> selectionBorderColor() const { return selectionBorderColor_; }
    void setSelectionBorderColor(std::optional<Color> color);
    std::optional<Color> selectionShadowColor() const { return selectionShadowColor_; }
    void setSelectionShadowColor(std::optional<Color> color);
    Color separatorColor() const { return separatorColor_; }
    void setSeparatorColor(const Color& color);
    QList<int> disabledSegments() const { return disabledSegments_; }
    void setDisabledSegments(const QList<int>& segments) { disabledSegments_ = segments; }

    void awakeFromNib();
    // Replaces the segment's tool tip; no text only removes the old one.
    void setToolTip(const std::optional<QString>& text, int segment);

    // Segment metrics of the present frame.
    qreal segmentWidth() const;
    QRectF selectionRect(int index) const;
    int segmentAt(QPointF point) const;

    const ControlLayer& controlLayer() const { return controlLayer_; }
    const SelectionLayer& selectionLayer() const { return selectionLayer_; }
    const std::vector<ImageLayer>& imageLayers() const { return imageLayers_; }
    const std::vector<FilledLayer>& separatorLayers() const { return separatorLayers_; }
    const QMap<int, ToolTipOwner>& toolTipOwners() const { return toolTipOwners_; }
    // The tool-tip rectangles now installed, by tag.
    const QMap<int, QRectF>& toolTipRects() const { return toolTipRects_; }

signals:
    // The control's action: the user chose a segment.
    void clicked();

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    struct Segment {
        QImage image;
        bool enabled = true;
        qreal width = 0;
    };
    void setUpLayers();
    void applyFills();
    void applyBorder();
    void updateImageColors();
    void updateSelection();
    void sendAction();
    int addToolTipRect(const QRectF& rect, int segment);

    std::vector<Segment> segments_;
    int selectedSegment_ = -1;
    Color imageColor_;
    Color backgroundColor_;
    std::optional<Color> borderColor_;
    Color disabledColor_;
    qreal cornerRadius_ = 0;
    qreal selectionCornerRadius_ = 0;
    std::optional<Color> selectionColor_;
    Color selectionBackgroundColor_;
    std::optional<Color> selectionBorderColor_;
    std::optional<Color> selectionShadowColor_;
    Color separatorColor_ = Color::clear();
    QList<int> disabledSegments_;

    ControlLayer controlLayer_;
    SelectionLayer selectionLayer_;
    bool selectionLayerAdded_ = false;
    std::vector<ImageLayer> imageLayers_;
    std::vector<FilledLayer> separatorLayers_;
    QMap<int, ToolTipOwner> toolTipOwners_;
    QMap<int, QRectF> toolTipRects_;
    QMap<int, int> toolTipRectSegments_;
    int nextToolTipTag_ = 1;
    int pressedSegment_ = -1;
    AppearanceTracker appearance_;
};

}  // namespace lorimo::ui
