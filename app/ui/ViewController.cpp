#include "app/ui/ViewController.h"

#include <QLayout>

#include <algorithm>

#include "app/ui/PresentationAnimator.h"

namespace lorimo::ui {

ViewController::ViewController(QWidget* view, QObject* parent) : QObject(parent), view_(view) {}

struct ViewController::Presentation {
    QPointer<ViewController> controller;
    std::unique_ptr<CustomViewControllerPresentationAnimator> animator;
};

ViewController::~ViewController() {
    if (parent_) std::erase_if(parent_->children_, [this](const QPointer<ViewController>& c) { return c == this; });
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

QList<ViewController*> ViewController::childViewControllers() const {
    QList<ViewController*> list;
    for (const auto& child : children_)
        if (child) list << child.data();
    return list;
}

void ViewController::addChildViewController(ViewController* child) {
    if (!child || child == this) return;
    if (child->parent_ == this) return;
    child->removeFromParentViewController();
    children_.emplace_back(child);
    child->parent_ = this;
}

void ViewController::removeFromParentViewController() {
    if (!parent_) return;
    std::erase_if(parent_->children_, [this](const QPointer<ViewController>& c) { return !c || c == this; });
    parent_ = nullptr;
}

QList<ViewController*> ViewController::presentedViewControllers() const {
    QList<ViewController*> list;
    for (const auto& presentation : presented_)
        if (presentation->controller) list << presentation->controller.data();
    return list;
}

void ViewController::present(ViewController* controller, std::unique_ptr<CustomViewControllerPresentationAnimator> animator) {
    if (!controller || !animator) return;
    auto presentation = std::make_shared<Presentation>();
    presentation->controller = controller;
    presentation->animator = std::move(animator);
    presentation->animator->animatePresentation(*controller, *this);
    presented_.push_back(std::move(presentation));
}

void ViewController::dismiss(ViewController* controller) {
    auto it = std::find_if(presented_.begin(), presented_.end(),
                           [controller](const auto& p) { return p->controller == controller; });
    if (it == presented_.end()) return;
    std::shared_ptr<Presentation> presentation = *it;
    presented_.erase(it);
    // The animator finishes the dismissal on its own; it stays with this controller until then.
    CustomViewControllerPresentationAnimator* animator = presentation->animator.release();
    animator->setParent(this);
    if (controller) animator->animateDismissal(*controller, *this);
}

}  // namespace lorimo::ui
