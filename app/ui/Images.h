#pragma once

// The application's named images ("Notification/SuccessIcon", "ExportFlow/userOffline"), kept
// beside the colour catalogue and linked into the program, and its other bundle resources looked
// up by name and extension ("autolaunch@2x" "gif").

#include <QByteArray>
#include <QImage>
#include <QString>
#include <QStringList>

#include <optional>

namespace lorimo::ui {

// The image of a name in the catalogue; none for an unknown name.
std::optional<QImage> namedImage(const QString& name);
bool catalogHasImage(const QString& name);
QStringList catalogImageNames();

// The bytes of a bundle resource; none when the bundle has no such file.
std::optional<QByteArray> bundleResource(const QString& name, const QString& extension);

}  // namespace lorimo::ui
