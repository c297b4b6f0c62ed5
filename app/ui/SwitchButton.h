#pragma once

// The application's on/off toggle: a rounded track in the state's colour with a round thumb that
// slides right when on and left when off. A click anywhere toggles it with a short animation and
// sends its action; owners can set the state in code, with or without animation.

#include <QEasingCurve>
#include <QPointer>
#include <QWidget>

#include "app/ui/Appearance.h"
#include "app/ui/Color.h"

class QPropertyAnimation;

namespace lorimo::ui {

enum class SwitchButtonState { on, off };

class SwitchButtonThumbView;

class SwitchButton : public QWidget {
    Q_OBJECT

public:
    explicit SwitchButton(QWidget* parent = nullptr);
    SwitchButton(const QRect& frame, QWidget* parent = nullptr);

    Color onColor() const { return onColor_; }
    // Stored only: seen when the state is applied again or the appearance changes.
    void setOnColor(const Color& color) { onColor_ = color; }
    Color offColor() const { return offColor_; }
    // Repaints the track at once, whatever the state.
    void setOffColor(const Color& color);
    Color thumbColor() const { return thumbColor_; }
    void setThumbColor(const Color& color);

    SwitchButtonState state() const { return state_; }
    void setState(SwitchButtonState state, bool animated);

    QEasingCurve mediaTimingFunction() const { return mediaTimingFunction_; }
    void setMediaTimingFunction(const QEasingCurve& curve) { mediaTimingFunction_ = curve; }
    double thumbAnimationDuration() const { return thumbAnimationDuration_; }
    void setThumbAnimationDuration(double seconds) { thumbAnimationDuration_ = seconds; }

    // Builds the track and thumb again from the present bounds, on top of the old ones (as after
    // loading from an interface description).
    void awakeFromNib();

    QWidget* backgroundView() const { return backgroundView_; }
    QWidget* thumbView() const;
    // The colours the track and the thumb are filled with now.
    QColor trackFill() const;
    QColor thumbFill() const;

signals:
    // The switch's action: the user toggled it.
    void clicked();

protected:
    bool event(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void setUpBackgroundView();
    void setUpThumbView();
    void updateColors();
    QPoint thumbTarget(SwitchButtonState state) const;

    Color onColor_ = Color(QColor(40, 150, 245));
    Color offColor_ = Color(QColor(114, 114, 114));
    Color thumbColor_ = Color::white();
    SwitchButtonState state_ = SwitchButtonState::off;
    QWidget* backgroundView_ = nullptr;
    SwitchButtonThumbView* thumbView_ = nullptr;
    QEasingCurve mediaTimingFunction_;
    double thumbAnimationDuration_ = 0.2;
    bool mouseDownReceived_ = false;
    QPointer<QPropertyAnimation> thumbAnimation_;
    AppearanceTracker appearance_;
};

}  // namespace lorimo::ui
