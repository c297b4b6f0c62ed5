#pragma once

// Colours that may depend on the appearance, the application's colour catalogue and its palette.
//
// A Color is either a fixed value or a name in the colour catalogue; a named colour has a light and
// a dark value and is resolved against the current appearance (see Appearance.h), so views resolve
// it inside an AppearanceScope of themselves and again when their appearance changes.

#include <QColor>
#include <QString>

#include <cstdint>
#include <optional>
#include <string_view>

#include "app/ui/Appearance.h"

namespace lorimo::ui {

class Color {
public:
    // A fixed colour, the same in every appearance.
    Color(QColor value = QColor(Qt::white)) : value_(value) {}  // NOLINT: implicit on purpose

    // A catalogue colour ("Colors/label"); none when the catalogue has no colour of that name.
    static std::optional<Color> named(const QString& name);
    // A packed 0xRRGGBBAA value, each channel byte divided by 255.
    static Color fromRGBA(std::uint32_t rgba);
    static Color clear() { return Color(QColor(0, 0, 0, 0)); }
    static Color white() { return Color(QColor(255, 255, 255)); }
    static Color black() { return Color(QColor(0, 0, 0)); }
    // The system's colour for the text of controls.
    static Color controlText();

    // The value in the current appearance, or in the given one.
    QColor resolved() const { return resolved(currentAppearance()); }
    QColor resolved(Appearance appearance) const;

    // The catalogue name of a named colour, empty for a fixed one.
    const QString& name() const { return name_; }

    // Named colours are equal when their names are; fixed ones when their values are.
    bool operator==(const Color& other) const;
    bool operator!=(const Color& other) const { return !(*this == other); }

private:
    QString name_;
    QColor value_;
};

// The catalogue: every colour name with its light and dark value.
struct CatalogColor {
    std::string_view name;
    std::uint32_t light;  // 0xRRGGBBAA
    std::uint32_t dark;   // 0xRRGGBBAA
};
bool catalogHasColor(const QString& name);
// The catalogue value of a name in an appearance, none for an unknown name.
std::optional<QColor> catalogColor(const QString& name, Appearance appearance);

// The palette's colour names; each is the catalogue colour "Colors/" followed by the name.
enum class PaletteColor {
    label,
    labelInverted,
    secondaryLabel,
    secondaryLabelInverted,
    tertiaryLabel,
    quarternaryLabel,
    labelColorInverted,
    windowBackground,
    contentBackground,
    alternateContentBackground,
    viewSeparator,
    highlightColor,
    thumbnailBackgroundColor,
    controlColor,
    controlBackgroundColor,
    selectedContentBackground,
    keyboardFocusIndicator,
    recentFilesSelectedLabel,
};
inline constexpr int kPaletteColorCount = 18;
// The raw value: the palette name ("label", "quarternaryLabel" ...).
QString paletteColorName(PaletteColor color);
Color paletteColor(PaletteColor color);

}  // namespace lorimo::ui
