#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QNativeGestureEvent>
#include <QPointingDevice>
#include <QTest>
#include <QWheelEvent>

#include <memory>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "engine/platform/linux/qt/EngineWindow.h"
#include "engine/platform/linux/qt/QtKeys.h"
#include "engine/platform/linux/qt/QtRunLoop.h"
#include "engine/runtime/KeyCodes.h"

namespace lorimo::platform {
namespace {

QGuiApplication& App() {
    static int argc = 1;
    static char name[] = "platform_qt_tests";
    static char* argv[] = {name, nullptr};
    static QGuiApplication* app = [] {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
        return new QGuiApplication(argc, argv);
    }();
    return *app;
}

struct Recorder final : WindowDelegate {
    bool HandleInputEvent(Window&, const InputEvent& e) override {
        events.push_back(e);
        return handled;
    }
    void OnScreenChanged() override {}
    std::vector<InputEvent> events;
    bool handled = true;
};

class EngineWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        App();
        window = std::make_unique<EngineWindow>();
        window->resize(320, 200);
        window->SetDelegate(&recorder);
    }
    void TearDown() override {
        window->SetDelegate(nullptr);
        window.reset();
    }
    void Send(QEvent& event) { QCoreApplication::sendEvent(window.get(), &event); }
    void Key(QEvent::Type type, int key, Qt::KeyboardModifiers mods = {}, const QString& text = {},
             bool autoRepeat = false, quint32 scanCode = 0) {
        QKeyEvent event(type, key, mods, scanCode, 0, 0, text, autoRepeat);
        Send(event);
    }

    Recorder recorder;
    std::unique_ptr<EngineWindow> window;
};

TEST(QtKeysTest, QtKeysBecomeEngineKeyCodes) {
    const struct {
        int qtKey;
        Qt::KeyboardModifiers mods;
        uint32_t scan;
        int64_t expected;
    } cases[] = {
        {Qt::Key_A, {}, 0, 'a'},
        {Qt::Key_Z, Qt::ShiftModifier, 0, 'z'},
        {Qt::Key_1, {}, 0, '1'},
        {Qt::Key_1, Qt::KeypadModifier, 0, kKeyKp1},
        {Qt::Key_0, Qt::KeypadModifier, 0, kKeyKp0},
        {Qt::Key_Enter, Qt::KeypadModifier, 0, kKeyKpEnter},
        {Qt::Key_Return, {}, 0, kKeyReturn},
        {Qt::Key_Tab, {}, 0, kKeyTab},
        {Qt::Key_Backspace, {}, 0, kKeyBackspace},
        {Qt::Key_Escape, {}, 0, kKeyEscape},
        {Qt::Key_Delete, {}, 0, kKeyDelete},
        {Qt::Key_Space, {}, 0, kKeySpace},
        {Qt::Key_BracketLeft, {}, 0, '['},
        {Qt::Key_QuoteLeft, {}, 0, kKeyGraveScancode},
        {Qt::Key_F1, {}, 0, kKeyF1},
        {Qt::Key_F12, {}, 0, kKeyF1 + 11},
        {Qt::Key_Right, {}, 0, kKeyRight},
        {Qt::Key_Up, {}, 0, kKeyUp},
        {Qt::Key_Shift, {}, 50, kKeyLeftShift},
        {Qt::Key_Shift, {}, 62, kKeyRightShift},
        {Qt::Key_Control, {}, 37, kKeyLeftCtrl},
        {Qt::Key_Control, {}, 105, kKeyRightCtrl},
        {Qt::Key_Alt, {}, 64, kKeyLeftAlt},
        {Qt::Key_unknown, {}, 0, 0},
        // With the X11 key code the position decides, whatever character the layout and the
        // modifiers made of it: Shift+1 is "1", the "q" position of a French keyboard stays "q".
        {Qt::Key_Exclam, Qt::ShiftModifier, 10, '1'},
        {Qt::Key_Ampersand, {}, 10, '1'},
        {Qt::Key_A, {}, 24, 'q'},
        {Qt::Key_Colon, Qt::ShiftModifier, 47, ';'},
        {Qt::Key_Plus, Qt::ShiftModifier, 21, '='},
        {Qt::Key_AsciiTilde, Qt::ShiftModifier, 49, kKeyGraveScancode},
        {Qt::Key_End, Qt::KeypadModifier, 87, kKeyKp1},  // keypad 1 with Num Lock off
        {Qt::Key_Return, {}, 36, kKeyReturn},
        {Qt::Key_Enter, Qt::KeypadModifier, 104, kKeyKpEnter},
        {Qt::Key_Meta, {}, 133, kKeyLeftGui},
        {Qt::Key_Meta, {}, 134, kKeyRightGui},
        {Qt::Key_F13, {}, 191, kKeyF13},
        // Without one, shifted US symbols go back to their keys.
        {Qt::Key_Exclam, Qt::ShiftModifier, 0, '1'},
        {Qt::Key_ParenRight, Qt::ShiftModifier, 0, '0'},
        {Qt::Key_Question, Qt::ShiftModifier, 0, '/'},
        {Qt::Key_AsciiTilde, Qt::ShiftModifier, 0, kKeyGraveScancode},
        {Qt::Key_Asterisk, Qt::KeypadModifier, 0, kKeyKpMultiply},
    };
    for (const auto& c : cases)
        EXPECT_EQ(QtKeyToEngineKey(c.qtKey, c.mods, c.scan), c.expected) << std::hex << c.qtKey;

    const struct {
        Qt::KeyboardModifiers mods;
        uint64_t expected;
    } masks[] = {
        {{}, 0},
        {Qt::ShiftModifier, 0x0003},
        {Qt::ControlModifier, 0x00C0 | 0x0C00},  // Ctrl plays Command and Control
        {Qt::AltModifier, 0x0300},
        {Qt::KeypadModifier, 0x1000},
        {Qt::ShiftModifier | Qt::AltModifier, 0x0303},
    };
    for (const auto& m : masks) EXPECT_EQ(QtModifiersToEngine(m.mods), m.expected) << m.mods.toInt();
}

