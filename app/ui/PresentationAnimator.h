#pragma once

// Shows a child view controller's view inside another's (or inside a given container view): the
// view slides in from an edge and/or fades in, and slides out and/or fades out on dismissal. One
// animator serves one presentation and its dismissal.
//
// Frames are in widget coordinates, whose y grows downward: "slide up" moves the view upward on the
// screen, entering from below the bottom edge.

#include <QObject>
#include <QPointer>
#include <QRectF>

#include <optional>

#include "app/ui/ViewController.h"

namespace lorimo::ui {

enum class TransitionType { present, dismiss };

// The transition options, as bits.
namespace ViewControllerTransition {
inline constexpr unsigned none = 0x0;
inline constexpr unsigned crossfade = 0x1;
inline constexpr unsigned slideUp = 0x10;
inline constexpr unsigned slideDown = 0x20;
inline constexpr unsigned slideLeft = 0x40;
inline constexpr unsigned slideRight = 0x80;
inline constexpr unsigned slideForward = 0x140;   // contains slideLeft and behaves as it
inline constexpr unsigned slideBackward = 0x180;  // contains slideRight and behaves as it
}  // namespace ViewControllerTransition

class CustomViewControllerPresentationAnimator;

// View controllers that adopt it learn when a transition has finished.
class CustomViewControllerPresentationAnimatorDelegate {
public:
    virtual ~CustomViewControllerPresentationAnimatorDelegate() = default;
    virtual void presentationAnimatorDidFinish(CustomViewControllerPresentationAnimator& animator,
                                               TransitionType type) = 0;
};

class CustomViewControllerPresentationAnimator : public QObject {
    Q_OBJECT

public:
    explicit CustomViewControllerPresentationAnimator(unsigned transition, QObject* parent = nullptr);
    ~CustomViewControllerPresentationAnimator() override;

    double duration = 0.3;  // seconds
    unsigned transition;
    bool keepOriginalSize = false;
    bool removeFromView = false;
    std::optional<QPointF> origin;
    QPointer<QWidget> containerView;
    // The presenting controller's own view, parked while the child is shown (with removeFromView).
    QWidget* fromView() const { return fromView_; }

    // The off-screen frame a presentation starts from and a dismissal ends at, and the frame a
    // presentation ends at, for a reference rectangle C and the presented view's frame P.
    QRectF startFrame(const QRectF& c, const QRectF& p) const;
    QRectF endFrame(const QRectF& c, const QRectF& p) const;

    void animatePresentation(ViewController& presented, ViewController& presenting);
    void animateDismissal(ViewController& presented, ViewController& presenting);

private:
    QPointer<QWidget> fromView_;
};

}  // namespace lorimo::ui
