#include "app/ui/Color.h"

#include <array>

namespace lorimo::ui {

std::optional<Color> Color::named(const QString& name) {
    if (!catalogHasColor(name)) return std::nullopt;
    Color color;
    color.name_ = name;
    return color;
}

Color Color::fromRGBA(std::uint32_t rgba) {
    QColor value;
    value.setRgbF(float((rgba >> 24) & 0xFF) / 255.0f, float((rgba >> 16) & 0xFF) / 255.0f,
                  float((rgba >> 8) & 0xFF) / 255.0f, float(rgba & 0xFF) / 255.0f);
    return Color(value);
}

Color Color::controlText() { return *named("System/controlText"); }

QColor Color::resolved(Appearance appearance) const {
    if (name_.isEmpty()) return value_;
    return catalogColor(name_, appearance).value_or(value_);
}

bool Color::operator==(const Color& other) const {
    if (name_ != other.name_) return false;
    return !name_.isEmpty() || value_ == other.value_;
}

namespace {
constexpr std::array<const char*, kPaletteColorCount> kPaletteNames = {
    "label",
    "labelInverted",
    "secondaryLabel",
    "secondaryLabelInverted",
    "tertiaryLabel",
    "quarternaryLabel",
    "labelColorInverted",
    "windowBackground",
    "contentBackground",
    "alternateContentBackground",
    "viewSeparator",
    "highlightColor",
    "thumbnailBackgroundColor",
    "controlColor",
    "controlBackgroundColor",
    "selectedContentBackground",
    "keyboardFocusIndicator",
    "recentFilesSelectedLabel",
};
}  // namespace

QString paletteColorName(PaletteColor color) {
    return QString::fromLatin1(kPaletteNames[static_cast<std::size_t>(color)]);
}

Color paletteColor(PaletteColor color) {
    return *Color::named(QStringLiteral("Colors/") + paletteColorName(color));
}

}  // namespace lorimo::ui
