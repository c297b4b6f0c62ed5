#pragma once

// The owner of one view, the unit in which modules show content inside other content. Replacing
// the view puts the new one where the old one was (same parent, place among siblings and geometry)
// and takes the old one out of its parent; the caller decides what becomes of it.

#include <QList>
#include <QObject>
#include <QPointer>
#include <QWidget>

#include <memory>
#include <vector>

namespace lorimo::ui {

class CustomViewControllerPresentationAnimator;

class ViewController : public QObject {
    Q_OBJECT

public:
    explicit ViewController(QWidget* view = nullptr, QObject* parent = nullptr);
    // A view that no parent owns goes with its controller.
    ~ViewController() override;

    QWidget* view() const { return view_; }
    void setView(QWidget* view);

    // The controllers nested in this one, in the order they were added. A child controller that is
    // destroyed drops out.
    QList<ViewController*> childViewControllers() const;
    ViewController* parentViewController() const { return parent_; }
    // Nests the controller (taking it from its earlier parent); its view is placed by the caller.
    void addChildViewController(ViewController* child);
    void removeFromParentViewController();

    // The controllers shown over this one's view through an animator.
    QList<ViewController*> presentedViewControllers() const;
    // Shows the controller's view with the animator, which stays with the presentation until it
    // is dismissed.
    void present(ViewController* controller, std::unique_ptr<CustomViewControllerPresentationAnimator> animator);
    // Takes the presented controller's view away with the animator it was presented with.
    void dismiss(ViewController* controller);

private:
    struct Presentation;
    QPointer<QWidget> view_;
    QPointer<ViewController> parent_;
    std::vector<QPointer<ViewController>> children_;
    std::vector<std::shared_ptr<Presentation>> presented_;
};

}  // namespace lorimo::ui
