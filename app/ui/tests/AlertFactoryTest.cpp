#include <gtest/gtest.h>

#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include "app/ui/AlertFactory.h"
#include "app/ui/Color.h"
#include "app/ui/Fonts.h"
#include "app/ui/Strings.h"
#include "app/ui/tests/UiTestSupport.h"

namespace lorimo::ui {
namespace {

using namespace lorimo::ui::testing;

// Once the modal box is up, inspects it and clicks the button with the given text (or, with an empty
// text, closes it without any button).
struct Answer {
    explicit Answer(QString b) : button(std::move(b)) {}
    QString button;
    QString seenText, seenInformative;
    QMessageBox::Icon seenIcon = QMessageBox::NoIcon;
    QStringList seenButtons;
    QString accessoryHtml;

    void arm() {
        auto* timer = new QTimer;
        timer->setInterval(10);
        QObject::connect(timer, &QTimer::timeout, timer, [this, timer] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box || !box->isVisible()) return;
            timer->stop();
            timer->deleteLater();
            seenText = box->text();
            seenInformative = box->informativeText();
            seenIcon = box->icon();
            for (QAbstractButton* b : box->findChildren<QPushButton*>()) seenButtons << b->text();
            if (auto* label = box->findChild<QLabel*>("alertFactory.accessory")) accessoryHtml = label->text();
            if (button.isEmpty()) {
                box->reject();
                return;
            }
            for (QAbstractButton* b : box->findChildren<QPushButton*>())
                if (b->text() == button) b->click();
        });
        timer->start();
    }
};

struct Calls {
    int a = 0, b = 0;
    std::function<void()> first() { return [this] { ++a; }; }
    std::function<void()> second() { return [this] { ++b; }; }
};

TEST(AlertFactory, CameraInUseButtonsRunExactlyTheirCallbacks) {
    app();
    AlertFactory factory;
    const QString openApp = localizedString("LorimoCameraSetup.cameraInUseAlert.openAppButton.title(APP_NAME:@)").arg("Meet");
    const QString install = localizedString("LorimoCameraSetup.cameraInUseAlert.installButton.title");
    const QString cancel = localizedString("LorimoCameraSetup.cameraInUseAlert.cancelButton.title");
    struct Case {
        QString button;
        int a, b;
    };
    for (const Case& c : {Case{openApp, 1, 0}, Case{install, 0, 1}, Case{cancel, 0, 0}, Case{"", 0, 0}}) {
        Calls calls;
        Answer answer(c.button);
        answer.arm();
        factory.cameraInUseAlert("Meet", calls.first(), calls.second());
        EXPECT_EQ(calls.a, c.a) << c.button.toStdString();
        EXPECT_EQ(calls.b, c.b) << c.button.toStdString();
        EXPECT_EQ(answer.seenIcon, QMessageBox::Critical);
        EXPECT_TRUE(answer.seenInformative.contains("Meet"));
        EXPECT_TRUE(answer.seenButtons.contains(openApp));
    }
}

TEST(AlertFactory, RestartRequiredAndCannotOpenBundle) {
    app();
    AlertFactory factory;
    const QString restart = localizedString("LorimoCameraSetup.restartRequiredAlert.restartButton.title");
    const QString later = localizedString("LorimoCameraSetup.restartRequiredAlert.quitButton.title");
    for (auto [button, a, b] : {std::tuple{restart, 1, 0}, std::tuple{later, 0, 1}}) {
        Calls calls;
        Answer answer(button);
        answer.arm();
        factory.restartRequiredAlert(calls.first(), calls.second());
        EXPECT_EQ(calls.a, a);
        EXPECT_EQ(calls.b, b);
        EXPECT_EQ(answer.seenText, localizedString("LorimoCameraSetup.restartRequiredAlert.title"));
    }

    const QString ok = localizedString("alertFactory.button[ok].title");
    for (auto [button, runs] : {std::pair{ok, 1}, std::pair{QString(), 0}}) {
        Calls calls;
        Answer answer(button);
        answer.arm();
        factory.cannotOpenBundleAlert(calls.first());
        EXPECT_EQ(calls.a, runs);
        EXPECT_EQ(answer.seenInformative, localizedString("alertFactory.cannotOpenBundle.message"));
    }
}

TEST(AlertFactory, UnsupportedVideoWarnsAndSupportedShowsNothing) {
    app();
    AlertFactory factory;
    Answer answer(localizedString("alertFactory.button[ok].title"));
    answer.arm();
    factory.unsupportedVideoAlert(UnsupportedVideoKind::codec);
    EXPECT_EQ(answer.seenIcon, QMessageBox::Warning);
    EXPECT_EQ(answer.seenText, localizedString("alertFactory.unsupportedVideoCodec.title"));

    factory.unsupportedVideoAlert(UnsupportedVideoKind::supported);  // returns at once, no box
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

TEST(AlertFactory, MinimumRequirementsTextAndQuit) {
    app();
    const AttributedString text = AlertFactory::minimumRequirementsNotMetAlert();
    const QString before = localizedString("alertFactory.minimumRequirementsNotMet.text[beforeHyperlink]");
    const QString link = localizedString("alertFactory.minimumRequirementsNotMet.text[hyperlink]");
    const QString after = localizedString("alertFactory.minimumRequirementsNotMet.text[afterHyperlink]");
    EXPECT_EQ(text.string, before + " " + link + " " + after);
    for (qsizetype i = 0; i < text.string.size(); ++i) {
        const QTextCharFormat format = text.formatAt(i);
        const bool inLink = i >= before.size() + 1 && i < before.size() + 1 + link.size();
        EXPECT_EQ(format.anchorHref(), inLink ? AlertFactory::systemRequirementsAddress() : QString()) << i;
        EXPECT_EQ(fontSize(format.font()), 13) << i;
        if (!inLink) {
            EXPECT_EQ(format.foreground().color(), paletteColor(PaletteColor::label).resolved());
        }
    }

    struct Quitting : AlertFactory {
        int quits = 0;
        void terminateApplication() override { ++quits; }
    } factory;
    Answer answer(localizedString("alertFactory.button[quit].title"));
    answer.arm();
    factory.showMinimumRequirementsNotMetAlert();
    EXPECT_EQ(factory.quits, 1);
    EXPECT_TRUE(answer.accessoryHtml.contains(AlertFactory::systemRequirementsAddress()));
    EXPECT_EQ(answer.seenText, localizedString("alertFactory.minimumRequirementsNotMet.title"));
}

}  // namespace
}  // namespace lorimo::ui
