// The English string table. Keys are the ones views and interface descriptions name.

#include <QHash>

#include <array>
#include <string_view>

#include "app/ui/Strings.h"

namespace lorimo::ui {
namespace {

struct Entry {
    std::string_view key;
    std::string_view text;
};

constexpr std::array kStrings = {
    Entry{"alertFactory.button[ok].title", "OK"},
    Entry{"alertFactory.button[quit].title", "Quit"},
    Entry{"alertFactory.minimumRequirementsNotMet.title", "This computer can't run Lorimo Video"},
    Entry{"alertFactory.minimumRequirementsNotMet.text[beforeHyperlink]", "Lorimo Video needs a graphics driver with OpenGL 3.3. See the"},
    Entry{"alertFactory.minimumRequirementsNotMet.text[hyperlink]", "system requirements"},
    Entry{"alertFactory.minimumRequirementsNotMet.text[afterHyperlink]", "for details."},
    Entry{"alertFactory.unsupportedVideoFileSize.title", "This video is too large"},
    Entry{"alertFactory.unsupportedVideoFileSize.message", "Choose a video file smaller than 2 GB."},
    Entry{"alertFactory.unsupportedVideoCodec.title", "This video format isn't supported"},
    Entry{"alertFactory.unsupportedVideoCodec.message", "Choose an H.264 or HEVC video."},
    Entry{"LorimoCameraSetup.restartRequiredAlert.title", "The virtual camera isn't loaded"},
    Entry{"LorimoCameraSetup.restartRequiredAlert.message", "Lorimo Video shows its picture in other programs through a v4l2loopback virtual camera, and none is loaded. Load it in a terminal with: sudo modprobe v4l2loopback exclusive_caps=1 card_label=\"Lorimo Video\" (the v4l2loopback-dkms package provides it), then choose Try Again."},
    Entry{"LorimoCameraSetup.restartRequiredAlert.restartButton.title", "Try Again"},
    Entry{"LorimoCameraSetup.restartRequiredAlert.quitButton.title", "Quit"},
    Entry{"LorimoCameraSetup.cameraInUseAlert.title", "The camera is in use"},
    Entry{"LorimoCameraSetup.cameraInUseAlert.message(APP_NAME:@)", "%1 is using the camera. Quit %1 before installing the virtual camera."},
    Entry{"LorimoCameraSetup.cameraInUseAlert.openAppButton.title(APP_NAME:@)", "Open %1"},
    Entry{"LorimoCameraSetup.cameraInUseAlert.installButton.title", "Install Anyway"},
    Entry{"LorimoCameraSetup.cameraInUseAlert.cancelButton.title", "Cancel"},
    Entry{"alertFactory.cannotOpenBundle.title", "The presentation can't be opened"},
    Entry{"alertFactory.cannotOpenBundle.message", "The file is damaged or was made by a newer version."},
    Entry{"common.button.cancel", "Cancel"},
    Entry{"common.button.close", "Close"},
    Entry{"common.button.done", "Done"},
    Entry{"document.alert[close].title", "Close this document?"},
    Entry{"document.alert[close].message", "Your changes will be lost if you close without saving."},
    Entry{"document.alert[close].saveAndCloseButton.title", "Save and Close"},
    Entry{"document.alert[close].closeButton.title", "Close"},
    Entry{"document.alert[close].cancelButton.title", "Cancel"},
    Entry{"document.alert[closeWhileUnsavedAndVB].message(APP_NAME:@)", "Your changes will be lost if you close without saving, and %1 will stop receiving your video."},
    Entry{"document.alert[closeWhileVB].message(APP_NAME:@,APP_NAME:@)", "%1 is using the Lorimo Video camera. If you close this document, %2 will stop receiving your video."},
    Entry{"document.alert[closeWhileRecording].title", "A recording is in progress"},
    Entry{"document.alert[closeWhileRecording].message", "If you close now, the recording will be discarded."},
    Entry{"document.alert[closeWhileRecording].continueRecording.title", "Continue Recording"},
    Entry{"document.alert[closeWhileRecording].discardRecording.title", "Discard Recording"},
    Entry{"menu.window.welcomeToLorimoNimbo.title", "Welcome to Lorimo Video"},
    Entry{"signOut.confirmationDialog.message", "Sign out of Lorimo Video?"},
    Entry{"signOut.confirmationDialog.details", "Documents you have not saved will be closed."},
    Entry{"signOut.confirmationDialog.accept", "Sign Out"},
    Entry{"signOut.confirmationDialog.cancel", "Cancel"},
    Entry{"login.documentOpenNotLoggedInAlert.title", "Sign in to open this document"},
    Entry{"login.documentOpenNotLoggedInAlert.message", "The document opens as soon as you have signed in."},
    Entry{"login.documentOpenNotLoggedInAlert.logInButton.title", "Sign In"},
    Entry{"login.documentOpenNotLoggedInAlert.dismissButton.title", "Not Now"},
    Entry{"login.ssoAlreadyLoggedInAlert.title", "You are already signed in"},
    Entry{"login.ssoAlreadyLoggedInAlert.message", "Sign out first to sign in with another account."},
    Entry{"login.ssoAlreadyLoggedInAlert.logOutButton.title", "Sign Out"},
    Entry{"login.ssoAlreadyLoggedInAlert.dismissButton.title", "Cancel"},
    Entry{"documentOpener.filter.title", "Lorimo Video documents"},
};

const QHash<QString, QString>& table() {
    static const QHash<QString, QString> map = [] {
        QHash<QString, QString> m;
        for (const Entry& e : kStrings)
            m.insert(QString::fromUtf8(e.key.data(), qsizetype(e.key.size())),
                     QString::fromUtf8(e.text.data(), qsizetype(e.text.size())));
        return m;
    }();
    return map;
}

}  // namespace

QString localizedString(const QString& key) { return table().value(key, key); }
bool hasLocalizedString(const QString& key) { return table().contains(key); }

}  // namespace lorimo::ui
