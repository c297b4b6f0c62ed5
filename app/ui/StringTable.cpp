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
    Entry{"LorimoCameraSetup.restartRequiredAlert.title", "Restart required"},
    Entry{"LorimoCameraSetup.restartRequiredAlert.message", "Restart Lorimo Video to finish setting up the camera."},
    Entry{"LorimoCameraSetup.restartRequiredAlert.restartButton.title", "Restart"},
    Entry{"LorimoCameraSetup.restartRequiredAlert.quitButton.title", "Later"},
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
