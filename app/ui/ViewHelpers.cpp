#include "app/ui/ViewHelpers.h"

#include <QDateTime>
#include <QFileInfo>
#include <QHash>
#include <QLayout>
#include <QLoggingCategory>
#include <QMimeDatabase>
#include <QMouseEvent>
#include <QPainter>
#include <QResizeEvent>

#include "app/ui/MousePassThrough.h"

namespace lorimo::ui {
namespace {

Q_LOGGING_CATEGORY(lcViewHelpers, "lorimo.ui")

// Keeps a subview on all edges of its parent as the parent resizes.
class EdgePinner final : public QObject {
public:
    EdgePinner(QWidget* parent, QWidget* subview) : QObject(subview), parent_(parent), subview_(subview) {
        parent->installEventFilter(this);
        subview->setGeometry(parent->rect());
    }
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == parent_ && event->type() == QEvent::Resize && subview_->parentWidget() == parent_)
            subview_->setGeometry(parent_->rect());
        return false;
    }

private:
    QWidget* parent_;
    QWidget* subview_;
};

QHash<QString, ContentBuilder>& contentDescriptions() {
    static QHash<QString, ContentBuilder> map;
    return map;
}

QString classNameOf(const QWidget* widget) {
    QString name = QString::fromLatin1(widget->metaObject()->className());
    const qsizetype colon = name.lastIndexOf(QLatin1String("::"));
    return colon < 0 ? name : name.mid(colon + 2);
}

}  // namespace

void addSubviewWithConstraints(QWidget* parent, QWidget* subview) {
    addSubviewWithConstraints(parent, subview, WindowOrderingMode::above, nullptr);
}

void addSubviewWithConstraints(QWidget* parent, QWidget* subview, WindowOrderingMode mode,
                               QWidget* relativeTo) {
    const bool explicitlyHidden = subview->testAttribute(Qt::WA_WState_ExplicitShowHide) &&
                                  subview->testAttribute(Qt::WA_WState_Hidden);
    subview->setParent(parent);
    new EdgePinner(parent, subview);
    if (mode == WindowOrderingMode::below) {
        if (relativeTo) {
            subview->stackUnder(relativeTo);
        } else {
            subview->lower();
        }
    } else if (relativeTo && mode == WindowOrderingMode::above) {
        subview->stackUnder(relativeTo);
        relativeTo->stackUnder(subview);
    } else {
        subview->raise();
    }
    if (!explicitlyHidden) subview->show();
}

void registerContentDescription(const QString& className, ContentBuilder builder) {
    contentDescriptions().insert(className, std::move(builder));
}

bool loadContentFromNib(QWidget* receiver, const QString& keyPath) {
    const QString name = classNameOf(receiver);
    const auto it = contentDescriptions().constFind(name);
    if (it == contentDescriptions().constEnd()) {
        qCWarning(lcViewHelpers) << "no content description for" << name;
        return false;
    }
    QWidget* content = (*it)(receiver, keyPath);
    if (!content) return true;
    // The layout (the content's constraints) moves over first and takes the widgets it manages along;
    // the other children follow in their order.
    if (QLayout* layout = content->layout(); layout && !receiver->layout()) receiver->setLayout(layout);
    const auto children = content->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
    for (QWidget* child : children) {
        const QRect geometry = child->geometry();
        const bool hidden = child->isHidden();
        child->setParent(receiver);
        child->setGeometry(geometry);
        child->setVisible(!hidden);
    }
    delete content;
    return true;
}

// --- BackgroundColorView ---------------------------------------------------------------------

BackgroundColorView::BackgroundColorView(QWidget* parent) : QWidget(parent), appearance_(this) {
    applyColor();
}

void BackgroundColorView::setColor(const Color& color) {
    const bool changed = color != color_;
    color_ = color;
    if (changed) applyColor();
}

void BackgroundColorView::setIgnoreMouseEvents(bool ignore) { ignoreMouseEvents_ = ignore; }

void BackgroundColorView::applyColor() {
    AppearanceScope scope(this);
    layerColor_ = color_.resolved();
    ++applications_;
    update();
}

bool BackgroundColorView::event(QEvent* event) {
    if (appearance_.changed(this, event)) applyColor();
    if (ignoreMouseEvents_ && passMouseEventBehind(this, event)) return true;
    return QWidget::event(event);
}

void BackgroundColorView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), layerColor_);
}

// --- ApperanceUpdatableView ------------------------------------------------------------------

ApperanceUpdatableView::ApperanceUpdatableView(QWidget* parent) : QWidget(parent), appearance_(this) {}

bool ApperanceUpdatableView::event(QEvent* event) {
    if (appearance_.changed(this, event) && appearanceDependentUpdate) {
        AppearanceScope scope(this);
        appearanceDependentUpdate();
    }
    return QWidget::event(event);
}

// --- GoogleToken -----------------------------------------------------------------------------

bool GoogleToken::isExpired() const { return isExpired(QDateTime::currentMSecsSinceEpoch()); }

// --- UTTypeHelper ----------------------------------------------------------------------------

namespace UTTypeHelper {

namespace {
constexpr const char* kPpt = "com.microsoft.powerpoint.ppt";
constexpr const char* kPptx = "org.openxmlformats.presentationml.presentation";
}  // namespace

std::optional<QString> fileExtension(const QString& mimeType) {
    const QMimeType type = QMimeDatabase().mimeTypeForName(mimeType);
    if (!type.isValid()) return std::nullopt;
    const QString suffix = type.preferredSuffix();
    if (suffix.isEmpty()) return std::nullopt;
    return suffix;
}

std::optional<QString> typeIdentifier(const QString& filePath) {
    const QFileInfo info(filePath);
    if (!info.exists()) return std::nullopt;
    const QMimeType type = QMimeDatabase().mimeTypeForFile(info);
    if (!type.isValid()) return std::nullopt;
    if (type.inherits("application/vnd.openxmlformats-officedocument.presentationml.presentation"))
        return QString::fromLatin1(kPptx);
    if (type.inherits("application/vnd.ms-powerpoint")) return QString::fromLatin1(kPpt);
    return type.name();
}

QStringList powerPointTypeIdentifiers() { return {QString::fromLatin1(kPpt), QString::fromLatin1(kPptx)}; }

}  // namespace UTTypeHelper

}  // namespace lorimo::ui
