#pragma once

// Style attributes that interface descriptions set by key on text fields and buttons: a colour
// name, a type-scale style, and localisation keys of the text, the tool tip and the placeholder.
//
// Each setter answers the five keys when the value is text; anything else goes to the object's
// ordinary property handling (QObject::setProperty), unchanged.

#include <QString>
#include <QVariant>

#include <optional>

class QAbstractButton;
class QLabel;
class QLineEdit;
class QObject;

namespace lorimo::ui {

enum class StyleKey { color, font, text, toolTip, placeholderText };

QString styleKeyName(StyleKey key);  // "lorimoColor", "lorimoFont", ...
std::optional<StyleKey> styleKeyFromName(const QString& name);

// Text fields (editable fields and labels). A colour name is remembered on the field and looked up
// again whenever the field's appearance changes; a name the catalogue lacks gives "Colors/label".
void setStyleValue(QLineEdit* field, const QString& key, const QVariant& value);
void setStyleValue(QLabel* label, const QString& key, const QVariant& value);
// The colour name a text field remembers, empty when none was set.
QString rememberedColorName(const QObject* field);

// Buttons other than CustomButton: text, tool tip and font; colour and placeholder are not theirs.
void setStyleValue(QAbstractButton* button, const QString& key, const QVariant& value);

}  // namespace lorimo::ui
