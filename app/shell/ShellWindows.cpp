#include "app/shell/ShellWindows.h"

#include <QApplication>
#include <QCloseEvent>
#include <QVBoxLayout>

namespace lorimo::shell {

ShellWindow::ShellWindow(QWidget* parent) : QWidget(parent, Qt::Window) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
}

void ShellWindow::setContentViewController(ui::ViewController* controller) {
    if (contentView_ && contentView_->parentWidget() == this) {
        layout()->removeWidget(contentView_);
        contentView_->hide();
        contentView_->setParent(nullptr);
    }
    content_ = controller;
    contentView_ = controller ? controller->view() : nullptr;
    if (contentView_) {
        layout()->addWidget(contentView_);
        contentView_->show();
    }
}

void ShellWindow::performClose() { close(); }

void ShellWindow::closeWithoutAsking() {
    closingWithoutAsking_ = true;
    close();
    closingWithoutAsking_ = false;
}

void ShellWindow::makeKeyAndOrderFront() {
    if (isMinimized()) showNormal();
    show();
    raise();
    activateWindow();
}

bool ShellWindow::validateUserInterfaceItem(const QString& action) const {
    // A frameless window has no close button, so the base rule disables its close command.
    if (action == QLatin1String("performClose:")) return !(windowFlags() & Qt::FramelessWindowHint);
    return true;
}

void ShellWindow::closeEvent(QCloseEvent* event) {
    if (!closingWithoutAsking_) {
        if (auto delegate = delegate_.lock(); delegate && !delegate->windowShouldClose(this)) {
            event->ignore();
            return;
        }
    }
    event->accept();
}

LOWelcomeWindow::LOWelcomeWindow(QWidget* parent) : ShellWindow(parent) {}

bool LOWelcomeWindow::validateUserInterfaceItem(const QString& action) const {
    if (action == QLatin1String("performClose:")) return true;
    return ShellWindow::validateUserInterfaceItem(action);
}

CollapsibleWindow::CollapsibleWindow(QWidget* parent) : ShellWindow(parent) {}

bool CollapsibleWindow::makeFirstResponder(QWidget* responder) {
    if (!responder) {
        setFocus(Qt::OtherFocusReason);
        return true;
    }
    responder->setFocus(Qt::OtherFocusReason);
    return true;
}

bool CollapsibleWindow::becomeFirstResponder() {
    ui::ViewController* content = contentViewController();
    if (!content || !content->view()) return false;
    content->view()->setFocus(Qt::OtherFocusReason);
    return true;
}

void CollapsibleWindow::mousePressEvent(QMouseEvent* event) {
    makeFirstResponder(nullptr);
    ShellWindow::mousePressEvent(event);
}

void CollapsibleWindow::toggleFullScreen() {
    if (isFullScreen()) showNormal();
    else showFullScreen();
    restoreCollapsedSize();
}

void CollapsibleWindow::restoreCollapsedSize() {
    if (!isCollapsed || isFullScreen()) return;
    const QSize size = collapsedContentSize.value_or(minimumSize());
    const QRect frame = geometry();
    const int x = frame.center().x() - size.width() / 2;
    const int y = frame.y() + minimumHeight() / 2 - size.height() / 2;
    setGeometry(QRect(QPoint(x, y), size));
}

QRect UnconstrainedWindow::constrainFrameRect(const QRect& proposed, QScreen*) const { return proposed; }

class EventMonitor::Filter : public QObject {
public:
    Filter(std::set<QEvent::Type> mask, Handler handler) : mask_(std::move(mask)), handler_(std::move(handler)) {}

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (delivering_ || !mask_.count(event->type())) return false;
        QEvent* answer = handler_(event);
        if (answer == event) return false;
        if (answer) {
            delivering_ = true;
            QCoreApplication::sendEvent(watched, answer);
            delivering_ = false;
        }
        return true;  // the original is swallowed
    }

private:
    std::set<QEvent::Type> mask_;
    Handler handler_;
    bool delivering_ = false;
};

EventMonitor::EventMonitor() = default;
EventMonitor::~EventMonitor() { stop(); }

void EventMonitor::start() {
    if (!mask || !handler || !QCoreApplication::instance()) return;
    stop();
    monitor_ = std::make_unique<Filter>(*mask, handler);
    QCoreApplication::instance()->installEventFilter(monitor_.get());
}

void EventMonitor::stop() {
    if (!monitor_) return;
    if (QCoreApplication::instance()) QCoreApplication::instance()->removeEventFilter(monitor_.get());
    monitor_.reset();
}

bool EventMonitor::isInstalled() const { return monitor_ != nullptr; }

}  // namespace lorimo::shell
