#include "app/shell/MainModule.h"

#include "app/shell/platform/DispatchQueue.h"
#include "app/shell/platform/UserDefaults.h"
#include "frameworks/eventlog/Analytics.h"

namespace lorimo::shell {

namespace {
constexpr const char* kIsAutoStartEnabledKey = "IsAutoStartEnabled";
}

MainPresenter::MainPresenter(std::shared_ptr<logging::LogDispatcherProtocol> logDispatcher)
    : logDispatcher_(std::move(logDispatcher)) {}

void MainPresenter::push() {
    if (auto v = view.lock()) v->update(state_);
}

void MainPresenter::checkForUpdatesPressed() {
    if (auto d = delegate.lock()) d->checkForUpdates();
}

void MainPresenter::autolaunchItemPressed(bool itemWasOn) {
    const bool enabled = !itemWasOn;
    logDispatcher_->log(std::make_shared<eventlog::Analytics::SwitchAutoLaunchSettingDesktop>(enabled, logDispatcher_));
    if (auto i = interactor.lock())
        if (auto manager = i->autolaunchManager()) manager->setAutolaunchEnabled(enabled);
}

void MainPresenter::createNewPressed() {
    if (auto d = delegate.lock()) d->openModule(NimboSource{NimboSource::Kind::empty, {}});
}

void MainPresenter::openPressed() {
    // The live session id comes from the application context once it records live sessions.
    logDispatcher_->log(std::make_shared<eventlog::Analytics::OpenFileDesktop>(std::nullopt, logDispatcher_));
    if (auto d = delegate.lock()) d->showDocumentOpener();
}

void MainPresenter::preferencesPressed() {
    if (auto d = delegate.lock()) d->showPreferences();
}
void MainPresenter::reportAnIssuePressed() {
    if (auto d = delegate.lock()) d->reportAnIssue();
}
void MainPresenter::getHelpPressed() {
    if (auto d = delegate.lock()) d->getHelp();
}
void MainPresenter::keyboardShortcutsPressed() {
    if (auto d = delegate.lock()) d->showKeyboardShortcuts();
}

void MainPresenter::toggleCameraMirroringPressed(bool itemWasOn) {
    if (auto i = interactor.lock())
        if (auto camera = i->cameraHandlerModule()) camera->setMirroring(!itemWasOn);
}

void MainPresenter::refreshCameraListPressed() {
    if (auto i = interactor.lock())
        if (auto camera = i->cameraHandlerModule()) camera->refreshCameraList();
}

void MainPresenter::cameraItemPressed(int index) {
    auto i = interactor.lock();
    auto camera = i ? i->cameraHandlerModule() : nullptr;
    if (!camera) return;
    if (index >= 0 && index < camera->cameraCount()) camera->selectCamera(index);
}

void MainPresenter::didLogIn() {
    auto d = delegate.lock();
    if (!d) return;
    d->setAuthenticated(true);
    if (auto task = d->takeTaskToDoAfterLogin()) {
        task();
        return;
    }
    d->showMainWindow(false);
}

void MainPresenter::didLogOut() {
    auto d = delegate.lock();
    if (!d) return;
    d->setAuthenticated(false);
    d->closeEditorModule();
    d->showMainWindow(false);
}

void MainPresenter::didChangeLoginState(bool isLoggedIn, const std::optional<account::UserAccount>& account) {
    if (auto d = delegate.lock()) d->setAuthenticated(isLoggedIn);
    updateMenuState(isLoggedIn, account);
}

void MainPresenter::updateMenuState(bool isLoggedIn, const std::optional<account::UserAccount>& account) {
    state_.shouldEnableDocumentMenuItems = isLoggedIn;
    push();
    state_.shouldShowExperimentsMenuItem =
        isLoggedIn && account && account->updateChannel == account::UserAccountUpdateChannel::staff;
    push();
    state_.shouldShowDevelopMenuItem = false;
    push();
    push();
}

void MainPresenter::didUpdateAutolaunch(bool isSupported, bool isEnabled) {
    state_.isAutolaunchAppSupported = isSupported;
    push();
    state_.isAutolaunchAppEnabled = isEnabled;
    push();
    push();
}

MainInteractor::MainInteractor(std::shared_ptr<account::LoginManagerProtocol> loginManager,
                               std::shared_ptr<RecentFileServiceProtocol> recentFileService,
                               std::shared_ptr<recording::CameraHandlerRouterProtocol> cameraHandlerModule,
                               std::shared_ptr<bridge::LOLorimoNimboApplicationProtocol> lorimoNimboApplication,
                               std::shared_ptr<AutolaunchManagerProtocol> autolaunchManager)
    : loginManager_(std::move(loginManager)),
      recentFileService_(std::move(recentFileService)),
      cameraHandler_(std::move(cameraHandlerModule)),
      application_(std::move(lorimoNimboApplication)),
      autolaunch_(std::move(autolaunchManager)) {}

void MainInteractor::observe() {
    loginManager_->multicastDelegate().add(shared_from_this());
    autolaunch_->addDelegate(shared_from_this());
}

MainInteractor::~MainInteractor() {
    loginManager_->multicastDelegate().remove(this);
    autolaunch_->removeDelegate(this);
}

void MainInteractor::stopDocumentActivity() {
    if (auto virtualCamera = application_->getVirtualCameraController()) virtualCamera->stopCast();
    if (auto camera = application_->getVideoCameraController()) camera->stopVideoCamera();
    application_->closeDocument();
    if (auto background = application_->getVirtualBGController()) background->turnOffVirtualBackground();
}

void MainInteractor::publishInitialState() {
    auto d = delegate.lock();
    if (!d) return;
    d->didChangeLoginState(loginManager_->isLoggedIn(), loginManager_->account());
    auto virtualCamera = autolaunch_->virtualCameraController();
    const bool supported = virtualCamera && virtualCamera->virtualCameraType() == 0;
    auto shared = autolaunch_->sharedUserDefaults();
    const bool enabled = shared && shared->boolForKey(kIsAutoStartEnabledKey);
    d->didUpdateAutolaunch(supported, enabled);
}

void MainInteractor::onMain(std::function<void(MainInteractorDelegate&, MainInteractor&)> work) {
    std::weak_ptr<MainInteractor> weakSelf = weak_from_this();
    DispatchQueue::main().asyncUnlessCurrent([weakSelf, work = std::move(work)] {
        auto self = weakSelf.lock();
        if (!self) return;
        if (auto d = self->delegate.lock()) work(*d, *self);
    });
}

void MainInteractor::loginManagerUserDidLogIn() {
    onMain([](MainInteractorDelegate& d, MainInteractor&) { d.didLogIn(); });
}

void MainInteractor::loginManagerUserDidLogOut() {
    onMain([](MainInteractorDelegate& d, MainInteractor&) { d.didLogOut(); });
}

void MainInteractor::loginManagerAccountDidChange(const std::optional<account::UserAccount>& account) {
    onMain([account](MainInteractorDelegate& d, MainInteractor& self) {
        d.didChangeLoginState(self.loginManager_->isLoggedIn(), account);
    });
}

void MainInteractor::autolaunchManagerDidUpdate(bool isSupported, bool isEnabled) {
    onMain([isSupported, isEnabled](MainInteractorDelegate& d, MainInteractor&) {
        d.didUpdateAutolaunch(isSupported, isEnabled);
    });
}

}  // namespace lorimo::shell
