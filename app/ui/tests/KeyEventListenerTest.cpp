#include <gtest/gtest.h>

#include <QPlainTextEdit>
#include <QTest>
#include <QVBoxLayout>

#include "app/ui/KeyEventListener.h"
#include "app/ui/tests/UiTestSupport.h"

namespace lorimo::ui {
namespace {

using namespace lorimo::ui::testing;

struct Counter : KeyEventListenerDelegate {
    int up = 0, down = 0;
    void keyPageUpPressedDownWithEvent(QKeyEvent*) override { ++up; }
    void keyPageDownPressedDownWithEvent(QKeyEvent*) override { ++down; }
};

// A text view that records the keys it received.
struct RecordingEdit : QPlainTextEdit {
    QList<int> keys;
    void keyPressEvent(QKeyEvent* event) override {
        keys << event->key();
        QPlainTextEdit::keyPressEvent(event);
    }
};

struct Window {
    AppearanceReset reset;
    QWidget window;
    RecordingEdit* edit = new RecordingEdit;
    QWidget* plain = new QWidget;
    Window() {
        auto* layout = new QVBoxLayout(&window);
        layout->addWidget(edit);
        layout->addWidget(plain);
        plain->setFocusPolicy(Qt::StrongFocus);
        window.show();
        window.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&window));
    }
};

TEST(KeyEventListener, PageKeysReachEveryDelegateOnceAndTheFocusedWidgetStillGetsThem) {
    Window w;
    KeyEventListener listener;
    auto first = std::make_shared<Counter>(), second = std::make_shared<Counter>();
    listener.multicastDelegate().add(first);
    listener.multicastDelegate().add(second);
    w.edit->setFocus();
    QTest::keyClick(w.edit, Qt::Key_PageDown);
    EXPECT_EQ(first->down, 1);
    EXPECT_EQ(second->down, 1);
    EXPECT_EQ(w.edit->keys, QList<int>{Qt::Key_PageDown});

    // A widget that does not use the key passes it to its parents: still one report.
    w.plain->setFocus();
    QTest::keyClick(w.plain, Qt::Key_PageUp);
    EXPECT_EQ(first->up, 1);
    EXPECT_EQ(second->up, 1);

    for (Qt::Key other : {Qt::Key_Up, Qt::Key_Down, Qt::Key_A, Qt::Key_Home})
        QTest::keyClick(w.plain, other);
    EXPECT_EQ(first->up + first->down, 2);

    // A released delegate drops out.
    second.reset();
    QTest::keyClick(w.plain, Qt::Key_PageDown);
    EXPECT_EQ(first->down, 2);
    EXPECT_EQ(listener.multicastDelegate().count(), 1u);
}

TEST(KeyEventListener, AReleasedListenerWatchesNothingAndKeysStillArrive) {
    Window w;
    auto counter = std::make_shared<Counter>();
    {
        KeyEventListener listener;
        listener.multicastDelegate().add(counter);
    }
    w.edit->setFocus();
    QTest::keyClick(w.edit, Qt::Key_PageDown);
    EXPECT_EQ(counter->down, 0);
    EXPECT_EQ(w.edit->keys, QList<int>{Qt::Key_PageDown});
}

TEST(KeyEventListenerViewController, ItsViewTakesThePageKeysAndLeavesOthers) {
    Window w;
    struct Controller : KeyEventListenerViewController {
        using KeyEventListenerViewController::KeyEventListenerViewController;
        int up = 0, down = 0;
        void keyPageUpPressedDownWithEvent(QKeyEvent*) override { ++up; }
        void keyPageDownPressedDownWithEvent(QKeyEvent*) override { ++down; }
    } controller(w.plain);
    w.plain->setFocus();
    QTest::keyClick(w.plain, Qt::Key_PageUp);
    QTest::keyClick(w.plain, Qt::Key_PageDown);
    QTest::keyClick(w.plain, Qt::Key_PageDown);
    QTest::keyClick(w.plain, Qt::Key_Left);
    EXPECT_EQ(controller.up, 1);
    EXPECT_EQ(controller.down, 2);
}

}  // namespace
}  // namespace lorimo::ui
