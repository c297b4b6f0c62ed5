#pragma once

// Small controls placed by windows and panels: a link-styled button, a round close button with a
// cut-out cross, a button that opens its menu on a plain left click, a slider that tells whether the
// user is dragging it, and a text cell with padding.

#include <QAbstractButton>
#include <QLabel>
#include <QPainterPath>
#include <QPointer>
#include <QPushButton>
#include <QSlider>

#include <optional>
#include <utility>

#include "app/ui/Color.h"
#include "app/ui/TextHelpers.h"

class QMenu;

namespace lorimo::ui {

class HyperlinkButton : public QAbstractButton {
    Q_OBJECT

public:
    explicit HyperlinkButton(QWidget* parent = nullptr);

    bool underlined() const { return underlined_; }
    void setUnderlined(bool value);
    std::optional<Color> linkColor() const { return linkColor_; }
    void setLinkColor(std::optional<Color> color);
    bool shouldUnderlineOnHover() const { return shouldUnderlineOnHover_; }
    void setShouldUnderlineOnHover(bool value);
    bool isHovered() const { return isHovered_; }

    QString title() const { return text(); }
    void setTitle(const QString& title);
    // The title as drawn: the button's font, underlined when asked, in the link colour when set.
    const AttributedString& attributedTitle() const { return attributedTitle_; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void changeEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void makeAttributedTitle();
    // Takes the hover state from where the pointer is, so the look is right after a move or resize
    // without a pointer move.
    void updateTrackingAreas();

    bool underlined_ = true;
    std::optional<Color> linkColor_;
    bool shouldUnderlineOnHover_ = true;
    bool isHovered_ = false;
    AttributedString attributedTitle_;
};

class CloseButton : public QAbstractButton {
    Q_OBJECT

public:
    explicit CloseButton(QWidget* parent = nullptr);

    // The look's opacity when enabled and when disabled.
    std::pair<float, float> opacity{0.5f, 0.25f};
    float layerOpacity() const { return layerOpacity_; }
    qreal cornerRadius() const { return std::min(width(), height()) / 2.0; }
    static QColor backgroundColor() { return QColor(191, 191, 191, 128); }
    // The filled shape: the bounds turned by 45 degrees about the centre, less a cross of three bars
    // 2 points thick (even-odd), so the button shows a translucent disc with a transparent ×.
    QPainterPath maskPath() const;

    QSize sizeHint() const override { return {16, 16}; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    float layerOpacity_ = 0.5f;
};

class LeftClickContextMenuButton : public QPushButton {
    Q_OBJECT

public:
    enum class MenuAlignment { left, right };

    explicit LeftClickContextMenuButton(QWidget* parent = nullptr);

    MenuAlignment menuAlignment() const { return menuAlignment_; }
    void setMenuAlignment(MenuAlignment alignment) { menuAlignment_ = alignment; }
    // Added to the position; y counts upward, as the menu opens below the button.
    QPointF menuOffset() const { return menuOffset_; }
    void setMenuOffset(QPointF offset) { menuOffset_ = offset; }
    // The menu a left click opens (the button's own; not a drop-down indicator).
    QMenu* menu() const { return menu_; }
    void setMenu(QMenu* menu) { menu_ = menu; }

    // Where the menu's top-left corner goes, in the coordinates of the button's parent.
    QPoint menuPosition(QMenu* menu) const;
    // The menu position for a button frame: under the frame, its left edge or its right edge lined
    // up with the button's, moved by the offset.
    static QPoint menuPosition(const QRect& frame, int menuWidth, MenuAlignment alignment, QPointF offset);

protected:
    void mousePressEvent(QMouseEvent* event) override;

private:
    MenuAlignment menuAlignment_ = MenuAlignment::left;
    QPointF menuOffset_;
    QPointer<QMenu> menu_;
};

// A slider that knows whether the user is dragging its knob; owners that move it to follow playback
// skip their updates while isTracking is true.
class LOSlider : public QSlider {
    Q_OBJECT

public:
    explicit LOSlider(QWidget* parent = nullptr);
    explicit LOSlider(Qt::Orientation orientation, QWidget* parent = nullptr);
    bool isTracking() const { return isTracking_; }

private:
    void connectTracking();
    bool isTracking_ = false;
};

// A label drawn with padding: its text is moved right and down by the padding, and its size grows by
// the padding on every side.
class BackgroundTextFieldCell : public QLabel {
    Q_OBJECT

public:
    explicit BackgroundTextFieldCell(QWidget* parent = nullptr);

    qreal horizontalPadding = 8;
    qreal verticalPadding = 2;

    QRectF drawingRectForBounds(const QRectF& bounds) const;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;
};

}  // namespace lorimo::ui
