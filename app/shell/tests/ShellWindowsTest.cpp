#include <gtest/gtest.h>

#include <QKeyEvent>
#include <QLineEdit>
#include <QPointer>

#include "app/shell/ShellWindows.h"
#include "app/shell/tests/ShellTestSupport.h"

namespace lorimo::shell::testing {
namespace {

struct RecordingDelegate final : WindowDelegate {
    bool answer = true;
    int asked = 0;
    bool windowShouldClose(QWidget*) override {
        ++asked;
        return answer;
    }
};

TEST(ShellWindowsTest, TheDelegateDecidesACloseExceptForTheWelcomeWindow) {
    app();
    auto delegate = std::make_shared<RecordingDelegate>();
    delegate->answer = false;
    ShellWindow plain;
    plain.setWindowDelegate(delegate);
    plain.show();
    plain.performClose();
    EXPECT_TRUE(plain.isVisible());
    EXPECT_EQ(delegate->asked, 1);
    plain.closeWithoutAsking();
    EXPECT_FALSE(plain.isVisible());
    EXPECT_EQ(delegate->asked, 1);

    LOWelcomeWindow welcome;
    welcome.setWindowFlag(Qt::FramelessWindowHint, true);
    welcome.setWindowDelegate(delegate);
    welcome.show();
    // Frameless, yet its close command stays enabled, and closing it asks nobody.
    EXPECT_TRUE(welcome.validateUserInterfaceItem("performClose:"));
    EXPECT_TRUE(welcome.canBecomeKeyWindow());
    EXPECT_TRUE(welcome.canBecomeMainWindow());
    welcome.performClose();
    EXPECT_FALSE(welcome.isVisible());
    EXPECT_EQ(delegate->asked, 1);
    ShellWindow frameless;
    frameless.setWindowFlag(Qt::FramelessWindowHint, true);
    EXPECT_FALSE(frameless.validateUserInterfaceItem("performClose:"));
}

TEST(ShellWindowsTest, ContentControllersFillTheWindowAndReplaceEachOther) {
    app();
    ShellWindow window;
    ui::ViewController first(new QWidget), second(new QWidget);
    window.setContentViewController(&first);
    EXPECT_EQ(first.view()->parentWidget(), &window);
    window.setContentViewController(&second);
    EXPECT_EQ(second.view()->parentWidget(), &window);
    EXPECT_EQ(first.view()->parentWidget(), nullptr);
    EXPECT_EQ(window.contentViewController(), &second);
}

TEST(ShellWindowsTest, ACollapsedWindowReturnsToItsCollapsedSizeAfterFullScreen) {
    app();
    CollapsibleWindow window;
    window.setGeometry(100, 100, 800, 600);
    window.show();
    window.toggleFullScreen();
    window.toggleFullScreen();
    EXPECT_FALSE(window.isFullScreen());
    EXPECT_EQ(window.size(), QSize(800, 600));  // not collapsed: the base toggle alone

    window.isCollapsed = true;
    window.collapsedContentSize = QSize(320, 180);
    window.toggleFullScreen();
    EXPECT_NE(window.size(), QSize(320, 180));  // in full screen nothing is restored
    window.toggleFullScreen();
    EXPECT_EQ(window.size(), QSize(320, 180));
}

TEST(ShellWindowsTest, TheCollapsibleWindowHandsFocusToItsContent) {
    app();
    CollapsibleWindow window;
    auto* field = new QLineEdit;
    ui::ViewController content(field);
    window.setContentViewController(&content);
    window.show();
    window.activateWindow();
    EXPECT_TRUE(window.becomeFirstResponder());
    EXPECT_TRUE(window.makeFirstResponder(nullptr));
    UnconstrainedWindow unconstrained;
    const QRect offScreen(-5000, -5000, 100, 100);
    EXPECT_EQ(unconstrained.constrainFrameRect(offScreen, nullptr), offScreen);
}

TEST(ShellWindowsTest, TheEventMonitorWatchesOnlyWhileInstalled) {
    app();
    QLineEdit field;
    EventMonitor monitor;
    monitor.start();  // neither mask nor handler
    EXPECT_FALSE(monitor.isInstalled());
    monitor.stop();
    monitor.mask = std::set<QEvent::Type>{QEvent::KeyPress};
    int seen = 0;
    monitor.handler = [&](QEvent*) -> QEvent* {
        ++seen;
        return nullptr;  // swallow
    };
    monitor.start();
    EXPECT_TRUE(monitor.isInstalled());
    QKeyEvent press(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, "a");
    QCoreApplication::sendEvent(&field, &press);
    EXPECT_EQ(seen, 1);
    EXPECT_EQ(field.text(), "");
    monitor.stop();
    monitor.stop();
    EXPECT_FALSE(monitor.isInstalled());
    QCoreApplication::sendEvent(&field, &press);
    EXPECT_EQ(seen, 1);
    EXPECT_EQ(field.text(), "a");

    // An answer other than the event is delivered in its place.
    QKeyEvent replacement(QEvent::KeyPress, Qt::Key_B, Qt::NoModifier, "b");
    monitor.handler = [&](QEvent*) -> QEvent* { return &replacement; };
    monitor.start();
    QCoreApplication::sendEvent(&field, &press);
    EXPECT_EQ(field.text(), "ab");
}

}  // namespace
}  // namespace lorimo::shell::testing
