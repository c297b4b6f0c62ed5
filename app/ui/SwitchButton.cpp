#include "app/ui/SwitchButton.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPropertyAnimation>

namespace lorimo::ui {

// A filled rounded rectangle: the track of the switch.
class SwitchButtonLayerView : public QWidget {
public:
    using QWidget::QWidget;
    QColor fill;
    qreal cornerRadius = 0;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath path;
        path.addRoundedRect(rect(), cornerRadius, cornerRadius);
        painter.fillPath(path, fill);
        paintOver(painter);
    }
    virtual void paintOver(QPainter&) {}
};

// The thumb: its fill with a thin circle stroked over it.
class SwitchButtonThumbView final : public SwitchButtonLayerView {
public:
    using SwitchButtonLayerView::SwitchButtonLayerView;
    qreal lineWidth = 0.125;
    QColor lineColor = Qt::black;

protected:
    void paintOver(QPainter& painter) override {
        const qreal half = height() * 0.5;
        painter.setPen(QPen(lineColor, lineWidth));
        painter.setBrush(Qt::NoBrush);
        painter.drawEllipse(QPointF(half, half), half - 0.5, half - 0.5);
    }
};

namespace {
QEasingCurve easeIn() {
    QEasingCurve curve(QEasingCurve::BezierSpline);
    curve.addCubicBezierSegment(QPointF(0.42, 0.0), QPointF(1.0, 1.0), QPointF(1.0, 1.0));
    return curve;
}
}  // namespace

SwitchButton::SwitchButton(QWidget* parent) : SwitchButton(QRect(0, 0, 40, 20), parent) {}

SwitchButton::SwitchButton(const QRect& frame, QWidget* parent)
    : QWidget(parent), mediaTimingFunction_(easeIn()), appearance_(this) {
    setGeometry(frame);
    setUpBackgroundView();
    setUpThumbView();
}

void SwitchButton::awakeFromNib() {
    setUpBackgroundView();
    setUpThumbView();
}

QWidget* SwitchButton::thumbView() const { return thumbView_; }
QColor SwitchButton::trackFill() const { return static_cast<SwitchButtonLayerView*>(backgroundView_)->fill; }
QColor SwitchButton::thumbFill() const { return thumbView_->fill; }

void SwitchButton::setUpBackgroundView() {
    auto* track = new SwitchButtonLayerView(this);
    track->setGeometry(rect());
    AppearanceScope scope(this);
    track->fill = offColor_.resolved();
    track->cornerRadius = height() * 0.5;
    track->show();
    track->raise();
    backgroundView_ = track;
}

void SwitchButton::setUpThumbView() {
    auto* thumb = new SwitchButtonThumbView(backgroundView_);
    const int side = backgroundView_->height();
    thumb->setGeometry(0, 0, side, side);
    AppearanceScope scope(this);
    thumb->fill = thumbColor_.resolved();
    thumb->cornerRadius = height() * 0.5;
    thumb->show();
    thumbView_ = thumb;
}

void SwitchButton::setOffColor(const Color& color) {
    offColor_ = color;
    AppearanceScope scope(this);
    static_cast<SwitchButtonLayerView*>(backgroundView_)->fill = color.resolved();
    backgroundView_->update();
}

void SwitchButton::setThumbColor(const Color& color) {
    thumbColor_ = color;
    AppearanceScope scope(this);
    thumbView_->fill = color.resolved();
    thumbView_->update();
}

QPoint SwitchButton::thumbTarget(SwitchButtonState state) const {
    return QPoint(state == SwitchButtonState::on ? backgroundView_->width() - thumbView_->width() : 0, 0);
}

void SwitchButton::setState(SwitchButtonState state, bool animated) {
    {
        AppearanceScope scope(this);
        static_cast<SwitchButtonLayerView*>(backgroundView_)->fill =
            (state == SwitchButtonState::on ? onColor_ : offColor_).resolved();
        backgroundView_->update();
    }
    const QPoint target = thumbTarget(state);
    if (thumbAnimation_) thumbAnimation_->stop();
    if (animated) {
        auto* animation = new QPropertyAnimation(thumbView_, "pos", this);
        animation->setDuration(int(thumbAnimationDuration_ * 1000));
        animation->setEasingCurve(mediaTimingFunction_);
        animation->setEndValue(target);
        thumbAnimation_ = animation;
        animation->start(QAbstractAnimation::DeleteWhenStopped);
    } else {
        thumbView_->move(target);
    }
    state_ = state;
}

void SwitchButton::updateColors() {
    AppearanceScope scope(this);
    static_cast<SwitchButtonLayerView*>(backgroundView_)->fill =
        (state_ == SwitchButtonState::on ? onColor_ : offColor_).resolved();
    thumbView_->fill = thumbColor_.resolved();
    backgroundView_->update();
}

bool SwitchButton::event(QEvent* event) {
    if (appearance_.changed(this, event)) updateColors();
    return QWidget::event(event);
}

void SwitchButton::mousePressEvent(QMouseEvent* event) {
    QWidget::mousePressEvent(event);
    event->accept();
    mouseDownReceived_ = true;
}

void SwitchButton::mouseReleaseEvent(QMouseEvent* event) {
    QWidget::mouseReleaseEvent(event);
    if (!mouseDownReceived_) return;
    mouseDownReceived_ = false;
    setState(state_ == SwitchButtonState::on ? SwitchButtonState::off : SwitchButtonState::on, true);
    emit clicked();
}

void SwitchButton::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // Layouts size widgets after they are made: the track and thumb follow the switch's bounds.
    auto* track = static_cast<SwitchButtonLayerView*>(backgroundView_);
    if (!track) return;
    track->setGeometry(rect());
    track->cornerRadius = height() * 0.5;
    thumbView_->resize(height(), height());
    thumbView_->cornerRadius = height() * 0.5;
    if (!thumbAnimation_) thumbView_->move(thumbTarget(state_));
}

}  // namespace lorimo::ui