TEST_F(EngineWindowTest, KeysAndTextArriveAsRecords) {
    // As X11 reports them: the state before the event; Qt then counts the key's own change.
    Key(QEvent::KeyPress, Qt::Key_Shift, {}, {}, false, 50);
    Key(QEvent::KeyRelease, Qt::Key_Shift, Qt::ShiftModifier, {}, false, 50);
    ASSERT_EQ(recorder.events.size(), 2u);
    EXPECT_EQ(recorder.events[0].type, uint64_t(kInputKeyDown));
    EXPECT_EQ(recorder.events[0].key.keyCode, uint64_t(kKeyLeftShift));
    EXPECT_EQ(recorder.events[0].key.modifiers, 0x0003u);
    EXPECT_EQ(recorder.events[1].type, uint64_t(kInputKeyUp));
    EXPECT_EQ(recorder.events[1].key.modifiers, 0u);

    recorder.events.clear();
    Key(QEvent::KeyPress, Qt::Key_A, {}, "a", true);
    ASSERT_EQ(recorder.events.size(), 2u) << "text first, then the key";
    EXPECT_EQ(recorder.events[0].type, uint64_t(kInputTextInput));
    EXPECT_STREQ(recorder.events[0].text.text, "a");
    EXPECT_EQ(recorder.events[1].key.keyCode, uint64_t('a'));
    EXPECT_EQ(recorder.events[1].key.repeat, 1) << "auto-repeat";

    // Shift+1 held down: the "1" key with the Shift mask, and the characters it types. X11
    // repeats a held key as release and press pairs marked auto-repeat: only key-downs go on.
    recorder.events.clear();
    constexpr quint32 kX11Key1 = 10;
    Key(QEvent::KeyPress, Qt::Key_Exclam, Qt::ShiftModifier, "!", false, kX11Key1);
    for (int i = 0; i < 3; ++i) {
        Key(QEvent::KeyRelease, Qt::Key_Exclam, Qt::ShiftModifier, "!", true, kX11Key1);
        Key(QEvent::KeyPress, Qt::Key_Exclam, Qt::ShiftModifier, "!", true, kX11Key1);
    }
    Key(QEvent::KeyRelease, Qt::Key_Exclam, Qt::ShiftModifier, "!", false, kX11Key1);
    std::vector<std::tuple<uint64_t, uint64_t, uint64_t, int>> keys;  // kind, code, modifiers, repeat
    std::string typed;
    for (const InputEvent& e : recorder.events) {
        if (e.type == kInputTextInput)
            typed += e.text.text;
        else
            keys.emplace_back(e.type, e.key.keyCode, e.key.modifiers, e.key.repeat);
    }
    using K = std::tuple<uint64_t, uint64_t, uint64_t, int>;
    EXPECT_EQ(keys, (std::vector<K>{{kInputKeyDown, '1', 0x0003, 0},
                                    {kInputKeyDown, '1', 0x0003, 1},
                                    {kInputKeyDown, '1', 0x0003, 1},
                                    {kInputKeyDown, '1', 0x0003, 1},
                                    {kInputKeyUp, '1', 0x0003, 0}}));
    EXPECT_EQ(typed, "!!!!");

    recorder.events.clear();
    Key(QEvent::KeyPress, Qt::Key_C, Qt::ControlModifier, "\x03");
    ASSERT_EQ(recorder.events.size(), 1u) << "a shortcut types no text";
    EXPECT_EQ(recorder.events[0].key.modifiers, 0x0CC0u);

    recorder.events.clear();
    const QString longText = QString::fromUtf8("\xC3\xA9").repeated(20);  // 40 bytes of UTF-8
    Key(QEvent::KeyPress, Qt::Key_unknown, {}, longText);
    ASSERT_EQ(recorder.events.size(), 3u) << "two text records and the key, none dropped";
    EXPECT_EQ(QString::fromUtf8(recorder.events[0].text.text) + QString::fromUtf8(recorder.events[1].text.text),
              longText);
}

