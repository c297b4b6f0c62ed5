#pragma once

// A plain view that panels place over parts of their layout to swallow clicks, so that clicks on an
// empty area of a panel do not fall through to the views behind it.

#include <QWidget>

namespace lorimo::ui {

class InteractionLockView : public QWidget {
    Q_OBJECT

public:
    using QWidget::QWidget;
    bool isUserInteractionEnabled() const { return isUserInteractionEnabled_; }
    void setUserInteractionEnabled(bool enabled) { isUserInteractionEnabled_ = enabled; }

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    bool isUserInteractionEnabled_ = true;
};

}  // namespace lorimo::ui
