#pragma once

// Two small base views. PulsingView holds pulse layers, keeps them centred and gives each the colour
// of its pulse descriptor in the current appearance; subclasses create the layers and animate them.
// TitleLoadingView holds a title label and a progress indicator and hands its window's appearance
// down to its subviews.

#include <QEasingCurve>
#include <QWidget>

#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "app/ui/Appearance.h"
#include "app/ui/Color.h"

class QLabel;
class QProgressBar;

namespace lorimo::ui {

struct PulsingAnimationDescriptor {
    std::optional<Color> color;
    qreal startRadius = 0;
    qreal endRadius = 0;
    double duration = 0;  // seconds
    double delay = 0;     // seconds
    QEasingCurve timingFunction;
};

// One pulse, drawn as a filled disc of its size around its position.
struct PulseLayer {
    QPointF position;
    QSizeF bounds;
    std::optional<QColor> backgroundColor;
    qreal opacity = 1;
    qreal scale = 1;
};

class PulsingView : public QWidget {
    Q_OBJECT

public:
    explicit PulsingView(QWidget* parent = nullptr);

    QString animationName = QStringLiteral("pulsing");
    std::vector<std::shared_ptr<PulseLayer>> pulsingLayers;  // in drawing order
    std::map<std::shared_ptr<PulseLayer>, PulsingAnimationDescriptor> layerDescriptorMap;

    // Centres every pulse layer in the view (at once, without animation).
    void layoutPulses();
    // Colours every layer that has a descriptor, under the view's appearance.
    void applyPulseColors();

protected:
    bool event(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    AppearanceTracker appearance_;
};

class TitleLoadingView : public QWidget {
    Q_OBJECT

public:
    explicit TitleLoadingView(QWidget* parent = nullptr);

    QProgressBar* progressIndicator = nullptr;
    QLabel* titleLabel = nullptr;

protected:
    bool event(QEvent* event) override;

private:
    // Every direct subview takes the window's appearance, or the current one outside a window.
    void passAppearanceDown();
    AppearanceTracker appearance_;
};

}  // namespace lorimo::ui
