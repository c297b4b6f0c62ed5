#include "app/shell/MainRouter.h"

#include <QFileInfo>

#include "app/account/LoginManagerProtocol.h"
#include "app/shell/ApplicationContext.h"
#include "app/shell/RecentFileService.h"
#include "app/shell/ShellAlerts.h"
#include "app/shell/di/Assembler.h"
#include "app/shell/platform/DispatchQueue.h"
#include "app/ui/Strings.h"
#include "frameworks/eventlog/Analytics.h"

namespace lorimo::shell {
namespace {

Container& resolver() { return sharedDependencies().assembler().resolver(); }

QString tr(const char* key) { return ui::localizedString(QString::fromUtf8(key)); }

bool hasWindow(ModuleProtocol* module) { return module && windowOf(*module); }

}  // namespace

MainRouter::MainRouter(std::shared_ptr<WindowProviderProtocol> windowProvider,
                       std::shared_ptr<UserDefaultsProtocol> userDefaults,
                       std::shared_ptr<URLEventDispatcherProtocol> urlEventDispatcher,
                       std::shared_ptr<URLOpenerProtocol> urlOpener,
                       std::shared_ptr<logging::LogDispatcherProtocol> logDispatcher)
    : windowProvider_(std::move(windowProvider)),
      userDefaults_(std::move(userDefaults)),
      urlEventDispatcher_(std::move(urlEventDispatcher)),
      urlOpener_(std::move(urlOpener)),
      logDispatcher_(std::move(logDispatcher)) {}

MainRouter::~MainRouter() = default;

void MainRouter::buildModule() {
    // Separate top-level resolutions: the parts share no graph-scoped collaborators.
    presenter_ = resolver().resolve<MainPresenter>();
    if (resolver().hasRegistration<MainEventDelegate>()) presenter_->eventDelegate = resolver().resolve<MainEventDelegate>();
    interactor_ = resolver().resolve<MainInteractor>();
    eventController_ = resolver().resolve<MainEventController>();

    presenter_->delegate = weak_from_this();
    presenter_->interactor = interactor_;
    presenter_->view = eventController_;
    interactor_->delegate = presenter_;
    eventController_->eventHandler = presenter_;

    interactor_->publishInitialState();

    for (DeepLinkType type : kAllDeepLinkTypes)
        if (!isCloudImportLink(type)) urlEventDispatcher_->registerHandler(shared_from_this(), type);
}

// 1. Which window shows when nothing else decides.
void MainRouter::showMainWindow(bool force) {
    if (isAuthenticated_) {
        if (!remoteControllerModule_ || force) openModule(NimboSource{NimboSource::Kind::empty, {}});
        loginModule_.reset();
        return;
    }
    showWelcomeWindow(loginModule_ ? windowOf(*loginModule_) : nullptr);
}

// 2.
void MainRouter::showWelcomeWindow(QWidget* window) {
    if (!loginModule_) {
        loginModule_ = resolver().resolve<LoginRouterProtocol>();
        loginModule_->setDelegate(weak_from_this());
    }
    ui::ViewController* controller = loginModule_->viewController();
    if (auto* shellWindow = qobject_cast<ShellWindow*>(window)) {
        shellWindow->setContentViewController(controller);
    } else if (!windowOf(*loginModule_)) {
        auto* welcome = new LOWelcomeWindow;
        welcome->setAttribute(Qt::WA_DeleteOnClose);
        welcome->setContentViewController(controller);
        welcome->setWindowDelegate(weak_from_this());
    }
    if (auto* loginWindow = qobject_cast<ShellWindow*>(windowOf(*loginModule_))) {
        loginWindow->setWindowFlag(Qt::FramelessWindowHint, true);
        loginWindow->setAttribute(Qt::WA_TranslucentBackground, true);
        loginWindow->setWindowTitle(tr("menu.window.welcomeToLorimoNimbo.title"));
        loginWindow->makeKeyAndOrderFront();
    }
}

// 3.
void MainRouter::openRecentDocument(const QString& path) {
    resolver().resolve<RecentFileServiceProtocol>()->addRecentFile(path);
    // Open Recent shows it on top.
    if (resolver().hasRegistration<DocumentController>()) resolver().resolve<DocumentController>()->noteNewRecentDocument(path);
    const QString extension = QFileInfo(path).suffix().toLower();
    if (extension == QLatin1String("lv")) open(NimboSource{NimboSource::Kind::lorimoNimboDocument, path});
    else if (extension == QLatin1String("lvl")) open(NimboSource{NimboSource::Kind::nimboDocument, path});
    documentOpenerModule_.reset();
}

// 4.
void MainRouter::open(const NimboSource& source) {
    if (isAuthenticated_) {
        openModule(source);
        return;
    }
    showMainWindow(false);
    std::weak_ptr<MainRouter> weakSelf = weak_from_this();
    showNotLoggedInAlert(*resolver().resolve<ShellAlertPresenterProtocol>(),
                         loginModule_ ? windowOf(*loginModule_) : nullptr, [weakSelf] {
                             auto self = weakSelf.lock();
                             if (self && self->loginModule_) self->loginModule_->logOpenLogin();
                         });
    taskToDoAfterLogin_ = [weakSelf, source] {
        if (auto self = weakSelf.lock()) self->open(source);
    };
}

std::function<void()> MainRouter::takeTaskToDoAfterLogin() {
    auto task = std::move(taskToDoAfterLogin_);
    taskToDoAfterLogin_ = nullptr;
    return task;
}

// 5.
void MainRouter::openModule(const NimboSource& source) {
    if (hasVisibleModuleWindow()) {
        std::weak_ptr<MainRouter> weakSelf = weak_from_this();
        closeCurrentModule([weakSelf, source](bool closed) {
            auto self = weakSelf.lock();
            if (closed && self) self->openModule(source);
        });
        return;
    }
    if (source.opensEditor()) openEditorModule(source);
    else if (source.opensViewer()) openViewerModule(source);
    else openRemoteControllerModule();
}

QWidget* MainRouter::presentModuleWindow(ShellWindow* window, ModuleProtocol& module) {
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->setContentViewController(module.viewController());
    window->setWindowDelegate(weak_from_this());
    return window;
}

void MainRouter::openEditorModule(const NimboSource& source) {
    ApplicationContext::shared().documentContext.documentType = DocumentType::lite;
    nimboEditorModule_ = resolver().resolve<NimboEditorRouterProtocol>();
    nimboEditorModule_->setDelegate(weak_from_this());
    auto* window = presentModuleWindow(new CollapsibleWindow, *nimboEditorModule_);
    nimboEditorModule_->present(window, source);
    window->show();
}

void MainRouter::openViewerModule(const NimboSource& source) {
    ApplicationContext::shared().documentContext.documentType = DocumentType::navo;
    viewerModule_ = resolver().resolve<LorimoNimboViewerRouterProtocol>();
    viewerModule_->setDelegate(weak_from_this());
    auto* window = presentModuleWindow(new CollapsibleWindow, *viewerModule_);
    viewerModule_->present(window, source);
    window->show();
}

void MainRouter::openRemoteControllerModule() {
    remoteControllerModule_ = resolver().resolve<RemoteControllerRouterProtocol>();
    remoteControllerModule_->setDelegate(weak_from_this());
    remoteControllerModule_->start();
}

// 6.
void MainRouter::closeCurrentModule(std::function<void(bool)> then) {
    auto done = [&then](bool closed) {
        if (then) then(closed);
    };
    for (EditorRouterProtocol* module :
         {static_cast<EditorRouterProtocol*>(viewerModule_.get()), static_cast<EditorRouterProtocol*>(nimboEditorModule_.get())}) {
        if (!hasWindow(module)) continue;
        if (auto reason = module->closeReason()) {
            showCloseConfirmation(*reason, windowOf(*module), std::move(then));
        } else {
            closeEditorModule();
            done(true);
        }
        return;
    }
    if (loginModule_ && windowOf(*loginModule_)) {
        if (auto* window = qobject_cast<ShellWindow*>(windowOf(*loginModule_))) window->closeWithoutAsking();
        loginModule_.reset();
        done(true);
        return;
    }
    if (!remoteControllerModule_) {
        done(true);
        return;
    }
    if (remoteControllerModule_->isVirtualCameraSelectedInZoom()) {
        showOngoingRemoteSessionAlert(std::move(then));
        return;
    }
    closeEditorModule();
    done(true);
}

// 7.
void MainRouter::closeEditorModule() {
    if (nimboEditorModule_) {
        nimboEditorModule_->stopScreenShare();
        nimboEditorModule_->cancelSlideImports();
    }
    if (viewerModule_) viewerModule_->stopScreenShare();
    auto closeModule = [](auto& module) {
        if (!module) return;
        module->closeAuxiliaryWindows();
        if (QWidget* window = windowOf(*module)) {
            for (QWidget* sheet : window->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
                if (sheet->isWindow() && sheet->isVisible()) sheet->close();
            if (auto* shellWindow = qobject_cast<ShellWindow*>(window)) shellWindow->closeWithoutAsking();
            else window->close();
        }
        module.reset();
    };
    // Keep the router alive while windows close (a window's delegate is the router).
    auto keep = shared_from_this();
    closeModule(nimboEditorModule_);
    closeModule(viewerModule_);
    documentOpenerModule_.reset();
    if (remoteControllerModule_) {
        remoteControllerModule_->close();
        remoteControllerModule_.reset();
    }
    if (interactor_) interactor_->stopDocumentActivity();
    ApplicationContext::shared().documentWindowsDidClose();
}

// 8.
bool MainRouter::hasVisibleModuleWindow() {
    for (WindowPresenterModuleProtocol* module :
         {static_cast<WindowPresenterModuleProtocol*>(nimboEditorModule_.get()),
          static_cast<WindowPresenterModuleProtocol*>(viewerModule_.get()),
          static_cast<WindowPresenterModuleProtocol*>(loginModule_.get())}) {
        auto* asModule = dynamic_cast<ModuleProtocol*>(module);
        if (asModule && windowOf(*asModule)) return module->isWindowShown();
    }
    return remoteControllerModule_ != nullptr;
}

// 9.
bool MainRouter::enqueue(ConfirmationKind kind, std::function<void(bool)> completion) {
    Confirmation& confirmation = confirmations_[kind];
    if (completion) confirmation.continuations.push_back(std::move(completion));
    if (confirmation.showing) return false;
    confirmation.showing = true;
    return true;
}

void MainRouter::answer(ConfirmationKind kind, bool result) {
    Confirmation& confirmation = confirmations_[kind];
    auto continuations = std::move(confirmation.continuations);
    confirmation = Confirmation{};
    for (auto& continuation : continuations) continuation(result);
}

void MainRouter::showCloseConfirmation(const CloseReason& reason, QWidget* window, std::function<void(bool)> completion) {
    switch (reason.kind) {
    case CloseReason::Kind::unsavedChangesWhileVirtualCameraInUse:
        showUnsavedDialog(tr("document.alert[closeWhileUnsavedAndVB].message(APP_NAME:@)").arg(reason.appName), window,
                          std::move(completion));
        break;
    case CloseReason::Kind::unsavedChanges:
    case CloseReason::Kind::downloadInProgress:
        showUnsavedDialog(tr("document.alert[close].message"), window, std::move(completion));
        break;
    case CloseReason::Kind::recordingInProgress:
        showUnfinishedRecordingDialog(window, std::move(completion));
        break;
    case CloseReason::Kind::virtualCameraInUse:
        showVirtualCameraInUseDialog(reason.appName, window, std::move(completion));
        break;
    }
}

void MainRouter::showUnsavedDialog(const QString& message, QWidget* window, std::function<void(bool)> completion) {
    if (!enqueue(ConfirmationKind::unsaved, std::move(completion))) return;
    ShellAlert alert{tr("document.alert[close].title"), message,
                     {tr("document.alert[close].saveAndCloseButton.title"), tr("document.alert[close].closeButton.title"),
                      tr("document.alert[close].cancelButton.title")}};
    std::weak_ptr<MainRouter> weakSelf = weak_from_this();
    resolver().resolve<ShellAlertPresenterProtocol>()->present(alert, window, [weakSelf](int index) {
        auto self = weakSelf.lock();
        if (!self) return;
        if (index == 0) {
            std::shared_ptr<EditorRouterProtocol> module = self->viewerModule_;
            if (!module) module = self->nimboEditorModule_;
            if (!module) return self->answer(ConfirmationKind::unsaved, false);
            module->saveAndClose([weakSelf](bool saved) {
                if (auto router = weakSelf.lock()) router->answer(ConfirmationKind::unsaved, saved);
            });
        } else if (index == 1) {
            self->closeEditorModule();
            self->answer(ConfirmationKind::unsaved, true);
        } else {
            self->answer(ConfirmationKind::unsaved, false);
        }
    });
}

void MainRouter::showUnfinishedRecordingDialog(QWidget* window, std::function<void(bool)> completion) {
    if (!enqueue(ConfirmationKind::unfinishedRecording, std::move(completion))) return;
    ShellAlert alert{tr("document.alert[closeWhileRecording].title"), tr("document.alert[closeWhileRecording].message"),
                     {tr("document.alert[closeWhileRecording].continueRecording.title"),
                      tr("document.alert[closeWhileRecording].discardRecording.title")}};
    std::weak_ptr<MainRouter> weakSelf = weak_from_this();
    resolver().resolve<ShellAlertPresenterProtocol>()->present(alert, window, [weakSelf](int index) {
        auto self = weakSelf.lock();
        if (!self) return;
        if (index != 1) return self->answer(ConfirmationKind::unfinishedRecording, false);
        std::shared_ptr<EditorRouterProtocol> module = self->viewerModule_;
        if (!module) module = self->nimboEditorModule_;
        if (module) module->discardRecording();
        // The waiting continuations go on to the close that follows the discarded recording.
        Confirmation& confirmation = self->confirmations_[ConfirmationKind::unfinishedRecording];
        auto continuations = std::move(confirmation.continuations);
        confirmation = Confirmation{};
        self->closeCurrentModule([continuations = std::move(continuations)](bool closed) {
            for (const auto& continuation : continuations) continuation(closed);
        });
    });
}

void MainRouter::showVirtualCameraInUseDialog(const QString& appName, QWidget* window,
                                              std::function<void(bool)> completion) {
    if (!enqueue(ConfirmationKind::vbgConnected, std::move(completion))) return;
    ShellAlert alert{tr("document.alert[close].title"),
                     tr("document.alert[closeWhileVB].message(APP_NAME:@,APP_NAME:@)").arg(appName, appName),
                     {tr("document.alert[close].cancelButton.title"), tr("document.alert[close].closeButton.title")}};
    std::weak_ptr<MainRouter> weakSelf = weak_from_this();
    resolver().resolve<ShellAlertPresenterProtocol>()->present(alert, window, [weakSelf](int index) {
        auto self = weakSelf.lock();
        if (!self) return;
        if (index != 1) return self->answer(ConfirmationKind::vbgConnected, false);
        self->closeEditorModule();
        self->answer(ConfirmationKind::vbgConnected, true);
    });
}

void MainRouter::showOngoingRemoteSessionAlert(std::function<void(bool)> completion) {
    if (!enqueue(ConfirmationKind::ongoingRemoteSession, std::move(completion))) return;
    ShellAlert alert{tr("document.alert[close].title"), tr("document.alert[close].message"),
                     {tr("document.alert[close].closeButton.title"), tr("document.alert[close].cancelButton.title")}};
    std::weak_ptr<MainRouter> weakSelf = weak_from_this();
    resolver().resolve<ShellAlertPresenterProtocol>()->present(alert, nullptr, [weakSelf](int index) {
        // Handled in a later turn of the main queue, after the alert has gone.
        DispatchQueue::main().async([weakSelf, index] {
            auto self = weakSelf.lock();
            if (!self) return;
            if (index == 0 && self->remoteControllerModule_) {
                self->remoteControllerModule_->close();
                self->remoteControllerModule_.reset();
            }
            self->answer(ConfirmationKind::ongoingRemoteSession, index == 0);
        });
    });
}

void MainRouter::logOpenedDeepLink() {
    logDispatcher_->log(std::make_shared<eventlog::Analytics::OpenedDeepLinkDesktop>(std::nullopt, logDispatcher_));
}

void MainRouter::logLogout() {
    logDispatcher_->log(std::make_shared<eventlog::Analytics::LogoutDesktop>(logDispatcher_));
}

void MainRouter::bringWindowToFront() {
    QWidget* window = windowProvider_->keyWindow();
    if (!window) {
        const QList<QWidget*> windows = windowProvider_->windows();
        if (!windows.isEmpty()) window = windows.first();
    }
    if (!window) {
        showMainWindow(false);
        return;
    }
    if (window->isMinimized()) window->showNormal();
    window->show();
    window->raise();
    window->activateWindow();
}

// 10.
void MainRouter::handleDeepLink(DeepLinkType type, const QUrl& url) {
    std::weak_ptr<MainRouter> weakSelf = weak_from_this();
    switch (type) {
    case DeepLinkType::webLogin:
        if (loginModule_) {
            if (auto* window = qobject_cast<ShellWindow*>(windowOf(*loginModule_))) window->makeKeyAndOrderFront();
            loginModule_->handleLink(url);
        } else if (isAuthenticated_) {
            DispatchQueue::main().async([weakSelf] {
                auto self = weakSelf.lock();
                if (!self) return;
                showAlreadyLoggedInAlert(*resolver().resolve<ShellAlertPresenterProtocol>(), nullptr, [weakSelf] {
                    auto router = weakSelf.lock();
                    if (!router) return;
                    resolver().resolve<account::LoginManagerProtocol>()->logout();
                    router->logLogout();
                });
            });
        }
        break;
    case DeepLinkType::welcome:
        logOpenedDeepLink();
        bringWindowToFront();
        break;
    case DeepLinkType::createPPTImport:
        logOpenedDeepLink();
        open(NimboSource{NimboSource::Kind::ppt, {}});
        break;
    case DeepLinkType::goLiveFromVideoPresentation:
        logOpenedDeepLink();
        open(NimboSource{NimboSource::Kind::lorimoNimboDocumentFromVideoOID, lastPathComponent(url)});
        break;
    case DeepLinkType::goLiveFromEmptyLite:
        logOpenedDeepLink();
        open(NimboSource{NimboSource::Kind::empty, {}});
        break;
    case DeepLinkType::goLiveFromVideoLite:
        logOpenedDeepLink();
        open(NimboSource{NimboSource::Kind::nimboDocumentFromVideoOID, lastPathComponent(url)});
        break;
    case DeepLinkType::goLiveFromPresentation:
        logOpenedDeepLink();
        open(NimboSource{NimboSource::Kind::lorimoOID, lastPathComponent(url)});
        break;
    case DeepLinkType::remoteControl:
        logOpenedDeepLink();
        closeCurrentModule([weakSelf, url](bool closed) {
            auto self = weakSelf.lock();
            if (!closed || !self) return;
            self->taskToDoAfterLogin_ = [weakSelf] {
                if (auto router = weakSelf.lock()) router->open(NimboSource{NimboSource::Kind::remoteController, {}});
            };
            resolver().resolve<account::LoginManagerProtocol>()->logout();
            self->logLogout();
            if (self->loginModule_) {
                if (auto* window = qobject_cast<ShellWindow*>(windowOf(*self->loginModule_))) window->makeKeyAndOrderFront();
                self->loginModule_->handleLink(url);
            }
        });
        break;
    case DeepLinkType::open:
        if (!hasVisibleModuleWindow()) showMainWindow(false);
        break;
    case DeepLinkType::googleDriveImport:
    case DeepLinkType::googleDriveToken:
    case DeepLinkType::dropboxImport:
        break;
    }
}

// 11.
bool MainRouter::windowShouldClose(QWidget* window) {
    if (loginModule_ && windowOf(*loginModule_) == window) {
        loginModule_.reset();
        return true;
    }
    if (preferencesModule_ && windowOf(*preferencesModule_) == window) {
        preferencesModule_.reset();
        return true;
    }
    for (EditorRouterProtocol* module :
         {static_cast<EditorRouterProtocol*>(viewerModule_.get()), static_cast<EditorRouterProtocol*>(nimboEditorModule_.get())}) {
        if (!module || windowOf(*module) != window) continue;
        if (auto reason = module->closeReason()) {
            showCloseConfirmation(*reason, window, nullptr);
            return false;
        }
        // The window is closing already: detach it before the module lets go of its view.
        DispatchQueue::main().async([weakSelf = weak_from_this()] {
            if (auto self = weakSelf.lock()) self->closeEditorModule();
        });
        return true;
    }
    return true;
}

// 12.
TerminateReply MainRouter::applicationShouldTerminate(std::function<void(bool)> reply) {
    TerminateReply answer = TerminateReply::now;
    for (EditorRouterProtocol* module :
         {static_cast<EditorRouterProtocol*>(viewerModule_.get()), static_cast<EditorRouterProtocol*>(nimboEditorModule_.get())}) {
        if (!hasWindow(module)) continue;
        if (auto reason = module->closeReason()) {
            showCloseConfirmation(*reason, windowOf(*module), reply);
            answer = TerminateReply::later;
        } else {
            closeEditorModule();
            answer = TerminateReply::now;
        }
    }
    if (remoteControllerModule_) {
        answer = TerminateReply::now;
        if (remoteControllerModule_->isVirtualCameraSelectedInZoom()) {
            showOngoingRemoteSessionAlert(reply);
            answer = TerminateReply::later;
        }
    }
    return answer;
}

// 14.
void MainRouter::checkForUpdates() {
    if (!updateManager_) updateManager_ = resolver().resolve<UpdateManagerProtocol>();
    updateManager_->checkForUpdates(false);
}

void MainRouter::showPreferences() {
    if (preferencesModule_) {
        if (auto* window = qobject_cast<ShellWindow*>(windowOf(*preferencesModule_))) window->makeKeyAndOrderFront();
        return;
    }
    preferencesModule_ = resolver().resolve<PreferencesRouterProtocol>();
    auto* window = presentModuleWindow(new ShellWindow, *preferencesModule_);
    window->show();
}

void MainRouter::showDocumentOpener() {
    if (documentOpenerModule_) return;
    documentOpenerModule_ = resolver().resolve<DocumentOpenerRouterProtocol>();
    documentOpenerModule_->setDelegate(weak_from_this());
    documentOpenerModule_->start();
}

void MainRouter::documentOpenerDidCancel() {
    documentOpenerModule_.reset();
    if (!hasVisibleModuleWindow()) showMainWindow(false);
}

void MainRouter::documentOpenerDidChoose(const QString& path) { openRecentDocument(path); }

void MainRouter::reportAnIssue() { urlOpener_->openWebPage(URLOpenerProtocol::WebPage::community); }
void MainRouter::getHelp() { urlOpener_->openWebPage(URLOpenerProtocol::WebPage::help); }
void MainRouter::showKeyboardShortcuts() { urlOpener_->openWebPage(URLOpenerProtocol::WebPage::keyboardShortcuts); }

void MainRouter::openSettingsPage() {
    QUrl url = urlOpener_->serviceHost();
    QString path = url.path();
    if (path.endsWith('/')) path.chop(1);
    url.setPath(path + QStringLiteral("/settings/"));
    urlOpener_->open(url, urlOpener_->defaultTrackingParameters());
}

void MainRouter::signOutWithConfirmation() {
    ShellAlert alert{tr("signOut.confirmationDialog.message"), tr("signOut.confirmationDialog.details"),
                     {tr("signOut.confirmationDialog.accept"), tr("signOut.confirmationDialog.cancel")}};
    std::weak_ptr<MainRouter> weakSelf = weak_from_this();
    resolver().resolve<ShellAlertPresenterProtocol>()->present(alert, nullptr, [weakSelf](int index) {
        auto self = weakSelf.lock();
        if (!self || index != 0) return;
        resolver().resolve<account::LoginManagerProtocol>()->logout();
        self->logLogout();
    });
}

// 16.
void MainRouter::closeLoginModule() {
    if (loginModule_)
        if (auto* window = qobject_cast<ShellWindow*>(windowOf(*loginModule_))) window->closeWithoutAsking();
    loginModule_.reset();
}

void MainRouter::remoteControllerDidExit() {
    if (remoteControllerModule_) remoteControllerModule_->close();
    remoteControllerModule_.reset();
    showMainWindow(false);
}

}  // namespace lorimo::shell