TEST_F(EngineWindowTest, MouseRecordsUseTopLeftPointsAndButtonMasks) {
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(0.7, 199.9), QPointF(0.7, 199.9), Qt::LeftButton,
                      Qt::LeftButton, {});
    Send(press);
    QMouseEvent drag(QEvent::MouseMove, QPointF(10.5, 150), QPointF(10.5, 150), Qt::NoButton, Qt::RightButton, {});
    Send(drag);
    QMouseEvent drag2(QEvent::MouseMove, QPointF(14.9, 140), QPointF(14.9, 140), Qt::NoButton, Qt::RightButton, {});
    Send(drag2);
    QMouseEvent move(QEvent::MouseMove, QPointF(20, 30), QPointF(20, 30), Qt::NoButton, Qt::NoButton, {});
    Send(move);
    QMouseEvent middle(QEvent::MouseButtonPress, QPointF(1, 1), QPointF(1, 1), Qt::MiddleButton, Qt::MiddleButton, {});
    Send(middle);
    ASSERT_EQ(recorder.events.size(), 4u) << "the middle button is not handled";
    EXPECT_EQ(recorder.events[0].type, uint64_t(kInputMouseButtonDown));
    EXPECT_EQ(recorder.events[0].mouse.x, 0);
    EXPECT_EQ(recorder.events[0].mouse.y, 199) << "y from the top, truncated";
    EXPECT_EQ(recorder.events[0].mouse.buttons, kMouseButtonLeft);
    EXPECT_EQ(recorder.events[0].mouse.clickCount, 1);
    EXPECT_EQ(recorder.events[2].type, uint64_t(kInputMouseMove));
    EXPECT_EQ(recorder.events[2].mouse.buttons, kMouseButtonRight) << "a right drag";
    EXPECT_EQ(recorder.events[2].mouse.deltaX, 4);
    EXPECT_EQ(recorder.events[2].mouse.deltaY, -10);
    EXPECT_EQ(recorder.events[3].mouse.buttons, 0) << "a plain move";
}

TEST_F(EngineWindowTest, WheelDeltasAreAtLeastOneAndMomentumIsDropped) {
    auto wheel = [&](QPoint pixel, QPoint angle, Qt::ScrollPhase phase, Qt::KeyboardModifiers mods = {}) {
        QWheelEvent event(QPointF(5, 6), QPointF(5, 6), pixel, angle, Qt::NoButton, mods, phase, false);
        Send(event);
    };
    wheel(QPoint(0, -3), QPoint(0, -360), Qt::ScrollUpdate);  // precise: the pixel deltas
    wheel(QPoint(), QPoint(30, -240), Qt::NoScrollPhase, Qt::ControlModifier);  // notches of 120
    wheel(QPoint(0, 7), QPoint(0, 840), Qt::ScrollMomentum);
    ASSERT_EQ(recorder.events.size(), 2u);
    EXPECT_EQ(recorder.events[0].mouse.wheelDeltaX, 1) << "0 becomes 1";
    EXPECT_EQ(recorder.events[0].mouse.wheelDeltaY, -3);
    EXPECT_EQ(recorder.events[0].mouse.preciseDeltas, 1);
    EXPECT_EQ(recorder.events[1].mouse.wheelDeltaX, 1) << "a quarter notch becomes 1";
    EXPECT_EQ(recorder.events[1].mouse.wheelDeltaY, -2);
    EXPECT_EQ(recorder.events[1].mouse.controlHeld, 1);
    EXPECT_EQ(recorder.events[1].mouse.x, 5);
}

