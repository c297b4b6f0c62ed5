#include "app/ui/PresentationAnimator.h"

#include <QEvent>
#include <QGraphicsOpacityEffect>
#include <QParallelAnimationGroup>
#include <QPropertyAnimation>
#include <QResizeEvent>

namespace lorimo::ui {
namespace {

using namespace ViewControllerTransition;

// The view keeps its distances to its parent's edges as the parent resizes (width and height
// follow the parent).
class ResizeWithParent final : public QObject {
public:
    explicit ResizeWithParent(QWidget* view) : QObject(view), view_(view) {
        if (QWidget* parent = view->parentWidget()) parent->installEventFilter(this);
    }
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Resize && watched == view_->parentWidget()) {
            const auto* resize = static_cast<QResizeEvent*>(event);
            if (resize->oldSize().isValid()) {
                const QSize delta = resize->size() - resize->oldSize();
                view_->resize(view_->size() + delta);
            }
        }
        return false;
    }

private:
    QWidget* view_;
};

// Changes from y-up frames (measured from the reference's bottom edge) to widget frames.
QRectF flipped(const QRectF& frame, const QRectF& c) {
    return QRectF(frame.x(), c.height() - frame.y() - frame.height(), frame.width(), frame.height());
}

QGraphicsOpacityEffect* opacityEffect(QWidget* view, qreal initial) {
    auto* effect = qobject_cast<QGraphicsOpacityEffect*>(view->graphicsEffect());
    if (!effect) {
        effect = new QGraphicsOpacityEffect(view);
        effect->setOpacity(initial);
        view->setGraphicsEffect(effect);
    }
    return effect;
}

QPropertyAnimation* animate(QObject* target, const char* property, const QVariant& to, int milliseconds,
                            QEasingCurve::Type curve) {
    auto* animation = new QPropertyAnimation(target, property);
    animation->setEndValue(to);
    animation->setDuration(milliseconds);
    animation->setEasingCurve(curve);
    return animation;
}

void tellDelegates(CustomViewControllerPresentationAnimator& animator, ViewController& presenting,
                   ViewController& presented, TransitionType type) {
    if (auto* d = dynamic_cast<CustomViewControllerPresentationAnimatorDelegate*>(&presenting))
        d->presentationAnimatorDidFinish(animator, type);
    if (auto* d = dynamic_cast<CustomViewControllerPresentationAnimatorDelegate*>(&presented))
        d->presentationAnimatorDidFinish(animator, type);
}

}  // namespace

CustomViewControllerPresentationAnimator::CustomViewControllerPresentationAnimator(unsigned transition,
                                                                                   QObject* parent)
    : QObject(parent), transition(transition) {}

CustomViewControllerPresentationAnimator::~CustomViewControllerPresentationAnimator() {
    // A parked view that was never restored has no other owner.
    if (fromView_ && !fromView_->parentWidget()) delete fromView_.data();
}

QRectF CustomViewControllerPresentationAnimator::startFrame(const QRectF& c, const QRectF& p) const {
    const QSizeF s = keepOriginalSize ? p.size() : c.size();
    if (transition & slideLeft) return flipped({c.width(), 0, s.width(), c.height()}, c);
    if (transition & slideRight) return flipped({-s.width(), 0, s.width(), c.height()}, c);
    if (transition & slideDown) return flipped({0, c.height(), c.width(), s.height()}, c);
    if (transition & slideUp) return flipped({0, -s.height(), c.width(), s.height()}, c);
    return c;
}

QRectF CustomViewControllerPresentationAnimator::endFrame(const QRectF& c, const QRectF& p) const {
    if (!keepOriginalSize) return c;
    if (transition & slideLeft) return flipped({c.width() - p.width(), 0, p.width(), c.height()}, c);
    if (transition & slideRight) return flipped({0, 0, p.width(), c.height()}, c);
    if (transition & slideUp) return flipped({0, 0, c.width(), p.height()}, c);
    if (transition & slideDown) return flipped({0, c.height() - p.height(), c.width(), p.height()}, c);
    return c;
}

