#pragma once

// The application's general push button. It paints nothing through a style: its content is an image
// layer and a title layer over a background layer, each described by the state below and drawn by
// paintEvent. Every visual attribute has a value per interaction state (normal, hovered, pressed,
// disabled), every image also one for the dark appearance.

#include <QColor>
#include <QFont>
#include <QImage>
#include <QPointer>
#include <QRectF>
#include <QString>
#include <QVariant>
#include <QWidget>

#include <optional>

#include "app/ui/Appearance.h"
#include "app/ui/Color.h"

class QVariantAnimation;

namespace lorimo::ui {

class CustomButton : public QWidget {
    Q_OBJECT

public:
    enum class State { normal, hovered, pressed, disabled };
    enum class ImagePosition { noImage, imageOnly, imageLeft, imageRight, imageBelow, imageAbove,
                               imageOverlaps, imageLeading, imageTrailing };

    // What the image layer shows.
    struct ImageLayer {
        QRectF frame;
        qreal opacity = 1.0;
        QImage contents;
    };
    // What the title layer shows.
    struct TitleLayer {
        QRectF frame;
        QString string;
        QFont font;
        QColor foreground;
    };
    // The button's own layer: background, border, corners.
    struct ViewLayer {
        std::optional<QColor> background;
        QColor borderColor = QColor(0, 0, 0);
        qreal borderWidth = 0;
        qreal cornerRadius = 0;
        bool shadow = false;
    };

    explicit CustomButton(QWidget* parent = nullptr);
    ~CustomButton() override;

    // Inherited button attributes.
    QString title() const { return title_; }
    void setTitle(const QString& title);
    std::optional<QFont> buttonFont() const { return font_; }
    void setButtonFont(std::optional<QFont> font);
    Qt::Alignment alignment() const { return alignment_; }
    void setAlignment(Qt::Alignment alignment);
    ImagePosition imagePosition() const { return imagePosition_; }
    void setImagePosition(ImagePosition position);
    QImage image() const { return image_; }
    void setImage(const QImage& image);

    bool hasBackground() const { return hasBackground_; }
    void setHasBackground(bool value);

    QImage imageDark() const { return imageDark_; }
    void setImageDark(const QImage& image);
    QImage disabledImageDark() const { return disabledImageDark_; }
    void setDisabledImageDark(const QImage& image);
    QImage hoveredImageDark() const { return hoveredImageDark_; }
    void setHoveredImageDark(const QImage& image);
    QImage pressedImageDark() const { return pressedImageDark_; }
    void setPressedImageDark(const QImage& image);
    QImage disabledImage() const { return disabledImage_; }
    void setDisabledImage(const QImage& image);
    QImage hoveredImage() const { return hoveredImage_; }
    void setHoveredImage(const QImage& image);
    QImage pressedImage() const { return pressedImage_; }
    void setPressedImage(const QImage& image);

    bool shouldAnimateHover() const { return shouldAnimateHover_; }
    void setShouldAnimateHover(bool value) { shouldAnimateHover_ = value; }
    qreal scaleFactor() const { return scaleFactor_; }
    void setScaleFactor(qreal value) { scaleFactor_ = value; }
    double animationDuration() const { return animationDuration_; }
    void setAnimationDuration(double seconds) { animationDuration_ = seconds; }
    bool shouldAnimateChanges() const { return shouldAnimateChanges_; }
    void setShouldAnimateChanges(bool value) { shouldAnimateChanges_ = value; }

    std::optional<Color> backgroundColor() const { return backgroundColor_; }
    void setBackgroundColor(std::optional<Color> color);
    std::optional<Color> disabledBackgroundColor() const { return disabledBackgroundColor_; }
    void setDisabledBackgroundColor(std::optional<Color> color);
    std::optional<Color> hoveredBackgroundColor() const { return hoveredBackgroundColor_; }
    void setHoveredBackgroundColor(std::optional<Color> color);
    std::optional<Color> pressedBackgroundColor() const { return pressedBackgroundColor_; }
    void setPressedBackgroundColor(std::optional<Color> color);

    std::optional<Color> textColor() const { return textColor_; }
    void setTextColor(std::optional<Color> color);
    std::optional<Color> disabledTextColor() const { return disabledTextColor_; }
    void setDisabledTextColor(std::optional<Color> color);
    std::optional<Color> hoveredTextColor() const { return hoveredTextColor_; }
    void setHoveredTextColor(std::optional<Color> color);
    std::optional<Color> pressedTextColor() const { return pressedTextColor_; }
    void setPressedTextColor(std::optional<Color> color);

