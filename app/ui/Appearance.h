#pragma once

// Light and dark appearance of windows and views.
//
// Every widget has an effective appearance: its own when one was set on it, else the nearest
// ancestor's, else the application's. Colours and images that depend on the appearance are resolved
// against the "current" appearance, which code sets to a widget's effective appearance for the
// duration of one update (AppearanceScope). When an effective appearance changes, the affected
// widgets receive an appearance-change event (see AppearanceTracker).

#include <QEvent>
#include <optional>

class QWidget;

namespace lorimo::ui {

enum class Appearance { light, dark };

// The application's appearance, which every widget without an own appearance inherits.
Appearance applicationAppearance();
// Sets the application's appearance and tells every widget whose effective appearance changes.
void setApplicationAppearance(Appearance appearance);

// The user's choice: follow the desktop, or always light or dark.
enum class AppearanceSetting { system, light, dark };
// The appearance a setting gives: for system, the desktop's preference, light when it states none.
Appearance appearanceForSetting(AppearanceSetting setting);
// Makes the setting's appearance the application's.
void applyAppearanceSetting(AppearanceSetting setting);

// The appearance the desktop asks for through the settings portal ("org.freedesktop.appearance",
// "color-scheme"), or none when no portal answers or it states no preference.
std::optional<Appearance> desktopPreferredAppearance();

// A widget's own appearance (none: inherit from the parent).
std::optional<Appearance> ownAppearance(const QWidget* widget);
void setOwnAppearance(QWidget* widget, std::optional<Appearance> appearance);
Appearance effectiveAppearance(const QWidget* widget);

// The widget's own appearance, or its effective one when it has none of its own, is dark.
bool isDarkAppearance(const QWidget* widget);

// The appearance colours and images are resolved against at this moment.
Appearance currentAppearance();
void setCurrentAppearance(Appearance appearance);

// Makes a widget's effective appearance current and restores the previous one when it ends.
class AppearanceScope {
public:
    explicit AppearanceScope(const QWidget* widget);
    explicit AppearanceScope(Appearance appearance);
    ~AppearanceScope();
    AppearanceScope(const AppearanceScope&) = delete;
    AppearanceScope& operator=(const AppearanceScope&) = delete;

private:
    Appearance previous_;
};

// Sends the appearance-change event to a widget and all its descendants.
void notifyAppearanceChanged(QWidget* widget);

// The event type sent to widgets whose effective appearance may have changed.
QEvent::Type appearanceChangeEventType();

// Remembers the effective appearance a widget last applied, and tells from an event whether it has
// changed since: on an appearance-change event and when the widget moves to another parent.
class AppearanceTracker {
public:
    explicit AppearanceTracker(const QWidget* widget);
    // A change found on a parent change is passed on to the widget's descendants.
    bool changed(QWidget* widget, const QEvent* event);

private:
    Appearance last_;
};

}  // namespace lorimo::ui
