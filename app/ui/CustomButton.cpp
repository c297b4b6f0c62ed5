#include "app/ui/CustomButton.h"

#include <QCursor>
#include <QEnterEvent>
#include <QFontMetricsF>
#include <QGraphicsDropShadowEffect>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVariantAnimation>

#include <cmath>

#include "app/ui/Fonts.h"
#include "app/ui/StyleKeys.h"
#include "app/ui/Strings.h"

namespace lorimo::ui {
namespace {

QSizeF imageSize(const QImage& image) {
    return image.isNull() ? QSizeF(0, 0) : image.deviceIndependentSize();
}

qreal roundHalfAway(qreal value) { return std::round(value); }

}  // namespace

CustomButton::CustomButton(QWidget* parent) : QWidget(parent), appearance_(this) {
    AppearanceScope scope(this);
    updateAppearance(false);
    layoutContent();
}

CustomButton::~CustomButton() = default;

// --- inherited attributes ---------------------------------------------------------------------

void CustomButton::setTitle(const QString& title) {
    title_ = title;
    titleLayer_.string = title;
    layoutContent();
    update();
}

void CustomButton::setButtonFont(std::optional<QFont> font) {
    font_ = std::move(font);
    titleLayer_.font = effectiveFont();
    layoutContent();
    update();
}

void CustomButton::setAlignment(Qt::Alignment alignment) {
    alignment_ = alignment;
    layoutContent();
}

void CustomButton::setImagePosition(ImagePosition position) {
    imagePosition_ = position;
    layoutContent();
}

void CustomButton::setImage(const QImage& image) {
    image_ = image;
    imageChanged();
}

void CustomButton::imageChanged() {
    AppearanceScope scope(this);
    updateImage(false);
    layoutContent();
    update();
}

void CustomButton::setImageDark(const QImage& image) { imageDark_ = image; imageChanged(); }
void CustomButton::setDisabledImageDark(const QImage& image) { disabledImageDark_ = image; imageChanged(); }
void CustomButton::setHoveredImageDark(const QImage& image) { hoveredImageDark_ = image; imageChanged(); }
void CustomButton::setPressedImageDark(const QImage& image) { pressedImageDark_ = image; imageChanged(); }
void CustomButton::setDisabledImage(const QImage& image) { disabledImage_ = image; imageChanged(); }
void CustomButton::setHoveredImage(const QImage& image) { hoveredImage_ = image; imageChanged(); }
void CustomButton::setPressedImage(const QImage& image) { pressedImage_ = image; imageChanged(); }

// --- colours and metrics ----------------------------------------------------------------------

#define LORIMO_BUTTON_SETTER(Setter, member, Type, apply) \
    void CustomButton::Setter(Type value) {               \
        member = std::move(value);                        \
        AppearanceScope scope(this);                      \
        apply;                                            \
        update();                                         \
    }

LORIMO_BUTTON_SETTER(setHasBackground, hasBackground_, bool, updateBackground())
LORIMO_BUTTON_SETTER(setBackgroundColor, backgroundColor_, std::optional<Color>, updateBackground())
LORIMO_BUTTON_SETTER(setDisabledBackgroundColor, disabledBackgroundColor_, std::optional<Color>, updateBackground())
LORIMO_BUTTON_SETTER(setHoveredBackgroundColor, hoveredBackgroundColor_, std::optional<Color>, updateBackground())
LORIMO_BUTTON_SETTER(setPressedBackgroundColor, pressedBackgroundColor_, std::optional<Color>, updateBackground())
LORIMO_BUTTON_SETTER(setTextColor, textColor_, std::optional<Color>, updateTitleAppearance())
LORIMO_BUTTON_SETTER(setDisabledTextColor, disabledTextColor_, std::optional<Color>, updateTitleAppearance())
LORIMO_BUTTON_SETTER(setHoveredTextColor, hoveredTextColor_, std::optional<Color>, updateTitleAppearance())
LORIMO_BUTTON_SETTER(setPressedTextColor, pressedTextColor_, std::optional<Color>, updateTitleAppearance())
LORIMO_BUTTON_SETTER(setBorderColor, borderColor_, std::optional<Color>, updateBorder())
LORIMO_BUTTON_SETTER(setDisabledBorderColor, disabledBorderColor_, std::optional<Color>, updateBorder())
LORIMO_BUTTON_SETTER(setHoveredBorderColor, hoveredBorderColor_, std::optional<Color>, updateBorder())
LORIMO_BUTTON_SETTER(setPressedBorderColor, pressedBorderColor_, std::optional<Color>, updateBorder())
LORIMO_BUTTON_SETTER(setBorderWidth, borderWidth_, qreal, updateBorder())
LORIMO_BUTTON_SETTER(setCornerRadius, cornerRadius_, qreal, updateBorder())
LORIMO_BUTTON_SETTER(setHasShadow, hasShadow_, bool, updateShadow())
LORIMO_BUTTON_SETTER(setLeftPadding, leftPadding_, qreal, layoutContent())
LORIMO_BUTTON_SETTER(setRightPadding, rightPadding_, qreal, layoutContent())
LORIMO_BUTTON_SETTER(setSpacing, spacing_, qreal, layoutContent())

#undef LORIMO_BUTTON_SETTER

// --- state ------------------------------------------------------------------------------------

CustomButton::State CustomButton::state() const {
    if (!isEnabled()) return State::disabled;
    if (isDown_) return State::pressed;
    if (isHovered_) return State::hovered;
    return State::normal;
}

void CustomButton::setDown(bool down) {
    isDown_ = down;
    updateAppearance(false);
}

qreal CustomButton::imageScale() const {
    return scaleAnimation_ ? scaleAnimation_->currentValue().toReal() : 1.0;
}

QFont CustomButton::effectiveFont() const { return font_.value_or(systemControlFont()); }

// --- appearance -------------------------------------------------------------------------------

void CustomButton::updateAppearance(bool animated) {
    AppearanceScope scope(this);
    updateBackground();
    updateTitleAppearance();
    updateImage(animated);
    updateBorder();
    updateShadow();
    update();
}

namespace {
constexpr int kImplicitAnimationMilliseconds = 250;

QColor mix(const QColor& from, const QColor& to, qreal t) {
    return QColor::fromRgbF(float(from.redF() + (to.redF() - from.redF()) * t),
                            float(from.greenF() + (to.greenF() - from.greenF()) * t),
                            float(from.blueF() + (to.blueF() - from.blueF()) * t),
                            float(from.alphaF() + (to.alphaF() - from.alphaF()) * t));
}
}  // namespace

QColor CustomButton::ColorTransition::shown(const QColor& target) const {
    if (!animation) return target;
    return mix(from, target, animation->currentValue().toReal());
}

void CustomButton::transition(ColorTransition& transition, const QColor& from, const QColor& to) {
    if (!shouldAnimateChanges_ || from == to) return;
    const QColor start = transition.shown(from);
    if (transition.animation) transition.animation->stop();
    auto* animation = new QVariantAnimation(this);
    animation->setStartValue(0.0);
    animation->setEndValue(1.0);
    animation->setDuration(kImplicitAnimationMilliseconds);
    connect(animation, &QVariantAnimation::valueChanged, this, [this] { update(); });
    transition.from = start;
    transition.animation = animation;
    animation->start(QAbstractAnimation::DeleteWhenStopped);
}

QColor CustomButton::shownBackground() const {
    return backgroundTransition_.shown(viewLayer_.background.value_or(QColor(0, 0, 0, 0)));
}

void CustomButton::updateBackground() {
    const QColor before = viewLayer_.background.value_or(QColor(0, 0, 0, 0));
    updateBackgroundColor();
    transition(backgroundTransition_, before, viewLayer_.background.value_or(QColor(0, 0, 0, 0)));
}

void CustomButton::updateBackgroundColor() {
    if (!hasBackground_) {
        viewLayer_.background.reset();
        return;
    }
    std::optional<Color> color;
    switch (state()) {
        case State::disabled: color = disabledBackgroundColor_; break;
        case State::pressed: color = pressedBackgroundColor_; break;
        case State::hovered: color = hoveredBackgroundColor_; break;
        case State::normal: break;
    }
    if (!color) color = backgroundColor_;
    if (color)
        viewLayer_.background = color->resolved();
    else
        viewLayer_.background.reset();
}

void CustomButton::updateTitleAppearance() {
    const Color fallback = textColor_.value_or(Color::controlText());
    std::optional<Color> color;
    switch (state()) {
        case State::disabled: color = disabledTextColor_; break;
        case State::pressed: color = pressedTextColor_; break;
        case State::hovered: color = hoveredTextColor_; break;
        case State::normal: break;
    }
    titleLayer_.font = effectiveFont();
    const QColor before = titleLayer_.foreground;
    titleLayer_.foreground = color.value_or(fallback).resolved();
    if (before.isValid()) transition(titleTransition_, before, titleLayer_.foreground);
}

void CustomButton::updateBorder() {
    const QColor fallback = borderColor_ ? borderColor_->resolved() : viewLayer_.borderColor;
    std::optional<Color> color;
    switch (state()) {
        case State::disabled: color = disabledBorderColor_; break;
        case State::pressed: color = pressedBorderColor_; break;
        case State::hovered: color = hoveredBorderColor_; break;
        case State::normal: break;
    }
    const QColor before = viewLayer_.borderColor;
    viewLayer_.borderColor = color ? color->resolved() : fallback;
    transition(borderTransition_, before, viewLayer_.borderColor);
    viewLayer_.borderWidth = borderWidth_;
    viewLayer_.cornerRadius = cornerRadius_;
}

void CustomButton::updateShadow() {
    if (viewLayer_.shadow == hasShadow_) return;
    viewLayer_.shadow = hasShadow_;
    if (!hasShadow_) {
        setGraphicsEffect(nullptr);
        return;
    }
    auto* shadow = new QGraphicsDropShadowEffect(this);
    // One point below the button: the offset is upward in bottom-up coordinates.
    shadow->setOffset(0, -1);
    shadow->setBlurRadius(1);
    shadow->setColor(QColor(0, 0, 0, 128));
    setGraphicsEffect(shadow);
}

QImage CustomButton::chosenImage() const {
    const bool dark = isDarkAppearance(this);
    auto first = [](std::initializer_list<const QImage*> images) {
        for (const QImage* image : images)
            if (!image->isNull()) return *image;
        return QImage();
    };
    switch (state()) {
        case State::normal:
            return dark ? first({&imageDark_, &image_}) : image_;
        case State::hovered:
            return dark ? first({&hoveredImageDark_, &imageDark_, &image_}) : first({&hoveredImage_, &image_});
        case State::pressed:
            return dark ? first({&pressedImageDark_, &imageDark_, &image_}) : first({&pressedImage_, &image_});
        case State::disabled:
            return dark ? first({&disabledImageDark_, &imageDark_, &image_}) : first({&disabledImage_, &image_});
    }
    return image_;
}

void CustomButton::updateImage(bool animated) {
    iconLayer_.opacity = 1.0;
    const QImage next = chosenImage();
    if (state() == State::disabled) {
        const QImage& ownDisabled = isDarkAppearance(this) ? disabledImageDark_ : disabledImage_;
        if (ownDisabled.isNull()) iconLayer_.opacity = 0.4;
    }
    if (next.isNull() && iconLayer_.contents.isNull()) return;
    if (!next.isNull() && !iconLayer_.contents.isNull() && next.cacheKey() == iconLayer_.contents.cacheKey())
        return;

    if (next.isNull())
        iconLayer_.frame = QRectF(0, 0, 0, 0);
    else
        iconLayer_.frame = QRectF(iconLayer_.frame.topLeft(), imageSize(next));

    if (animated && animationDuration_ > 0) {
        fadingFrom_ = activeImage_;
        if (fadeAnimation_) fadeAnimation_->stop();
        auto* fade = new QVariantAnimation(this);
        fade->setStartValue(0.0);
        fade->setEndValue(1.0);
        fade->setDuration(int(animationDuration_ * 1000));
        connect(fade, &QVariantAnimation::valueChanged, this, [this] { update(); });
        connect(fade, &QVariantAnimation::finished, this, [this] { fadingFrom_ = QImage(); update(); });
        fadeAnimation_ = fade;
        fade->start(QAbstractAnimation::DeleteWhenStopped);
    }

    const QImage previous = activeImage_;
    activeImage_ = next;
    iconLayer_.contents = next;
    if (previous.isNull() != next.isNull() || imageSize(previous) != imageSize(next)) layoutContent();
}

void CustomButton::layoutContent() {
    const qreal width = this->width();
    const qreal height = this->height();
    const bool trailing = imagePosition_ == ImagePosition::imageRight ||
                          imagePosition_ == ImagePosition::imageTrailing;
    const QSizeF imageSize = iconLayer_.frame.size();

    QSizeF titleSize(0, 0);
    if (!titleLayer_.string.isEmpty()) {
        const QFontMetricsF metrics(effectiveFont());
        titleSize = QSizeF(std::ceil(metrics.horizontalAdvance(titleLayer_.string)), metrics.height());
    }
    const qreal usedSpacing = imageSize.width() != 0 ? spacing_ : 0;
    contentSize_ = QSizeF(leftPadding_ + imageSize.width() + usedSpacing + titleSize.width() + rightPadding_,
                          height);

    qreal titleX;
    if (alignment_ & Qt::AlignHCenter) {
        titleX = (width - titleSize.width() - usedSpacing - imageSize.width()) * 0.5;
        if (!trailing) titleX += imageSize.width() + usedSpacing;
    } else {
        titleX = trailing ? leftPadding_ : leftPadding_ + imageSize.width() + usedSpacing;
    }
    const qreal titleY = roundHalfAway((height - titleSize.height()) * 0.5);
    titleLayer_.frame = QRectF(titleX, titleY, titleSize.width(), titleSize.height());

    qreal imageX = trailing ? titleX + titleSize.width() + usedSpacing : titleX - imageSize.width() - usedSpacing;
    if (imagePosition_ == ImagePosition::imageOnly) imageX = roundHalfAway((width - imageSize.width()) * 0.5);
    const qreal imageY = roundHalfAway((height - imageSize.height()) * 0.5);
    iconLayer_.frame = QRectF(QPointF(imageX, imageY), imageSize);

    updateGeometry();
    update();
}

void CustomButton::updateHover(bool wasHovered) {
    updateAppearance(shouldAnimateHover_);
    if (!isEnabled() || !shouldAnimateHover_ || wasHovered == isHovered_) return;
    const bool entering = isHovered_;
    if (scaleAnimation_) {
        scaleAnimation_->stop();
        scaleAnimation_->deleteLater();
    }
    auto* scale = new QVariantAnimation(this);
    scale->setStartValue(entering ? 1.0 : scaleFactor_);
    scale->setEndValue(entering ? scaleFactor_ : 1.0);
    scale->setDuration(int(animationDuration_ * 1000));
    connect(scale, &QVariantAnimation::valueChanged, this, [this] { update(); });
    if (!entering) {
        // The leave animation is removed when done, so the image returns to its own scale.
        connect(scale, &QVariantAnimation::finished, scale, &QObject::deleteLater);
    }
    scaleAnimation_ = scale;
    scale->start();
}

void CustomButton::setHovered(bool hovered) {
    const bool was = isHovered_;
    isHovered_ = hovered;
    updateHover(was);
}

void CustomButton::updateTrackingAreas() {
    if (!window() || !window()->isVisible()) return;
    setHovered(rect().contains(mapFromGlobal(QCursor::pos())));
}

void CustomButton::viewDidChangeEffectiveAppearance() { updateAppearance(false); }

// --- sizing -----------------------------------------------------------------------------------

QSize CustomButton::sizeHint() const {
    return QSize(int(std::ceil(contentSize_.width())), int(std::ceil(contentSize_.height())));
}

void CustomButton::sizeToFit() {
    layoutContent();
    const qreal contentHeight = std::max(titleLayer_.frame.height(), iconLayer_.frame.height());
    resize(int(std::ceil(contentSize_.width())), int(std::ceil(contentHeight)));
}

// --- style keys -------------------------------------------------------------------------------

void CustomButton::setValueForUndefinedKey(const QString& key, const QVariant& value) {
    const auto styleKey = styleKeyFromName(key);
    if (!styleKey || value.userType() != QMetaType::QString) {
        setProperty(key.toUtf8().constData(), value);
        return;
    }
    switch (*styleKey) {
        case StyleKey::text: setTitle(localizedString(value.toString())); break;
        case StyleKey::toolTip: setToolTip(localizedString(value.toString())); break;
        case StyleKey::color:
        case StyleKey::font:
        case StyleKey::placeholderText:
            qFatal("CustomButton supports color and font styles directly, use the appropriate properties");
    }
}

// --- events -----------------------------------------------------------------------------------

void CustomButton::sendAction() { emit clicked(); }

bool CustomButton::event(QEvent* event) {
    if (appearance_.changed(this, event)) viewDidChangeEffectiveAppearance();
    return QWidget::event(event);
}

void CustomButton::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    layoutContent();
    AppearanceScope scope(this);
    updateTitleAppearance();
    updateImage(false);
    updateAppearance(false);
    updateTrackingAreas();
}