    std::optional<Color> borderColor() const { return borderColor_; }
    void setBorderColor(std::optional<Color> color);
    std::optional<Color> disabledBorderColor() const { return disabledBorderColor_; }
    void setDisabledBorderColor(std::optional<Color> color);
    std::optional<Color> hoveredBorderColor() const { return hoveredBorderColor_; }
    void setHoveredBorderColor(std::optional<Color> color);
    std::optional<Color> pressedBorderColor() const { return pressedBorderColor_; }
    void setPressedBorderColor(std::optional<Color> color);

    qreal leftPadding() const { return leftPadding_; }
    void setLeftPadding(qreal value);
    qreal rightPadding() const { return rightPadding_; }
    void setRightPadding(qreal value);
    qreal spacing() const { return spacing_; }
    void setSpacing(qreal value);
    qreal borderWidth() const { return borderWidth_; }
    void setBorderWidth(qreal value);
    qreal cornerRadius() const { return cornerRadius_; }
    void setCornerRadius(qreal value);
    bool hasShadow() const { return hasShadow_; }
    void setHasShadow(bool value);

    // Derived state: disabled, else pressed, else hovered, else normal.
    State state() const;
    bool isHovered() const { return isHovered_; }
    bool isDown() const { return isDown_; }
    // The pressed flag, for owners that show the pressed look while something else runs (a menu).
    void setDown(bool down);

    QSizeF contentSize() const { return contentSize_; }
    QImage activeImage() const { return activeImage_; }
    const ImageLayer& imageLayer() const { return iconLayer_; }
    const TitleLayer& titleLayer() const { return titleLayer_; }
    const ViewLayer& viewLayer() const { return viewLayer_; }
    // The image's present hover scale (1 unless a hover scale is running or holds).
    qreal imageScale() const;
    // The background colour drawn at this moment (differs from the layer's while a change fades).
    QColor drawnBackground() const { return shownBackground(); }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return {0, 0}; }
    void sizeToFit();

    // Style attributes set by key. Text and tool tip are localisation keys; colour, font and
    // placeholder keys are a programming error here (the button has properties for them).
    void setValueForUndefinedKey(const QString& key, const QVariant& value);

    // Re-applies every aspect of the look (background, title, image, border, shadow).
    void updateAppearance(bool animated);
    void layoutContent();

signals:
    // The button's action: a press released inside it.
    void clicked();

protected:
    // Sends the action; subclasses that act on a click themselves override it.
    virtual void sendAction();
    virtual void viewDidChangeEffectiveAppearance();
    void updateTrackingAreas();

    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void changeEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void updateBackground();
    void updateBackgroundColor();
    void updateTitleAppearance();
    void updateBorder();
    void updateShadow();
    void updateImage(bool animated);
    void updateHover(bool wasHovered);
    void setHovered(bool hovered);
    void imageChanged();
    QImage chosenImage() const;
    QFont effectiveFont() const;

    QString title_;
    std::optional<QFont> font_;
    Qt::Alignment alignment_ = Qt::AlignLeft;
    ImagePosition imagePosition_ = ImagePosition::imageLeft;
    QImage image_;

    bool hasBackground_ = false;
    ImageLayer iconLayer_;
    TitleLayer titleLayer_;
    ViewLayer viewLayer_;
    bool isHovered_ = false;
    bool isDown_ = false;
    QImage imageDark_, disabledImageDark_, hoveredImageDark_, pressedImageDark_;
    bool shouldAnimateHover_ = false;
    qreal scaleFactor_ = 1.0;
    double animationDuration_ = 0.1;
    QImage disabledImage_, hoveredImage_, pressedImage_;
    std::optional<Color> backgroundColor_, disabledBackgroundColor_, hoveredBackgroundColor_,
        pressedBackgroundColor_;
    std::optional<Color> textColor_, disabledTextColor_, hoveredTextColor_, pressedTextColor_;
    std::optional<Color> borderColor_, disabledBorderColor_, hoveredBorderColor_, pressedBorderColor_;
    qreal leftPadding_ = 8;
    qreal rightPadding_ = 16;
    qreal spacing_ = 8;
    qreal borderWidth_ = 0;
    qreal cornerRadius_ = 3;
    bool hasShadow_ = false;
    bool shouldAnimateChanges_ = false;
    QSizeF contentSize_;
    QImage activeImage_;

    // With shouldAnimateChanges, colour changes of the layers fade over a short time, as layer
    // changes do by default; the layers' model values change at once.
    struct ColorTransition {
        QColor from;
        QPointer<QVariantAnimation> animation;
        QColor shown(const QColor& target) const;
    };
    void transition(ColorTransition& transition, const QColor& from, const QColor& to);
    QColor shownBackground() const;

    ColorTransition backgroundTransition_, borderTransition_, titleTransition_;
    AppearanceTracker appearance_;
    QPointer<QVariantAnimation> scaleAnimation_;
    QPointer<QVariantAnimation> fadeAnimation_;
    QImage fadingFrom_;
};

}  // namespace lorimo::ui
