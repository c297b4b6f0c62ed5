// The desktop's appearance preference read from the settings portal, over a private session bus
// that the test starts, with a stand-in portal object answering on it. A program of its own, so
// the bus address is in place before anything in the process opens the session bus.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QDBusVirtualObject>
#include <QProcess>
#include <QStandardPaths>
#include <QThread>

#include "app/ui/Appearance.h"

namespace lorimo::ui {
namespace {

class FakeSettingsPortal final : public QDBusVirtualObject {
public:
    uint scheme = 0;
    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override {
        if (message.interface() != "org.freedesktop.portal.Settings" || message.member() != "Read") return false;
        const QStringList args = {message.arguments().value(0).toString(), message.arguments().value(1).toString()};
        if (args != QStringList{"org.freedesktop.appearance", "color-scheme"}) {
            connection.send(message.createErrorReply("org.freedesktop.portal.Error.NotFound", "no such setting"));
            return true;
        }
        // The portal's answer is a variant holding a variant holding the value.
        const QVariant inner = QVariant::fromValue(QDBusVariant(QVariant::fromValue(scheme)));
        connection.send(message.createReply(QVariant::fromValue(QDBusVariant(inner))));
        return true;
    }
    QString introspect(const QString&) const override { return {}; }
};

TEST(DesktopAppearance, SettingsPortalColourSchemeDecidesTheSystemSetting) {
    int argc = 1;
    char name[] = "ui_portal_tests";
    char* argv[] = {name, nullptr};
    QCoreApplication app(argc, argv);
    const QString daemon = QStandardPaths::findExecutable("dbus-daemon");
    if (daemon.isEmpty()) GTEST_SKIP() << "dbus-daemon is not installed";
    QProcess bus;
    bus.start(daemon, {"--session", "--nofork", "--print-address=1"});
    ASSERT_TRUE(bus.waitForReadyRead(5000));
    const QByteArray address = bus.readLine().trimmed();
    ASSERT_FALSE(address.isEmpty());
    qputenv("DBUS_SESSION_BUS_ADDRESS", address);

    // No portal on the bus: no preference, and the system setting gives light.
    EXPECT_EQ(desktopPreferredAppearance(), std::nullopt);
    EXPECT_EQ(appearanceForSetting(AppearanceSetting::system), Appearance::light);

    QDBusConnection portalSide = QDBusConnection::connectToBus(QString::fromUtf8(address), "portal");
    ASSERT_TRUE(portalSide.isConnected());
    // The portal answers from a thread of its own while the caller waits for the answer.
    QThread portalThread;
    FakeSettingsPortal portal;
    portal.moveToThread(&portalThread);
    portalThread.start();
    ASSERT_TRUE(portalSide.registerVirtualObject("/org/freedesktop/portal/desktop", &portal));
    ASSERT_TRUE(portalSide.registerService("org.freedesktop.portal.Desktop"));

    struct Case {
        uint scheme;
        std::optional<Appearance> preferred;
        Appearance system;
    };
    const Case cases[] = {{1, Appearance::dark, Appearance::dark},
                          {2, Appearance::light, Appearance::light},
                          {0, std::nullopt, Appearance::light}};
    for (const Case& c : cases) {
        portal.scheme = c.scheme;
        EXPECT_EQ(desktopPreferredAppearance(), c.preferred) << c.scheme;
        EXPECT_EQ(appearanceForSetting(AppearanceSetting::system), c.system) << c.scheme;
    }
    // Explicit settings ignore the desktop.
    portal.scheme = 1;
    EXPECT_EQ(appearanceForSetting(AppearanceSetting::light), Appearance::light);
    EXPECT_EQ(appearanceForSetting(AppearanceSetting::dark), Appearance::dark);

    portalSide.unregisterObject("/org/freedesktop/portal/desktop");
    portalThread.quit();
    portalThread.wait();
    QDBusConnection::disconnectFromBus("portal");
    bus.terminate();
    bus.waitForFinished(5000);
}

}  // namespace
}  // namespace lorimo::ui
