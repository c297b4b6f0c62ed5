#pragma once

// The application's string table: user-visible texts by dotted localisation key.

#include <QString>

namespace lorimo::ui {

// The text of a key; a key the table lacks gives the key itself, so a missing text shows up
// plainly instead of as an empty label.
QString localizedString(const QString& key);
bool hasLocalizedString(const QString& key);

}  // namespace lorimo::ui
