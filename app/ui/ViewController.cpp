#include "app/ui/ViewController.h"

#include <QLayout>

namespace lorimo::ui {

ViewController::ViewController(QWidget* view, QObject* parent) : QObject(parent), view_(view) {}

ViewController::~ViewController() {
    if (view_ && !view_->parentWidget()) delete view_.data();
}

void ViewController::setView(QWidget* view) {
    QWidget* old = view_;
    view_ = view;
    if (!old || !view || old == view) return;
    QWidget* parent = old->parentWidget();
    if (!parent) return;
    const QRect geometry = old->geometry();
    if (QLayout* layout = parent->layout(); layout && layout->indexOf(old) >= 0) {
        delete layout->replaceWidget(old, view);
    } else {
        view->setParent(parent);
        view->stackUnder(old);
    }
    view->setGeometry(geometry);
    const bool shown = !old->isHidden();
    // The old view leaves the parent; whoever replaced it decides what becomes of it.
    old->hide();
    old->setParent(nullptr);
    if (shown) view->show();
}

}  // namespace lorimo::ui
