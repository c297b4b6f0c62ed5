#include "engine/platform/linux/qt/EngineWindow.h"

#include <QCursor>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QNativeGestureEvent>
#include <QWheelEvent>

#include <cmath>

#include "engine/platform/linux/gl/GLDevice.h"
#include "engine/platform/linux/qt/QtKeys.h"

namespace lorimo::platform {
namespace {

uint8_t ButtonMask(Qt::MouseButton button) {
    switch (button) {
        case Qt::LeftButton: return kMouseButtonLeft;
        case Qt::RightButton: return kMouseButtonRight;
        default: return 0;  // other buttons are not handled
    }
}

uint8_t HeldMask(Qt::MouseButtons buttons) {
    if (buttons.testFlag(Qt::LeftButton)) return kMouseButtonLeft;
    if (buttons.testFlag(Qt::RightButton)) return kMouseButtonRight;
    return 0;
}

// At least 1 in magnitude with its sign kept, then truncated (0 gives 1).
int32_t WheelDelta(double v) { return int32_t(std::copysign(std::max(std::fabs(v), 1.0), v)); }

}  // namespace

EngineWindow::EngineWindow(QWindow* parent) : QWindow(parent) {
    // The graphics device draws straight into the native window; Qt paints nothing of its own.
    setSurfaceType(QSurface::OpenGLSurface);
    QObject::connect(this, &QWindow::screenChanged, this, [this] { GetDelegate()->OnScreenChanged(); });
}

EngineWindow::~EngineWindow() {
    // The frame timer must not tick into a window that is going away, and the graphics device
    // must not keep a surface for a native window that is about to be destroyed.
    frameTimer_.Stop();
    if (runLoop_ && runLoop_->GetFrameTimer() == &frameTimer_) runLoop_->SetFrameTimer(nullptr);
    GetGLDevice().ReleaseWindow(*this);
}

void EngineWindow::AttachRunLoop(QtRunLoop* runLoop) {
    if (runLoop_ && runLoop_ != runLoop && runLoop_->GetFrameTimer() == &frameTimer_) runLoop_->SetFrameTimer(nullptr);
    runLoop_ = runLoop;
    if (runLoop_) runLoop_->SetFrameTimer(&frameTimer_);
}

WindowSize EngineWindow::GetSize() { return WindowSize{float(width()), float(height())}; }

float EngineWindow::GetContentsScale() { return float(devicePixelRatio()); }

bool EngineWindow::IsVisible() { return isExposed(); }

uint64_t EngineWindow::GetNativeWindowId() {
    // Only an X11 window can be drawn into by the graphics device; on other platforms (the
    // offscreen one of the tests) the engine draws offscreen.
    if (QGuiApplication::platformName() != QLatin1String("xcb")) return 0;
    return uint64_t(winId());
}

void EngineWindow::SetCursor(int32_t cursorType) {
    Window::SetCursor(cursorType);
    switch (cursorType) {
        case kCursorArrow: setCursor(Qt::ArrowCursor); break;
        case kCursorPointingHand: setCursor(Qt::PointingHandCursor); break;
        case kCursorCrosshair: setCursor(Qt::CrossCursor); break;
        case kCursorOpenHand: setCursor(Qt::OpenHandCursor); break;
        case kCursorClosedHand: setCursor(Qt::ClosedHandCursor); break;
        default: break;  // any other value leaves the cursor as it is
    }
}

bool EngineWindow::Deliver(const InputEvent& event) { return GetDelegate()->HandleInputEvent(*this, event); }

void EngineWindow::FillPosition(InputEvent& record, const QPointF& position) {
    // Qt positions already have their origin at the top left, in points.
    record.mouse.x = int32_t(position.x());
    record.mouse.y = int32_t(position.y());
}

void EngineWindow::Key(QKeyEvent* event, uint64_t kind) {
    InputEvent record(kind);
    record.key.keyCode = uint64_t(QtKeyToEngineKey(event->key(), event->modifiers(), event->nativeScanCode()));
    record.key.modifiers = QtModifiersToEngine(event->modifiers());
    record.key.repeat = event->isAutoRepeat() ? 1 : 0;
    if (!Deliver(record)) event->ignore();
}

void EngineWindow::keyPressEvent(QKeyEvent* event) {
    // Typed characters go first as text, then the key itself, as an input method would order them.
    const QString text = event->text();
    bool printable = !text.isEmpty() && !event->modifiers().testFlag(Qt::ControlModifier);
    for (QChar c : text) printable = printable && (c.isPrint() || c.isSurrogate());
    if (printable) {
        const QByteArray utf8 = text.toUtf8();
        for (const InputEvent& record : MakeTextInputEvents(std::string_view(utf8.constData(), size_t(utf8.size()))))
            Deliver(record);
    }
    Key(event, kInputKeyDown);
}

void EngineWindow::keyReleaseEvent(QKeyEvent* event) {
    // X11 reports a held key as release and press pairs, both marked auto-repeat; the key is
    // still down, so only the repeated presses go on (as key-downs with the repeat flag).
    if (event->isAutoRepeat()) return;
    Key(event, kInputKeyUp);
}

void EngineWindow::MouseButton(QMouseEvent* event, uint64_t kind, uint8_t clickCount) {
    const uint8_t button = ButtonMask(event->button());
    if (button == 0) return;
    InputEvent record(kind);
    FillPosition(record, event->position());
    record.mouse.buttons = button;
    record.mouse.clickCount = clickCount;
    Deliver(record);
}

void EngineWindow::mousePressEvent(QMouseEvent* event) { MouseButton(event, kInputMouseButtonDown, 1); }

void EngineWindow::mouseDoubleClickEvent(QMouseEvent* event) { MouseButton(event, kInputMouseButtonDown, 2); }

void EngineWindow::mouseReleaseEvent(QMouseEvent* event) { MouseButton(event, kInputMouseButtonUp, 1); }

void EngineWindow::mouseMoveEvent(QMouseEvent* event) {
    InputEvent record(kInputMouseMove);
    const QPointF position = event->position();
    FillPosition(record, position);
    if (hasLastMousePosition_) {
        record.mouse.deltaX = int32_t(position.x() - lastMousePosition_.x());
        record.mouse.deltaY = int32_t(position.y() - lastMousePosition_.y());
    }
    lastMousePosition_ = position;
    hasLastMousePosition_ = true;
    record.mouse.buttons = HeldMask(event->buttons());
    Deliver(record);
}

void EngineWindow::wheelEvent(QWheelEvent* event) {
    if (event->phase() == Qt::ScrollMomentum) return;  // the coasting after a flick is not input
    InputEvent record(kInputMouseWheel);
    FillPosition(record, event->position());
    const bool precise = !event->pixelDelta().isNull();
    const QPointF delta = precise ? QPointF(event->pixelDelta()) : QPointF(event->angleDelta()) / 120.0;
    record.mouse.wheelDeltaX = WheelDelta(delta.x());
    record.mouse.wheelDeltaY = WheelDelta(delta.y());
    record.mouse.preciseDeltas = precise ? 1 : 0;
    record.mouse.controlHeld = event->modifiers().testFlag(Qt::ControlModifier) ? 1 : 0;
    Deliver(record);
}

bool EngineWindow::event(QEvent* event) {
    switch (event->type()) {
        case QEvent::Enter:
            Deliver(InputEvent(kInputMouseEntered));
            return true;
        case QEvent::Leave:
            hasLastMousePosition_ = false;
            Deliver(InputEvent(kInputMouseExited));
            return true;
        case QEvent::NativeGesture: {
            auto* gesture = static_cast<QNativeGestureEvent*>(event);
            uint64_t kind;
            switch (gesture->gestureType()) {
                case Qt::BeginNativeGesture: kind = kInputPinchBegin; break;
                case Qt::EndNativeGesture: kind = kInputPinchEnd; break;
                case Qt::ZoomNativeGesture: kind = kInputPinchChange; break;
                default: return QWindow::event(event);
            }
            InputEvent record(kind);
            record.pinch.centerX = float(gesture->position().x());
            record.pinch.centerY = float(gesture->position().y());
            record.pinch.scale = float(gesture->value() + 1.0);
            Deliver(record);
            return true;
        }
        default:
            break;
    }
    return QWindow::event(event);
}

void EngineWindow::exposeEvent(QExposeEvent*) {
    needsRedraw = true;
    if (isExposed()) frameTimer_.Start();
}

}  // namespace lorimo::platform