void CustomButton::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    updateTrackingAreas();
}

void CustomButton::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::EnabledChange) {
        updateAppearance(false);
        layoutContent();
    }
}

void CustomButton::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    isDown_ = true;
    updateAppearance(false);
}

void CustomButton::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || !isDown_) {
        QWidget::mouseReleaseEvent(event);
        return;
    }
    isDown_ = false;
    updateAppearance(false);
    if (rect().contains(event->position().toPoint()))
        sendAction();
    else
        QWidget::mouseReleaseEvent(event);
}

void CustomButton::enterEvent(QEnterEvent* event) {
    QWidget::enterEvent(event);
    setHovered(true);
}

void CustomButton::leaveEvent(QEvent* event) {
    QWidget::leaveEvent(event);
    setHovered(false);
}

void CustomButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF bounds = rect();
    const qreal radius = viewLayer_.cornerRadius;
    if (const QColor background = shownBackground(); background.alpha() > 0) {
        QPainterPath path;
        path.addRoundedRect(bounds, radius, radius);
        painter.fillPath(path, background);
    }
    if (viewLayer_.borderWidth > 0) {
        // The border lies inside the bounds, as a layer border does.
        const qreal half = viewLayer_.borderWidth / 2;
        QPen pen(borderTransition_.shown(viewLayer_.borderColor), viewLayer_.borderWidth);
        painter.setPen(pen);
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(bounds.adjusted(half, half, -half, -half), std::max(0.0, radius - half),
                                std::max(0.0, radius - half));
    }
    if (!iconLayer_.contents.isNull()) {
        painter.save();
        const QPointF centre = iconLayer_.frame.center();
        const qreal scale = imageScale();
        painter.translate(centre);
        painter.scale(scale, scale);
        painter.translate(-centre);
        const qreal progress = fadeAnimation_ ? fadeAnimation_->currentValue().toReal() : 1.0;
        if (!fadingFrom_.isNull() && progress < 1.0) {
            painter.setOpacity(iconLayer_.opacity * (1.0 - progress));
            painter.drawImage(iconLayer_.frame, fadingFrom_);
        }
        painter.setOpacity(iconLayer_.opacity * progress);
        painter.drawImage(iconLayer_.frame, iconLayer_.contents);
        painter.restore();
    }
    if (!titleLayer_.string.isEmpty()) {
        painter.setFont(titleLayer_.font);
        painter.setPen(titleTransition_.shown(titleLayer_.foreground));
        painter.drawText(titleLayer_.frame, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine,
                         titleLayer_.string);
    }
}

}  // namespace lorimo::ui
