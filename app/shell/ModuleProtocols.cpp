#include "app/shell/ModuleProtocols.h"

#include <QWidget>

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

QWidget* windowOf(ModuleProtocol& module) {
    ui::ViewController* controller = module.viewController();
    QWidget* view = controller ? controller->view() : nullptr;
    if (!view || !view->parentWidget()) return nullptr;
    return view->window();
}

}  // namespace lorimo::shell
