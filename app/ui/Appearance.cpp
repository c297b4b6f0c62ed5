#include "app/ui/Appearance.h"

#include <QApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusReply>
#include <QDBusVariant>
#include <QVariant>
#include <QWidget>

namespace lorimo::ui {
namespace {

constexpr const char* kOwnAppearanceProperty = "lorimoAppearance";

Appearance gApplicationAppearance = Appearance::light;
Appearance gCurrentAppearance = Appearance::light;

// Sends the change event to the widget and all its descendants; each compares for itself.
void notifySubtree(QWidget* widget) {
    QEvent event(appearanceChangeEventType());
    QCoreApplication::sendEvent(widget, &event);
    const auto children = widget->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
    for (QWidget* child : children) notifySubtree(child);
}

}  // namespace

Appearance applicationAppearance() { return gApplicationAppearance; }

void setApplicationAppearance(Appearance appearance) {
    if (gApplicationAppearance == appearance) return;
    gApplicationAppearance = appearance;
    if (!qApp) return;
    const auto tops = QApplication::topLevelWidgets();
    for (QWidget* top : tops) notifySubtree(top);
}

std::optional<Appearance> desktopPreferredAppearance() {
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) return std::nullopt;
    QDBusMessage call = QDBusMessage::createMethodCall(
        "org.freedesktop.portal.Desktop", "/org/freedesktop/portal/desktop",
        "org.freedesktop.portal.Settings", "Read");
    call << QString("org.freedesktop.appearance") << QString("color-scheme");
    const QDBusMessage answer = bus.call(call, QDBus::Block, 500);
    if (answer.type() != QDBusMessage::ReplyMessage || answer.arguments().isEmpty()) return std::nullopt;
    // The value arrives wrapped in one or two variants depending on the portal's version.
    QVariant value = answer.arguments().first();
    while (value.canConvert<QDBusVariant>() && value.userType() == qMetaTypeId<QDBusVariant>())
        value = value.value<QDBusVariant>().variant();
    bool ok = false;
    const uint scheme = value.toUInt(&ok);
    if (!ok) return std::nullopt;
    if (scheme == 1) return Appearance::dark;
    if (scheme == 2) return Appearance::light;
    return std::nullopt;
}

Appearance appearanceForSetting(AppearanceSetting setting) {
    switch (setting) {
        case AppearanceSetting::light: return Appearance::light;
        case AppearanceSetting::dark: return Appearance::dark;
        case AppearanceSetting::system: break;
    }
    return desktopPreferredAppearance().value_or(Appearance::light);
}

void applyAppearanceSetting(AppearanceSetting setting) { setApplicationAppearance(appearanceForSetting(setting)); }

std::optional<Appearance> ownAppearance(const QWidget* widget) {
    const QVariant value = widget->property(kOwnAppearanceProperty);
    if (!value.isValid()) return std::nullopt;
    return value.toInt() == 1 ? Appearance::dark : Appearance::light;
}

void setOwnAppearance(QWidget* widget, std::optional<Appearance> appearance) {
    if (ownAppearance(widget) == appearance) return;
    widget->setProperty(kOwnAppearanceProperty,
                        appearance ? QVariant(*appearance == Appearance::dark ? 1 : 0) : QVariant());
    notifySubtree(widget);
}

Appearance effectiveAppearance(const QWidget* widget) {
    for (const QWidget* w = widget; w; w = w->parentWidget()) {
        if (auto own = ownAppearance(w)) return *own;
    }
    return gApplicationAppearance;
}

bool isDarkAppearance(const QWidget* widget) {
    return effectiveAppearance(widget) == Appearance::dark;
}

Appearance currentAppearance() { return gCurrentAppearance; }
void setCurrentAppearance(Appearance appearance) { gCurrentAppearance = appearance; }

AppearanceScope::AppearanceScope(const QWidget* widget) : previous_(gCurrentAppearance) {
    gCurrentAppearance = effectiveAppearance(widget);
}
AppearanceScope::AppearanceScope(Appearance appearance) : previous_(gCurrentAppearance) {
    gCurrentAppearance = appearance;
}
AppearanceScope::~AppearanceScope() { gCurrentAppearance = previous_; }

QEvent::Type appearanceChangeEventType() {
    static const auto type = static_cast<QEvent::Type>(QEvent::registerEventType());
    return type;
}

AppearanceTracker::AppearanceTracker(const QWidget* widget) : last_(effectiveAppearance(widget)) {}

bool AppearanceTracker::changed(QWidget* widget, const QEvent* event) {
    const bool reparented = event->type() == QEvent::ParentChange;
    if (event->type() != appearanceChangeEventType() && !reparented) return false;
    const Appearance now = effectiveAppearance(widget);
    if (now == last_) return false;
    last_ = now;
    if (reparented) {
        const auto children = widget->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
        for (QWidget* child : children) notifySubtree(child);
    }
    return true;
}

void notifyAppearanceChanged(QWidget* widget) { notifySubtree(widget); }

}  // namespace lorimo::ui
