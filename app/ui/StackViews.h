#pragma once

// A view sized for a row or column of icons at a fixed offset, and a stack view that shows only
// the one arranged subview that fits its width (or height) best.

#include <QImage>
#include <QList>
#include <QWidget>

class QBoxLayout;

namespace lorimo::ui {

class IconStackView : public QWidget {
    Q_OBJECT

public:
    enum class Direction { horizontal, vertical };
    using QWidget::QWidget;

    Direction direction = Direction::horizontal;
    qreal offset = 20.0;  // from the origin of one icon to that of the next
    QSizeF iconSize = QSizeF(40, 40);
    QList<QImage> icons;

    QSizeF intrinsicContentSize() const;
    QSize sizeHint() const override { return intrinsicContentSize().toSize(); }
};

class BestFittingItemStackView : public QWidget {
    Q_OBJECT

public:
    explicit BestFittingItemStackView(QWidget* parent = nullptr);

    Qt::Orientation fittingOrientation() const { return fittingOrientation_; }
    void setFittingOrientation(Qt::Orientation orientation) { fittingOrientation_ = orientation; }

    void addArrangedSubview(QWidget* view);
    void removeArrangedSubview(QWidget* view);
    const QList<QWidget*>& arrangedSubviews() const { return arranged_; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void chooseVisibleSubview();

    Qt::Orientation fittingOrientation_ = Qt::Horizontal;
    QList<QWidget*> arranged_;
    QBoxLayout* layout_ = nullptr;
};

}  // namespace lorimo::ui
