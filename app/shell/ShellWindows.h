#pragma once

// The window classes of the shell: every module window is a ShellWindow holding its module's
// view controller as content and asking its delegate (the router that made it) before it closes.
// LOWelcomeWindow hosts the frameless welcome window, KeyboardResponderWindow the camera setup,
// CollapsibleWindow the document editor and viewer, UnconstrainedWindow the screen-share windows.
// EventMonitor watches the application's events of some types.

#include <QEvent>
#include <QPointer>
#include <QRect>
#include <QSize>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>
#include <set>

#include "app/ui/ViewController.h"

class QScreen;

namespace lorimo::shell {

class WindowDelegate {
public:
    virtual ~WindowDelegate() = default;
    // Asked when the user or performClose() closes the window; false keeps it open.
    virtual bool windowShouldClose(QWidget* window) = 0;
};

class ShellWindow : public QWidget {
    Q_OBJECT

public:
    explicit ShellWindow(QWidget* parent = nullptr);

    // Shows the controller's view as the whole content of the window (the controller stays with
    // its owner; the view is taken out of the window when it is replaced).
    void setContentViewController(ui::ViewController* controller);
    ui::ViewController* contentViewController() const { return content_; }

    void setWindowDelegate(std::weak_ptr<WindowDelegate> delegate) { delegate_ = std::move(delegate); }
    // Closes the way the close button does: the delegate may refuse.
    virtual void performClose();
    // Closes without asking the delegate.
    void closeWithoutAsking();
    void makeKeyAndOrderFront();

    virtual bool canBecomeKeyWindow() const { return true; }
    virtual bool canBecomeMainWindow() const { return true; }
    // Whether a menu command ("performClose:" …) applies to this window.
    virtual bool validateUserInterfaceItem(const QString& action) const;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    QPointer<ui::ViewController> content_;
    QPointer<QWidget> contentView_;
    std::weak_ptr<WindowDelegate> delegate_;
    bool closingWithoutAsking_ = false;
};

// The frameless welcome window: it can become key and main, its close command is always enabled,
// and closing it does not ask its delegate.
class LOWelcomeWindow : public ShellWindow {
    Q_OBJECT

public:
    explicit LOWelcomeWindow(QWidget* parent = nullptr);
    void performClose() override { closeWithoutAsking(); }
    bool validateUserInterfaceItem(const QString& action) const override;
};

class KeyboardResponderWindow : public ShellWindow {
    Q_OBJECT

public:
    using ShellWindow::ShellWindow;
    bool canBecomeKeyWindow() const override { return true; }
};

// The document windows. A collapsed window returns to its collapsed size when it leaves full screen.
class CollapsibleWindow : public ShellWindow {
    Q_OBJECT

public:
    explicit CollapsibleWindow(QWidget* parent = nullptr);

    std::optional<QSize> expandedContentMinSize;
    std::optional<QSize> collapsedContentMinSize;
    std::optional<QSize> collapsedContentSize;
    bool isCollapsed = false;
    std::optional<QRect> lastExpandedFrame;

    // With no responder the window itself takes the focus.
    bool makeFirstResponder(QWidget* responder);
    // Hands the focus to the content.
    bool becomeFirstResponder();
    void toggleFullScreen();

protected:
    void mousePressEvent(QMouseEvent* event) override;

private:
    void restoreCollapsedSize();
};

// A window the system may place partly or wholly off screen.
class UnconstrainedWindow : public ShellWindow {
    Q_OBJECT

public:
    using ShellWindow::ShellWindow;
    QRect constrainFrameRect(const QRect& proposed, QScreen* screen) const;
};

// A watch on the application's events of the types in mask. The handler's answer replaces the
// event: the same event goes on, null swallows it, another event is delivered in its place.
class EventMonitor {
public:
    using Handler = std::function<QEvent*(QEvent*)>;
    EventMonitor();
    ~EventMonitor();  // stops
    EventMonitor(const EventMonitor&) = delete;
    EventMonitor& operator=(const EventMonitor&) = delete;

    std::optional<std::set<QEvent::Type>> mask;
    Handler handler;

    // Installs the watch when both mask and handler are set (a second start replaces the first).
    void start();
    void stop();
    bool isInstalled() const;

private:
    class Filter;
    std::unique_ptr<Filter> monitor_;
};

}  // namespace lorimo::shell
