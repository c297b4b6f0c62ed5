#pragma once

class QEvent;
class QWheelEvent;
class QWidget;

namespace lorimo::ui {

// Hands a mouse or wheel event that reached a view's own area to whatever lies behind the view in
// its window (the view and its children left out), so the view is not there for the pointer while
// its children still are. A press's later moves and release follow it to the same widget. Answers
// true when the event was a pointer event and has been passed on (or dropped: nothing is behind).
bool passMouseEventBehind(QWidget* self, QEvent* event);

// Offers a wheel event that a view does not use to its enclosing views, nearest first, until one
// takes it (a scroll area through its viewport); the event counts as accepted when one did. Qt does
// not pass on wheel events that it did not receive from the system, so views that give up scrolling
// pass them on themselves.
bool passWheelEventToAncestors(QWidget* self, QWheelEvent* event);

}  // namespace lorimo::ui
