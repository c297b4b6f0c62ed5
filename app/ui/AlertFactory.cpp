#include "app/ui/AlertFactory.h"

#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>

#include "app/ui/Color.h"
#include "app/ui/Fonts.h"
#include "app/ui/Strings.h"

namespace lorimo::ui {
namespace {

struct AlertSpec {
    QMessageBox::Icon style = QMessageBox::Critical;
    QString messageKey;
    QString informativeText;
    QStringList buttons;  // texts, in order
    QWidget* accessory = nullptr;
};

// Puts a view between the texts and the buttons of a message box.
void addAccessory(QMessageBox& box, QWidget* accessory) {
    auto* grid = qobject_cast<QGridLayout*>(box.layout());
    if (!grid) {
        accessory->setParent(&box);
        return;
    }
    for (int i = 0; i < grid->count(); ++i) {
        if (!qobject_cast<QDialogButtonBox*>(grid->itemAt(i)->widget())) continue;
        int row = 0, column = 0, rows = 0, columns = 0;
        grid->getItemPosition(i, &row, &column, &rows, &columns);
        QLayoutItem* buttons = grid->takeAt(i);
        grid->addWidget(accessory, row, 1, 1, std::max(1, grid->columnCount() - 1));
        grid->addItem(buttons, row + 1, column, rows, columns);
        return;
    }
    grid->addWidget(accessory, grid->rowCount(), 0, 1, grid->columnCount());
}

// Runs the alert modally and answers 1000 + the index of the button that ended it (or 0 when it was
// closed otherwise).
int runModal(const AlertSpec& spec) {
    QMessageBox box;
    box.setIcon(spec.style);
    box.setText(localizedString(spec.messageKey));
    if (!spec.informativeText.isEmpty()) box.setInformativeText(spec.informativeText);
    QList<QAbstractButton*> buttons;
    for (qsizetype i = 0; i < spec.buttons.size(); ++i) {
        // The first button is the default; the others act without closing as "accept".
        buttons << box.addButton(spec.buttons[i], i == 0 ? QMessageBox::AcceptRole : QMessageBox::RejectRole);
    }
    if (!buttons.isEmpty()) box.setDefaultButton(qobject_cast<QPushButton*>(buttons.first()));
    if (spec.accessory) addAccessory(box, spec.accessory);
    box.exec();
    const qsizetype index = buttons.indexOf(box.clickedButton());
    return index < 0 ? 0 : kAlertFirstButtonReturn + int(index);
}

QString formattedWithAppName(const QString& key, const QString& appName) {
    return localizedString(key).arg(appName);
}

}  // namespace

QString AlertFactory::systemRequirementsAddress() { return QStringLiteral("https://lorimo.video/requirements"); }

AttributedString AlertFactory::minimumRequirementsNotMetAlert() {
    const QColor label = paletteColor(PaletteColor::label).resolved();
    QTextCharFormat plain;
    plain.setForeground(label);
    QTextCharFormat link;
    link.setAnchor(true);
    link.setAnchorHref(systemRequirementsAddress());
    AttributedString text(localizedString("alertFactory.minimumRequirementsNotMet.text[beforeHyperlink]") + " ", plain);
    text.append(AttributedString(localizedString("alertFactory.minimumRequirementsNotMet.text[hyperlink]"), link));
    text.append(AttributedString(" " + localizedString("alertFactory.minimumRequirementsNotMet.text[afterHyperlink]"), plain));
    QTextCharFormat font;
    font.setFont(systemFont(13), QTextCharFormat::FontPropertiesAll);
    text.apply(font);
    return text;
}

void AlertFactory::showMinimumRequirementsNotMetAlert() {
    auto* label = new QLabel;
    label->setTextFormat(Qt::RichText);
    label->setText(minimumRequirementsNotMetAlert().toHtml());
    label->setTextInteractionFlags(Qt::TextBrowserInteraction);  // the link can be clicked
    label->setOpenExternalLinks(true);
    label->setWordWrap(true);
    label->setObjectName(QStringLiteral("alertFactory.accessory"));
    AlertSpec spec;
    spec.messageKey = QStringLiteral("alertFactory.minimumRequirementsNotMet.title");
    spec.buttons = {localizedString("alertFactory.button[quit].title")};
    spec.accessory = label;
    if (runModal(spec) == kAlertFirstButtonReturn) terminateApplication();
}

void AlertFactory::cannotOpenBundleAlert(std::function<void()> completion) {
    AlertSpec spec;
    spec.messageKey = QStringLiteral("alertFactory.cannotOpenBundle.title");
    spec.informativeText = localizedString("alertFactory.cannotOpenBundle.message");
    spec.buttons = {localizedString("alertFactory.button[ok].title")};
    if (runModal(spec) == kAlertFirstButtonReturn && completion) completion();
}

void AlertFactory::restartRequiredAlert(std::function<void()> onRestart, std::function<void()> onCancel) {
    AlertSpec spec;
    spec.messageKey = QStringLiteral("LorimoCameraSetup.restartRequiredAlert.title");
    spec.informativeText = localizedString("LorimoCameraSetup.restartRequiredAlert.message");
    spec.buttons = {localizedString("LorimoCameraSetup.restartRequiredAlert.restartButton.title"),
                    localizedString("LorimoCameraSetup.restartRequiredAlert.quitButton.title")};
    const int response = runModal(spec);
    if (response == kAlertFirstButtonReturn && onRestart) onRestart();
    if (response == kAlertSecondButtonReturn && onCancel) onCancel();
}

void AlertFactory::cameraInUseAlert(const QString& appName, std::function<void()> onOpenApp,
                                    std::function<void()> onInstall) {
    AlertSpec spec;
    spec.messageKey = QStringLiteral("LorimoCameraSetup.cameraInUseAlert.title");
    spec.informativeText = formattedWithAppName("LorimoCameraSetup.cameraInUseAlert.message(APP_NAME:@)", appName);
    spec.buttons = {formattedWithAppName("LorimoCameraSetup.cameraInUseAlert.openAppButton.title(APP_NAME:@)", appName),
                    localizedString("LorimoCameraSetup.cameraInUseAlert.installButton.title"),
                    localizedString("LorimoCameraSetup.cameraInUseAlert.cancelButton.title")};
    const int response = runModal(spec);
    if (response == kAlertFirstButtonReturn && onOpenApp) onOpenApp();
    if (response == kAlertSecondButtonReturn && onInstall) onInstall();
}

void AlertFactory::unsupportedVideoAlert(UnsupportedVideoKind kind) {
    if (kind == UnsupportedVideoKind::supported) return;
    const bool size = kind == UnsupportedVideoKind::fileSize;
    AlertSpec spec;
    spec.style = QMessageBox::Warning;
    spec.messageKey = size ? QStringLiteral("alertFactory.unsupportedVideoFileSize.title")
                           : QStringLiteral("alertFactory.unsupportedVideoCodec.title");
    spec.informativeText = localizedString(size ? "alertFactory.unsupportedVideoFileSize.message"
                                                : "alertFactory.unsupportedVideoCodec.message");
    spec.buttons = {localizedString("alertFactory.button[ok].title")};
    runModal(spec);
}

void AlertFactory::terminateApplication() {
    QMetaObject::invokeMethod(QCoreApplication::instance(), &QCoreApplication::quit, Qt::QueuedConnection);
}

}  // namespace lorimo::ui