TEST_F(EngineWindowTest, PinchAndCrossingEvents) {
    const auto* device = QPointingDevice::primaryPointingDevice();
    QNativeGestureEvent begin(Qt::BeginNativeGesture, device, 2, QPointF(40, 50), QPointF(40, 50), QPointF(), 0, {});
    QNativeGestureEvent zoom(Qt::ZoomNativeGesture, device, 2, QPointF(40, 50), QPointF(40, 50), QPointF(), 0.25, {});
    QNativeGestureEvent end(Qt::EndNativeGesture, device, 2, QPointF(40, 50), QPointF(40, 50), QPointF(), 0, {});
    Send(begin);
    Send(zoom);
    Send(end);
    QEvent enter(QEvent::Enter), leave(QEvent::Leave);
    Send(enter);
    Send(leave);
    ASSERT_EQ(recorder.events.size(), 5u);
    EXPECT_EQ(recorder.events[0].type, uint64_t(kInputPinchBegin));
    EXPECT_EQ(recorder.events[1].type, uint64_t(kInputPinchChange));
    EXPECT_FLOAT_EQ(recorder.events[1].pinch.scale, 1.25f);
    EXPECT_FLOAT_EQ(recorder.events[1].pinch.centerY, 50);
    EXPECT_EQ(recorder.events[2].type, uint64_t(kInputPinchEnd));
    EXPECT_EQ(recorder.events[3].type, uint64_t(kInputMouseEntered));
    EXPECT_EQ(recorder.events[4].type, uint64_t(kInputMouseExited));
}

struct CountingDelegate final : RunLoopDelegate {
    void OnTimeout() override { ++timeouts; }
    void OnAnimationFrame() override { ++frames; }
    int timeouts = 0, frames = 0;
};

TEST_F(EngineWindowTest, FramesFollowTheWindowsTimerAndStopWithTheWindow) {
    QtRunLoop runLoop;
    CountingDelegate delegate;
    runLoop.SetDelegate(&delegate);
    window->AttachRunLoop(&runLoop);
    runLoop.RequestAnimationFrame();
    EXPECT_TRUE(QTest::qWaitFor([&] { return delegate.frames == 1; }, 20000));
    QTest::qWait(60);
    EXPECT_EQ(delegate.frames, 1) << "one frame per request";

    runLoop.SetTimeout(5);
    EXPECT_TRUE(QTest::qWaitFor([&] { return delegate.timeouts == 1; }, 20000));
    std::thread worker([&] { runLoop.SetTimeout(1); });  // a worker posting an operation
    worker.join();
    EXPECT_TRUE(QTest::qWaitFor([&] { return delegate.timeouts == 2; }, 20000)) << "delivered on the main thread";

    // No frame asked for: the timer stops after the tick that found none, and starts again with
    // the next request.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !window->GetFrameTimer().IsRunning(); }, 20000));
    runLoop.RequestAnimationFrame();
    EXPECT_TRUE(window->GetFrameTimer().IsRunning());
    runLoop.CancelAnimationFrame();
    EXPECT_FALSE(window->GetFrameTimer().IsRunning());
    runLoop.RequestAnimationFrame();
    EXPECT_TRUE(QTest::qWaitFor([&] { return delegate.frames == 2; }, 20000));
    EXPECT_TRUE(QTest::qWaitFor([&] { return !window->GetFrameTimer().IsRunning(); }, 20000));

    // A window destroyed while its timer runs and a frame is pending stops the timer first.
    runLoop.RequestAnimationFrame();
    window->SetDelegate(nullptr);
    window.reset();
    EXPECT_EQ(runLoop.GetFrameTimer(), nullptr);
    QTest::qWait(60);
    EXPECT_EQ(delegate.frames, 2);
    window = std::make_unique<EngineWindow>();
}

}  // namespace
}  // namespace lorimo::platform
