#include "app/ui/StyleKeys.h"

#include <QAbstractButton>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>

#include <array>
#include <type_traits>

#include "app/ui/Appearance.h"
#include "app/ui/Color.h"
#include "app/ui/Fonts.h"
#include "app/ui/Strings.h"

namespace lorimo::ui {
namespace {

constexpr const char* kColorNameProperty = "lorimoColorName";

constexpr std::array<const char*, 5> kKeyNames = {
    "lorimoColor", "lorimoFont", "lorimoText", "lorimoToolTip", "lorimoPlaceholderText"};

// Looks a remembered text colour up again when the field's effective appearance changes.
class TextColorRefresher final : public QObject {
public:
    explicit TextColorRefresher(QWidget* field) : QObject(field), tracker_(field) {
        field->installEventFilter(this);
    }
    bool eventFilter(QObject* watched, QEvent* event) override {
        auto* field = static_cast<QWidget*>(watched);
        if (tracker_.changed(field, event)) {
            const QString name = rememberedColorName(field);
            if (!name.isEmpty()) apply(field, name);
        }
        return false;
    }
    static void apply(QWidget* field, const QString& name) {
        const Color color = Color::named("Colors/" + name)
                                .value_or(*Color::named(QStringLiteral("Colors/label")));
        AppearanceScope scope(field);
        QPalette palette = field->palette();
        const QColor value = color.resolved();
        palette.setColor(QPalette::Text, value);
        palette.setColor(QPalette::WindowText, value);
        field->setPalette(palette);
    }

private:
    AppearanceTracker tracker_;
};

void rememberColor(QWidget* field, const QString& name) {
    field->setProperty(kColorNameProperty, name);
    if (!field->property("lorimoColorRefresher").toBool()) {
        field->setProperty("lorimoColorRefresher", true);
        new TextColorRefresher(field);
    }
    TextColorRefresher::apply(field, name);
}

template <class Field>
void setTextFieldValue(Field* field, const QString& key, const QVariant& value) {
    const auto styleKey = styleKeyFromName(key);
    if (!styleKey || value.userType() != QMetaType::QString) {
        field->setProperty(key.toUtf8().constData(), value);
        return;
    }
    const QString text = value.toString();
    switch (*styleKey) {
        case StyleKey::color: rememberColor(field, text); break;
        case StyleKey::font: field->setFont(typeScaleFont(text).value_or(QFont())); break;
        case StyleKey::text: field->setText(localizedString(text)); break;
        case StyleKey::toolTip: field->setToolTip(localizedString(text)); break;
        case StyleKey::placeholderText:
            if constexpr (std::is_same_v<Field, QLineEdit>) {
                field->setPlaceholderText(localizedString(text));
            } else {
                // A label has no placeholder; keep the text where a later owner can find it.
                field->setProperty("placeholderString", localizedString(text));
            }
            break;
    }
}

}  // namespace

QString styleKeyName(StyleKey key) { return QString::fromLatin1(kKeyNames[std::size_t(key)]); }

std::optional<StyleKey> styleKeyFromName(const QString& name) {
    for (std::size_t i = 0; i < kKeyNames.size(); ++i)
        if (name == QLatin1String(kKeyNames[i])) return static_cast<StyleKey>(i);
    return std::nullopt;
}

void setStyleValue(QLineEdit* field, const QString& key, const QVariant& value) {
    setTextFieldValue(field, key, value);
}

void setStyleValue(QLabel* label, const QString& key, const QVariant& value) {
    setTextFieldValue(label, key, value);
}

QString rememberedColorName(const QObject* field) {
    return field->property(kColorNameProperty).toString();
}

void setStyleValue(QAbstractButton* button, const QString& key, const QVariant& value) {
    const auto styleKey = styleKeyFromName(key);
    if (!styleKey || value.userType() != QMetaType::QString || *styleKey == StyleKey::color ||
        *styleKey == StyleKey::placeholderText) {
        button->setProperty(key.toUtf8().constData(), value);
        return;
    }
    const QString text = value.toString();
    switch (*styleKey) {
        case StyleKey::text: button->setText(localizedString(text)); break;
        case StyleKey::toolTip: button->setToolTip(localizedString(text)); break;
        case StyleKey::font: button->setFont(typeScaleFont(text).value_or(QFont())); break;
        default: break;
    }
}

}  // namespace lorimo::ui
