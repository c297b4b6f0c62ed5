#include "app/shell/ShellAlerts.h"

#include <QMessageBox>
#include <QPushButton>

#include "app/ui/Strings.h"

namespace lorimo::shell {

void ShellAlertPresenter::present(const ShellAlert& alert, QWidget* sheetWindow, std::function<void(int)> answer) {
    auto* box = new QMessageBox(sheetWindow);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setIcon(QMessageBox::Critical);
    box->setText(alert.title);
    box->setInformativeText(alert.informativeText);
    box->setWindowModality(sheetWindow ? Qt::WindowModal : Qt::ApplicationModal);
    QList<QAbstractButton*> buttons;
    for (qsizetype i = 0; i < alert.buttons.size(); ++i)
        buttons << box->addButton(alert.buttons[i], i == 0 ? QMessageBox::AcceptRole : QMessageBox::RejectRole);
    if (!buttons.isEmpty()) box->setDefaultButton(qobject_cast<QPushButton*>(buttons.first()));
    QObject::connect(box, &QMessageBox::finished, box, [box, buttons, answer = std::move(answer)](int) {
        const int index = int(buttons.indexOf(box->clickedButton()));
        if (answer) answer(index);
    });
    box->open();
}

namespace {

void showLoginAlert(ShellAlertPresenterProtocol& presenter, QWidget* window, const QString& stem,
                    const QString& firstButton, std::function<void()> onConfirm) {
    ShellAlert alert{ui::localizedString(stem + ".title"), ui::localizedString(stem + ".message"),
                     {ui::localizedString(stem + "." + firstButton + ".title"),
                      ui::localizedString(stem + ".dismissButton.title")}};
    presenter.present(alert, window, [onConfirm = std::move(onConfirm)](int index) {
        if (index == 0 && onConfirm) onConfirm();
    });
}

}  // namespace

void showNotLoggedInAlert(ShellAlertPresenterProtocol& presenter, QWidget* window, std::function<void()> onConfirm) {
    showLoginAlert(presenter, window, QStringLiteral("login.documentOpenNotLoggedInAlert"), QStringLiteral("logInButton"),
                   std::move(onConfirm));
}

void showAlreadyLoggedInAlert(ShellAlertPresenterProtocol& presenter, QWidget* window, std::function<void()> onConfirm) {
    showLoginAlert(presenter, window, QStringLiteral("login.ssoAlreadyLoggedInAlert"), QStringLiteral("logOutButton"),
                   std::move(onConfirm));
}

}  // namespace lorimo::shell
