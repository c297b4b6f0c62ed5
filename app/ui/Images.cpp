#include "app/ui/Images.h"

#include <string>

#include "app/ui/UiResources.h"

namespace lorimo::ui {
namespace {

constexpr const char* kImageNames[] = {
    "Notification/SuccessIcon",
    "Notification/WarningIcon",
    "Notification/ErrorIcon",
    "ExportFlow/userOffline",
};

}  // namespace

QStringList catalogImageNames() {
    QStringList names;
    for (const char* name : kImageNames) names << QString::fromUtf8(name);
    return names;
}

bool catalogHasImage(const QString& name) { return catalogImageNames().contains(name); }

std::optional<QImage> namedImage(const QString& name) {
    if (!catalogHasImage(name)) return std::nullopt;
    const std::string key = "images/" + name.toStdString() + ".png";
    const EmbeddedResource* resource = FindUiResource(key);
    if (!resource) return std::nullopt;
    QImage image;
    if (!image.loadFromData(resource->data, int(resource->size), "PNG")) return std::nullopt;
    return image;
}

std::optional<QByteArray> bundleResource(const QString& name, const QString& extension) {
    const std::string key = (name + "." + extension).toStdString();
    // Only the bundle's own top-level files: names never reach into the image folder or elsewhere.
    if (key.find('/') != std::string::npos) return std::nullopt;
    const EmbeddedResource* resource = FindUiResource(key);
    if (!resource) return std::nullopt;
    return QByteArray(reinterpret_cast<const char*>(resource->data), qsizetype(resource->size));
}

}  // namespace lorimo::ui
