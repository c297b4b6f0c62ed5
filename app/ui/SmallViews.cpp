#include "app/ui/SmallViews.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QStyleOptionSlider>
#include <QWindow>

#include "app/ui/Fonts.h"

namespace lorimo::ui {
namespace {

class ClearSplitterHandle : public QSplitterHandle {
public:
    using QSplitterHandle::QSplitterHandle;

protected:
    void paintEvent(QPaintEvent*) override {}
};

// Recognises a click (press and release inside) on a view and runs an action.
class ClickRecognizer : public QObject {
public:
    ClickRecognizer(QWidget* view, std::function<void()> action)
        : QObject(view), view_(view), action_(std::move(action)) {
        view->installEventFilter(this);
    }
    ~ClickRecognizer() override {
        if (view_) view_->removeEventFilter(this);
    }
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched != view_) return false;
        if (event->type() == QEvent::MouseButtonPress) {
            pressed_ = static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton;
        } else if (event->type() == QEvent::MouseButtonRelease && pressed_) {
            pressed_ = false;
            const auto* mouse = static_cast<QMouseEvent*>(event);
            if (view_->rect().contains(mouse->position().toPoint())) action_();
        }
        return false;
    }

private:
    QPointer<QWidget> view_;
    std::function<void()> action_;
    bool pressed_ = false;
};

// Clips a view to rounded corners as it resizes.
class RoundedCorners : public QObject {
public:
    RoundedCorners(QWidget* view, qreal radius) : QObject(view), radius_(radius) {
        view->installEventFilter(this);
        apply(view);
    }
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Resize) apply(static_cast<QWidget*>(watched));
        return false;
    }

private:
    void apply(QWidget* view) {
        QPainterPath path;
        path.addRoundedRect(QRectF(view->rect()), radius_, radius_);
        view->setMask(QRegion(path.toFillPolygon().toPolygon()));
    }
    qreal radius_;
};

}  // namespace

// --- TransparentRailScroller ------------------------------------------------------------------

TransparentRailScroller::TransparentRailScroller(Qt::Orientation orientation, QWidget* parent)
    : QScrollBar(orientation, parent) {
    setAttribute(Qt::WA_TranslucentBackground);
}

QRect TransparentRailScroller::knobRect() const {
    QStyleOptionSlider option;
    initStyleOption(&option);
    return style()->subControlRect(QStyle::CC_ScrollBar, &option, QStyle::SC_ScrollBarSlider, this);
}

void TransparentRailScroller::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF knob = QRectF(knobRect()).adjusted(2, 2, -2, -2);
    const qreal radius = std::min(knob.width(), knob.height()) / 2;
    AppearanceScope scope(this);
    painter.setPen(Qt::NoPen);
    painter.setBrush(paletteColor(PaletteColor::secondaryLabel).resolved());
    painter.drawRoundedRect(knob, radius, radius);
}

// --- split views ------------------------------------------------------------------------------

ClearDividerSplitView::ClearDividerSplitView(Qt::Orientation orientation, QWidget* parent)
    : QSplitter(orientation, parent) {
    setHandleWidth(1);
}

QSplitterHandle* ClearDividerSplitView::createHandle() { return new ClearSplitterHandle(orientation(), this); }

NoDividerSplitView::NoDividerSplitView(Qt::Orientation orientation, QWidget* parent)
    : QSplitter(orientation, parent) {
    setHandleWidth(0);
}

// --- BackgroundView ---------------------------------------------------------------------------

BackgroundView::BackgroundView(QWidget* parent) : QWidget(parent), appearance_(this) {}

void BackgroundView::awakeFromNib() { applyColor(); }

void BackgroundView::applyColor() {
    AppearanceScope scope(this);
    layerColor_ = (isDarkAppearance(this) && colorDark ? *colorDark : color).resolved();
    update();
}

bool BackgroundView::event(QEvent* event) {
    if (appearance_.changed(this, event)) applyColor();
    return QWidget::event(event);
}

void BackgroundView::paintEvent(QPaintEvent*) {
    if (!layerColor_) return;
    QPainter painter(this);
    painter.fillRect(rect(), *layerColor_);
}

// --- AspectFillImageView ----------------------------------------------------------------------

AspectFillImageView::AspectFillImageView(QWidget* parent) : QWidget(parent) {}

void AspectFillImageView::setImage(const QImage& image) {
    image_ = image;
    update();
}

