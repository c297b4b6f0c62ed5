#include "app/shell/ModuleProtocols.h"

#include <QWidget>

#include "app/ui/PresentationAnimator.h"
#include "app/ui/ViewHelpers.h"

namespace lorimo::shell {

bool NimboSource::opensEditor() const {
    return kind == Kind::nimboDocument || kind == Kind::nimboDocumentFromVideoOID || kind == Kind::ppt ||
           kind == Kind::empty;
}

bool NimboSource::opensViewer() const {
    return kind == Kind::lorimoOID || kind == Kind::lorimoNimboDocument ||
           kind == Kind::lorimoNimboDocumentFromVideoOID || kind == Kind::lorimo;
}

CloseReason closeReasonFor(const EditorCloseConfirmation& confirmation) {
    switch (confirmation.kind) {
    case EditorCloseConfirmation::Kind::liveWithVirtualBackground:
        return CloseReason{confirmation.dirty ? CloseReason::Kind::unsavedChangesWhileVirtualCameraInUse
                                              : CloseReason::Kind::virtualCameraInUse,
                           confirmation.name};
    case EditorCloseConfirmation::Kind::unsaved: return CloseReason{CloseReason::Kind::unsavedChanges, {}};
    case EditorCloseConfirmation::Kind::download: return CloseReason{CloseReason::Kind::downloadInProgress, {}};
    case EditorCloseConfirmation::Kind::recording: return CloseReason{CloseReason::Kind::recordingInProgress, {}};
    }
    return {};
}

void ModuleProtocol::addChildModule(ModuleProtocol& child, QWidget* containerView, std::optional<unsigned> transition) {
    ui::ViewController* container = viewController();
    ui::ViewController* childController = child.viewController();
    if (!container || !childController || container == childController) return;
    if (container->childViewControllers().contains(childController)) return;
    if (transition) {
        auto animator = std::make_unique<ui::CustomViewControllerPresentationAnimator>(*transition);
        animator->duration = 0.3;
        animator->keepOriginalSize = false;
        animator->removeFromView = false;
        animator->origin.reset();
        animator->containerView = containerView;
        container->present(childController, std::move(animator));
    } else {
        QWidget* parent = containerView ? containerView : container->view();
        if (parent && childController->view()) ui::addSubviewWithConstraints(parent, childController->view());
    }
    auto* containment = dynamic_cast<ModuleContainmentProtocol*>(&child);
    if (containment) containment->willMoveToParentViewController(container);
    container->addChildViewController(childController);
    if (containment) containment->didMoveToParentViewController(container);
}

void ModuleProtocol::removeChildModule(ModuleProtocol& child) {
    ui::ViewController* container = viewController();
    ui::ViewController* childController = child.viewController();
    if (!container || !childController) return;
    if (!container->childViewControllers().contains(childController)) return;
    if (container->presentedViewControllers().contains(childController)) {
        container->dismiss(childController);
    } else if (QWidget* view = childController->view()) {
        view->hide();
        view->setParent(nullptr);
    }
    childController->removeFromParentViewController();
    if (auto* containment = dynamic_cast<ModuleContainmentProtocol*>(&child))
        containment->didMoveToParentViewController(nullptr);
}

QWidget* windowOf(ModuleProtocol& module) {
    ui::ViewController* controller = module.viewController();
    QWidget* view = controller ? controller->view() : nullptr;
    if (!view || !view->parentWidget()) return nullptr;
    return view->window();
}

}  // namespace lorimo::shell
