#pragma once

// The window modules the main router owns, through their router interfaces, and the values it
// exchanges with them.

#include <QString>
#include <QUrl>

#include <functional>
#include <memory>
#include <optional>

#include "app/ui/ViewController.h"

class QWidget;

namespace lorimo::shell {

// Where a document window's content comes from.
struct NimboSource {
    enum class Kind {
        lorimoOID,                        // presentation id: viewer
        nimboDocument,                    // file path of an "lvl" document: editor
        nimboDocumentFromVideoOID,        // video id: editor
        lorimoNimboDocument,              // file path of an "lv" document: viewer
        lorimoNimboDocumentFromVideoOID,  // video id: viewer
        lorimo,                           // viewer
        ppt,                              // a new document from a PowerPoint import: editor
        empty,                            // a new empty document: editor
        remoteController,
    };
    Kind kind = Kind::empty;
    QString payload;
    bool operator==(const NimboSource&) const = default;
    bool opensEditor() const;
    bool opensViewer() const;
};

// Why a document window asks before it closes.
struct CloseReason {
    enum class Kind {
        virtualCameraInUse,
        unsavedChangesWhileVirtualCameraInUse,
        unsavedChanges,
        downloadInProgress,
        recordingInProgress,
    };
    Kind kind = Kind::unsavedChanges;
    QString appName;  // the program using the virtual camera (the first two kinds)
    bool operator==(const CloseReason&) const = default;
};

// How the editing window describes what would be lost (the editing window's own terms), and the
// one close contract of the router it maps onto.
struct EditorCloseConfirmation {
    enum class Kind { liveWithVirtualBackground, unsaved, download, recording };
    Kind kind = Kind::unsaved;
    QString name;       // live: the program using the virtual camera
    bool dirty = false;  // live: the document has unsaved changes
};
CloseReason closeReasonFor(const EditorCloseConfirmation& confirmation);

class ModuleProtocol {
public:
    virtual ~ModuleProtocol() = default;
    // The module's root view controller; its view's window is the module's window.
    virtual ui::ViewController* viewController() = 0;

    // Nests the child's view controller in this module's: with a transition it is presented (an
    // animator of 0.3 s with that transition, inside the container view when given); without one
    // its view fills the container view, or this module's root view. A child already nested is
    // left alone. The owner keeps its child modules; this only attaches their controllers.
    void addChildModule(ModuleProtocol& child, QWidget* containerView = nullptr,
                        std::optional<unsigned> transition = std::nullopt);
    // Detaches a nested child: a presented one is dismissed, another one's view leaves its parent.
    void removeChildModule(ModuleProtocol& child);
};

// A child module that wants to hear about being nested.
class ModuleContainmentProtocol {
public:
    virtual ~ModuleContainmentProtocol() = default;
    virtual void willMoveToParentViewController(ui::ViewController* parent) = 0;
    // The parent, or none when the child was removed.
    virtual void didMoveToParentViewController(ui::ViewController* parent) = 0;
};

class WindowPresenterModuleProtocol {
public:
    virtual ~WindowPresenterModuleProtocol() = default;
    // The module's window is visible or minimised.
    virtual bool isWindowShown() = 0;
};

// The document editor and viewer windows.
class EditorRouterProtocol : public ModuleProtocol, public WindowPresenterModuleProtocol {
public:
    virtual std::optional<CloseReason> closeReason() = 0;
    // Sets up the window the router made for the module and starts loading the source.
    virtual void present(QWidget* window, const NimboSource& source) = 0;
    virtual void closeAuxiliaryWindows() = 0;
    virtual void discardRecording() = 0;
    virtual void stopScreenShare() = 0;
    // Asks for a file name when needed, saves, closes, and answers whether that happened.
    virtual void saveAndClose(std::function<void(bool)> completion) = 0;
};

class EditorRouterDelegate {
public:
    virtual ~EditorRouterDelegate() = default;
};

class NimboEditorRouterProtocol : public EditorRouterProtocol {
public:
    virtual void setDelegate(std::weak_ptr<EditorRouterDelegate> delegate) = 0;
    // The slide import drops its current import and cancels running conversions.
    virtual void cancelSlideImports() = 0;
};

class LorimoNimboViewerRouterProtocol : public EditorRouterProtocol {
public:
    virtual void setDelegate(std::weak_ptr<EditorRouterDelegate> delegate) = 0;
};

class LoginRouterDelegate {
public:
    virtual ~LoginRouterDelegate() = default;
    virtual void closeLoginModule() = 0;
};

// The welcome window's module.
class LoginRouterProtocol : public ModuleProtocol, public WindowPresenterModuleProtocol {
public:
    virtual void setDelegate(std::weak_ptr<LoginRouterDelegate> delegate) = 0;
    // Signs in with a web-login or remote-live link's token.
    virtual void handleLink(const QUrl& url) = 0;
    // The login button's action: starts the sign-in in the browser.
    virtual void logOpenLogin() = 0;
};

class RemoteControllerRouterDelegate {
public:
    virtual ~RemoteControllerRouterDelegate() = default;
    // The module ended itself (its own exit action).
    virtual void remoteControllerDidExit() = 0;
};

class RemoteControllerRouterProtocol : public ModuleProtocol {
public:
    virtual void setDelegate(std::weak_ptr<RemoteControllerRouterDelegate> delegate) = 0;
    virtual void start() = 0;
    // Leaves remote-control mode and ends the session.
    virtual void close() = 0;
    // A conferencing program uses the virtual camera in the remote-controlled session.
    virtual bool isVirtualCameraSelectedInZoom() = 0;
};

class PreferencesRouterProtocol : public ModuleProtocol {};

class DocumentOpenerRouterDelegate {
public:
    virtual ~DocumentOpenerRouterDelegate() = default;
    virtual void documentOpenerDidCancel() = 0;
    virtual void documentOpenerDidChoose(const QString& path) = 0;
};

// The open panel.
class DocumentOpenerRouterProtocol {
public:
    virtual ~DocumentOpenerRouterProtocol() = default;
    virtual void setDelegate(std::weak_ptr<DocumentOpenerRouterDelegate> delegate) = 0;
    virtual void start() = 0;
};

// The window that holds a module's view, or none while the view is in no window.
QWidget* windowOf(ModuleProtocol& module);

}  // namespace lorimo::shell