void AspectFillImageView::paintEvent(QPaintEvent*) {
    if (image_.isNull() || width() <= 0 || height() <= 0) return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const QSizeF filled = QSizeF(image_.size()).scaled(QSizeF(size()), Qt::KeepAspectRatioByExpanding);
    const QRectF target((width() - filled.width()) / 2, (height() - filled.height()) / 2, filled.width(),
                        filled.height());
    painter.setClipRect(rect());
    painter.drawImage(target, image_);
}

// --- CustomImageView --------------------------------------------------------------------------

CustomImageView::CustomImageView(QWidget* parent) : QWidget(parent), appearance_(this) {}

void CustomImageView::awakeFromNib() { chooseImage(); }

void CustomImageView::chooseImage() {
    image_ = isDarkAppearance(this) ? imageDark : imageLight;
    update();
}

bool CustomImageView::event(QEvent* event) {
    if (appearance_.changed(this, event)) chooseImage();
    return QWidget::event(event);
}

void CustomImageView::mousePressEvent(QMouseEvent* event) {
    if (isDragable && event->button() == Qt::LeftButton && window()->windowHandle()) {
        window()->windowHandle()->startSystemMove();
        event->accept();
        return;
    }
    QWidget::mousePressEvent(event);
}

void CustomImageView::paintEvent(QPaintEvent*) {
    if (!image_ || image_->isNull()) return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // Scaled down to fit, never up, centred.
    QSizeF fitted = QSizeF(image_->size());
    if (fitted.width() > width() || fitted.height() > height())
        fitted = fitted.scaled(QSizeF(size()), Qt::KeepAspectRatio);
    painter.drawImage(QRectF((width() - fitted.width()) / 2, (height() - fitted.height()) / 2, fitted.width(),
                             fitted.height()),
                      *image_);
}

// --- PopoverColorableRootView -----------------------------------------------------------------

PopoverColorableRootView::PopoverColorableRootView(QWidget* parent) : QWidget(parent) {}

bool PopoverColorableRootView::event(QEvent* event) {
    const bool result = QWidget::event(event);
    if (event->type() == QEvent::ParentChange) viewDidMoveToWindow();
    return result;
}

void PopoverColorableRootView::viewDidMoveToWindow() {
    QWidget* frame = window();
    if (!backgroundColor || frame == this) return;
    auto* background = new BackgroundColorView;
    background->setColor(*backgroundColor);
    addSubviewWithConstraints(frame, background, WindowOrderingMode::below, nullptr);
}

// --- TagCollectionViewItem --------------------------------------------------------------------

TagCollectionViewItem::TagCollectionViewItem() {
    auto* view = new ApperanceUpdatableView;
    view->appearanceDependentUpdate = [self = QPointer<TagCollectionViewItem>(this)] {
        if (self) self->restyle();
    };
    background = new BackgroundColorView;
    addSubviewWithConstraints(view, background);
    label = new QLabel(view);
    label->setAlignment(Qt::AlignCenter);
    addSubviewWithConstraints(view, label);
    setView(view);
    viewDidLoad();
}

TagCollectionViewItem::~TagCollectionViewItem() { delete gestureRecognizer_.data(); }

void TagCollectionViewItem::viewDidLoad() {
    new RoundedCorners(view(), cornerRadius());
    if (label) label->setFont(fonts::body2());
    restyle();
}

void TagCollectionViewItem::setSelected(bool selected) {
    CollectionViewItem::setSelected(selected);
    restyle();
}

void TagCollectionViewItem::restyle() {
    if (!background || !label) return;
    const bool selected = isSelected();
    background->setColor(*Color::named(selected ? QStringLiteral("Colors/highlightColor")
                                                : QStringLiteral("Colors/ExportDetails/tagBackground")));
    AppearanceScope scope(label);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText,
                     Color::named(selected ? QStringLiteral("Colors/labelInverted")
                                           : QStringLiteral("Colors/LabelsNoAppearance/secondaryLabelLight"))
                         ->resolved());
    label->setPalette(palette);
}

void TagCollectionViewItem::installClickRecognizer() {
    delete gestureRecognizer_.data();
    if (!view()) return;
    gestureRecognizer_ = new ClickRecognizer(view(), [this] { onClick(); });
}

void TagCollectionViewItem::onClick() {
    if (delegate) delegate->tagCollectionViewItemClicked(*this, isSelected());
}

}  // namespace lorimo::ui
