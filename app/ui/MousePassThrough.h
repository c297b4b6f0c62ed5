#pragma once

class QEvent;
class QWidget;

namespace lorimo::ui {

// Hands a mouse or wheel event that reached a view's own area to whatever lies behind the view in
// its window (the view and its children left out), so the view is not there for the pointer while
// its children still are. A press's later moves and release follow it to the same widget. Answers
// true when the event was a pointer event and has been passed on (or dropped: nothing is behind).
bool passMouseEventBehind(QWidget* self, QEvent* event);

}  // namespace lorimo::ui
