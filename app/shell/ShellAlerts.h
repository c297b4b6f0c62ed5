#pragma once

// The alerts the main router asks with: critical-style, their texts already localised, answered
// later through a callback (a sheet on a window, or an application-modal alert without one), so the
// router never runs a nested event loop. The answer is the index of the chosen button, or -1 when
// the alert was closed without one.

#include <QString>
#include <QStringList>

#include <functional>

class QWidget;

namespace lorimo::shell {

struct ShellAlert {
    QString title;
    QString informativeText;
    QStringList buttons;
};

class ShellAlertPresenterProtocol {
public:
    virtual ~ShellAlertPresenterProtocol() = default;
    virtual void present(const ShellAlert& alert, QWidget* sheetWindow, std::function<void(int)> answer) = 0;
};

// Message boxes: window-modal on the given window, application-modal without one.
class ShellAlertPresenter final : public ShellAlertPresenterProtocol {
public:
    void present(const ShellAlert& alert, QWidget* sheetWindow, std::function<void(int)> answer) override;
};

// The login alerts: a document opened while nobody is signed in, and a web-login link while
// someone is. onConfirm runs when the first button is chosen.
void showNotLoggedInAlert(ShellAlertPresenterProtocol& presenter, QWidget* window, std::function<void()> onConfirm);
void showAlreadyLoggedInAlert(ShellAlertPresenterProtocol& presenter, QWidget* window, std::function<void()> onConfirm);

}  // namespace lorimo::shell