void CustomViewControllerPresentationAnimator::animatePresentation(ViewController& presented,
                                                                   ViewController& presenting) {
    QWidget* view = presented.view();
    QWidget* host = presenting.view();
    if (!view || !host) return;
    // The child is placed inside the reference view, so the reference is that view's own area.
    const QRectF c = containerView ? QRectF(QPointF(), containerView->size()) : QRectF(QPointF(), host->size());
    const QRectF p = view->geometry();
    QRectF start = startFrame(c, p);
    QRectF end = endFrame(c, p);
    if (origin) end.moveTopLeft(*origin);
    const bool crossfade = transition & ViewControllerTransition::crossfade;
    if (crossfade) opacityEffect(view, 0)->setOpacity(0);

    if (removeFromView) {
        // The presenting controller's view is parked inside a placeholder that takes its place.
        fromView_ = host;
        auto* placeholder = new QWidget;
        presenting.setView(placeholder);
        host->setParent(placeholder);
        host->setGeometry(QRect(QPoint(), placeholder->size()));
        host->show();
        new ResizeWithParent(host);
        host = placeholder;
    }
    if (containerView) {
        start.setSize(containerView->size());
        end.setSize(containerView->size());
    }
    view->setParent(containerView ? containerView.data() : host);
    view->setGeometry(start.toRect());
    new ResizeWithParent(view);
    view->show();
    view->raise();

    const int milliseconds = int(duration * 1000);
    auto* group = new QParallelAnimationGroup(view);
    group->addAnimation(animate(view, "geometry", end.toRect(), milliseconds, QEasingCurve::OutQuad));
    if (crossfade) {
        group->addAnimation(animate(opacityEffect(view, 0), "opacity", 1.0, milliseconds, QEasingCurve::OutQuad));
        if (fromView_)
            group->addAnimation(animate(opacityEffect(fromView_, 1), "opacity", 0.0, milliseconds, QEasingCurve::OutQuad));
    }
    QPointer<ViewController> presentedGuard(&presented), presentingGuard(&presenting);
    connect(group, &QAbstractAnimation::finished, this, [this, group, presentedGuard, presentingGuard] {
        group->deleteLater();
        if (removeFromView && fromView_) {
            fromView_->hide();
            fromView_->setParent(nullptr);
        }
        if (presentingGuard && presentedGuard)
            tellDelegates(*this, *presentingGuard, *presentedGuard, TransitionType::present);
    });
    group->start();
}

void CustomViewControllerPresentationAnimator::animateDismissal(ViewController& presented,
                                                                ViewController& presenting) {
    QWidget* view = presented.view();
    QWidget* host = presenting.view();
    if (!view || !host) return;
    // The view leaves to the off-screen frame its presentation started from: measured against the
    // same reference (the container or the presenting view), so a view that kept its own size still
    // leaves the visible area.
    const QRectF reference = containerView ? QRectF(QPointF(), containerView->size()) : QRectF(QPointF(), host->size());
    QRectF target = startFrame(reference, view->geometry());
    if (containerView) target.setSize(containerView->size());
    if (removeFromView && fromView_) {
        fromView_->setParent(host);
        fromView_->setGeometry(QRect(QPoint(), host->size()));
        fromView_->show();
        fromView_->lower();
    }
    const bool crossfade = transition & ViewControllerTransition::crossfade;
    const int milliseconds = int(duration * 1000);
    auto* group = new QParallelAnimationGroup(view);
    group->addAnimation(animate(view, "geometry", target.toRect(), milliseconds, QEasingCurve::InQuad));
    if (crossfade) {
        group->addAnimation(animate(opacityEffect(view, 1), "opacity", 0.0, milliseconds, QEasingCurve::InQuad));
        if (fromView_)
            group->addAnimation(animate(opacityEffect(fromView_, 0), "opacity", 1.0, milliseconds, QEasingCurve::InQuad));
    }
    QPointer<ViewController> presentedGuard(&presented), presentingGuard(&presenting);
    connect(group, &QAbstractAnimation::finished, this, [this, group, view, presentedGuard, presentingGuard] {
        group->setParent(nullptr);
        group->deleteLater();
        view->hide();
        view->setParent(nullptr);
        if (removeFromView && fromView_ && presentingGuard) {
            QWidget* restored = fromView_;
            QWidget* placeholder = presentingGuard->view();
            restored->setGraphicsEffect(nullptr);
            presentingGuard->setView(restored);
            if (placeholder != restored) placeholder->deleteLater();
        }
        if (presentingGuard && presentedGuard)
            tellDelegates(*this, *presentingGuard, *presentedGuard, TransitionType::dismiss);
    });
    group->start();
}

}  // namespace lorimo::ui
