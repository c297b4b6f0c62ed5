#pragma once

// The application's standard modal alerts: the same texts, styles and buttons for the same situation
// in every module. Each alert runs modally on the calling (main) thread and its answer is acted on
// before the call returns; buttons answer in the order added (1000, 1001, 1002). The factory keeps
// no state; modules hold it under AlertFactoryProtocol.

#include <QString>

#include <functional>

#include "app/ui/TextHelpers.h"

class QMessageBox;

namespace lorimo::ui {

// The modal answers of an alert's first, second and third button.
inline constexpr int kAlertFirstButtonReturn = 1000;
inline constexpr int kAlertSecondButtonReturn = 1001;
inline constexpr int kAlertThirdButtonReturn = 1002;

enum class UnsupportedVideoKind { supported, fileSize, codec };

class CameraExtensionTroubleshootingAlertFactoryProtocol {
public:
    virtual ~CameraExtensionTroubleshootingAlertFactoryProtocol() = default;
    virtual void restartRequiredAlert(std::function<void()> onRestart, std::function<void()> onCancel) = 0;
};

class VirtualCameraProtocolMismatchAlertFactoryProtocol {
public:
    virtual ~VirtualCameraProtocolMismatchAlertFactoryProtocol() = default;
    virtual void cameraInUseAlert(const QString& appName, std::function<void()> onOpenApp,
                                  std::function<void()> onInstall) = 0;
};

class AlertFactoryProtocol : public CameraExtensionTroubleshootingAlertFactoryProtocol,
                             public VirtualCameraProtocolMismatchAlertFactoryProtocol {
public:
    // The machine cannot run the engine; its only button ends the application.
    virtual void showMinimumRequirementsNotMetAlert() = 0;
    virtual void cannotOpenBundleAlert(std::function<void()> completion) = 0;
    virtual void unsupportedVideoAlert(UnsupportedVideoKind kind) = 0;
};

class AlertFactory : public AlertFactoryProtocol {
public:
    // The address of the page on system requirements.
    static QString systemRequirementsAddress();
    // The text of the minimum-requirements alert: the sentence around a link to the requirements
    // page, one space on each side of the link, all in the 13-point system font.
    static AttributedString minimumRequirementsNotMetAlert();

    void showMinimumRequirementsNotMetAlert() override;
    void cannotOpenBundleAlert(std::function<void()> completion) override;
    void restartRequiredAlert(std::function<void()> onRestart, std::function<void()> onCancel) override;
    void cameraInUseAlert(const QString& appName, std::function<void()> onOpenApp,
                          std::function<void()> onInstall) override;
    void unsupportedVideoAlert(UnsupportedVideoKind kind) override;

protected:
    // Ends the application (as soon as its event loop runs).
    virtual void terminateApplication();
};

}  // namespace lorimo::ui
