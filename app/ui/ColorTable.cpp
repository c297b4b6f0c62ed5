// The application's colour catalogue: one light and one dark value per name (0xRRGGBBAA).
// Names are what views and interface files ask for; the values are the design system's.

#include <QHash>

#include <array>

#include "app/ui/Color.h"

namespace lorimo::ui {
namespace {

constexpr std::array kCatalog = {
    // Palette
    CatalogColor{"Colors/label", 0x000000D8, 0xFFFFFFD8},
    CatalogColor{"Colors/labelInverted", 0xFFFFFFD8, 0x000000D8},
    CatalogColor{"Colors/secondaryLabel", 0x00000080, 0xFFFFFF8C},
    CatalogColor{"Colors/secondaryLabelInverted", 0xFFFFFF8C, 0x00000080},
    CatalogColor{"Colors/tertiaryLabel", 0x00000042, 0xFFFFFF40},
    CatalogColor{"Colors/quarternaryLabel", 0x00000019, 0xFFFFFF19},
    CatalogColor{"Colors/quarternaryLabelInverted", 0xFFFFFF19, 0x00000019},
    CatalogColor{"Colors/labelColorInverted", 0xFFFFFFFF, 0x1E1E1EFF},
    CatalogColor{"Colors/windowBackground", 0xECECECFF, 0x323232FF},
    CatalogColor{"Colors/contentBackground", 0xFFFFFFFF, 0x1E1E1EFF},
    CatalogColor{"Colors/alternateContentBackground", 0xF4F5F5FF, 0x2A2A2AFF},
    CatalogColor{"Colors/viewSeparator", 0x0000001A, 0xFFFFFF1A},
    CatalogColor{"Colors/highlightColor", 0x2896F5FF, 0x3AA1F7FF},
    CatalogColor{"Colors/thumbnailBackgroundColor", 0xE3E3E3FF, 0x3A3A3AFF},
    CatalogColor{"Colors/controlColor", 0xFFFFFFFF, 0x4A4A4AFF},
    CatalogColor{"Colors/controlColorInverted", 0x4A4A4AFF, 0xFFFFFFFF},
    CatalogColor{"Colors/controlClickedColor", 0xD6D6D6FF, 0x5C5C5CFF},
    CatalogColor{"Colors/controlBackgroundColor", 0xFFFFFFFF, 0x1E1E1EFF},
    CatalogColor{"Colors/selectedContentBackground", 0x0063E1FF, 0x0058D0FF},
    CatalogColor{"Colors/keyboardFocusIndicator", 0x0067F440, 0x1AA9FF4C},
    CatalogColor{"Colors/recentFilesSelectedLabel", 0xFFFFFFFF, 0xFFFFFFFF},
    CatalogColor{"Colors/titleLabel", 0x1C1C1EFF, 0xF2F2F7FF},
    CatalogColor{"Colors/placeholder", 0x0000003F, 0xFFFFFF3F},
    CatalogColor{"Colors/Avatar/default", 0x8E8E93FF, 0x636366FF},
    CatalogColor{"Colors/ExportDetails/tagBackground", 0xE5E5EAFF, 0x3A3A3CFF},
    CatalogColor{"Colors/LabelsNoAppearance/secondaryLabelLight", 0x00000080, 0x00000080},
    CatalogColor{"Colors/LiteEditing/buttonTint", 0x3C3C43FF, 0xEBEBF5FF},
    CatalogColor{"Colors/LorimoCameraSetup/borderColor", 0xD1D1D6FF, 0x48484AFF},
    CatalogColor{"Colors/PresenterNotes/textBackgroundColor", 0xFFFFFFFF, 0x262626FF},
    // Design system: core
    CatalogColor{"Colors/Kasto/Core/backgroundMain", 0xFFFFFFFF, 0x1C1C1EFF},
    CatalogColor{"Colors/Kasto/Core/backgroundMedium", 0xF2F2F5FF, 0x2C2C2EFF},
    CatalogColor{"Colors/Kasto/Core/backgroundStrong", 0xE1E1E6FF, 0x48484AFF},
    CatalogColor{"Colors/Kasto/Core/backgroundWeak", 0xF7F7FAFF, 0x242426FF},
    CatalogColor{"Colors/Kasto/Core/borderWeak", 0xE1E1E6FF, 0x3A3A3CFF},
    CatalogColor{"Colors/Kasto/Core/iconMain", 0x1C1C1EFF, 0xF2F2F7FF},
    CatalogColor{"Colors/Kasto/Core/iconMedium", 0x8E8E93FF, 0x8E8E93FF},
    CatalogColor{"Colors/Kasto/Core/textMain", 0x1C1C1EFF, 0xF2F2F7FF},
    CatalogColor{"Colors/Kasto/Core/textMedium", 0x48484AFF, 0xC7C7CCFF},
    CatalogColor{"Colors/Kasto/Core/textWeak", 0x8E8E93FF, 0x8E8E93FF},
    CatalogColor{"Colors/Kasto/Border/borderList", 0xE5E5EAFF, 0x3A3A3CFF},
    CatalogColor{"Colors/Kasto/Border/borderSecondaryFocus", 0x7A5AF8FF, 0x9B82FAFF},
    CatalogColor{"Colors/Kasto/Shadow/shadowModal", 0x00000033, 0x00000080},
    // Design system: extensions
    CatalogColor{"Colors/Kasto/CoreExtensions/backgroundGhostButtonHover", 0x0000000F, 0xFFFFFF14},
    CatalogColor{"Colors/Kasto/CoreExtensions/backgroundGhostButtonPressed", 0x0000001F, 0xFFFFFF29},
    CatalogColor{"Colors/Kasto/CoreExtensions/backgroundHighlight", 0x6E3CF5FF, 0x8259F7FF},
    CatalogColor{"Colors/Kasto/CoreExtensions/backgroundMediumAlpha", 0xF2F2F5CC, 0x2C2C2ECC},
    CatalogColor{"Colors/Kasto/CoreExtensions/backgroundNeutralButton", 0xE9E9EEFF, 0x3A3A3CFF},
    CatalogColor{"Colors/Kasto/CoreExtensions/backgroundNeutralButtonDisabled", 0xF2F2F5FF, 0x2C2C2EFF},
    CatalogColor{"Colors/Kasto/CoreExtensions/backgroundNeutralButtonPressed", 0xD8D8DEFF, 0x4A4A4DFF},
    CatalogColor{"Colors/Kasto/CoreExtensions/backgroundVeryDestructive", 0xE5383BFF, 0xEB4D50FF},
    CatalogColor{"Colors/Kasto/CoreExtensions/backgroundVeryDestructiveButtonPressed", 0xC22528FF, 0xC9393CFF},
    CatalogColor{"Colors/Kasto/CoreExtensions/betaLabel", 0xFF9F0AFF, 0xFFB340FF},
    CatalogColor{"Colors/Kasto/CoreExtensions/borderMainAlpha", 0x00000033, 0xFFFFFF33},
    CatalogColor{"Colors/Kasto/CoreExtensions/borderWeakAlpha", 0x0000001A, 0xFFFFFF1A},
    CatalogColor{"Colors/Kasto/CoreExtensions/disabledOverlay", 0xFFFFFF99, 0x00000099},
    CatalogColor{"Colors/Kasto/CoreExtensions/dragAndDrop", 0x6E3CF533, 0x8259F740},
    CatalogColor{"Colors/Kasto/CoreExtensions/highlightButtonDisabled", 0xC9B8FBFF, 0x4B3A85FF},
    CatalogColor{"Colors/Kasto/CoreExtensions/highlightButtonPressed", 0x5A2AD9FF, 0x6E45E0FF},
    CatalogColor{"Colors/Kasto/CoreExtensions/highlightNonActive", 0xD9D9D9CC, 0x505050CC},
    CatalogColor{"Colors/Kasto/CoreExtensions/iconContrast", 0xFFFFFFFF, 0xFFFFFFFF},
    CatalogColor{"Colors/Kasto/CoreExtensions/textContrast", 0xFFFFFFFF, 0xFFFFFFFF},
    CatalogColor{"Colors/Kasto/CoreExtensions/textContrastDisabled", 0xFFFFFFB3, 0xFFFFFF80},
    CatalogColor{"Colors/Kasto/CoreExtensions/textIconDanger", 0xD92D20FF, 0xF97066FF},
    CatalogColor{"Colors/Kasto/CoreExtensions/textLink", 0x6E3CF5FF, 0xA48AFBFF},
    CatalogColor{"Colors/Kasto/CoreExtensions/widgetItemActive", 0xEDE7FEFF, 0x3B2F66FF},
    CatalogColor{"Colors/Kasto/CoreExtensions/widgetItemActiveHovered", 0xE0D6FDFF, 0x47397AFF},
    CatalogColor{"Colors/Kasto/CoreExtensions/widgetItemInactive", 0xF7F7FAFF, 0x242426FF},
    CatalogColor{"Colors/Kasto/CoreExtensions/widgetItemInactiveHovered", 0xEFEFF4FF, 0x2E2E31FF},
    // System colours that controls fall back to
    CatalogColor{"System/controlText", 0x000000D8, 0xFFFFFFD8},
};

const QHash<QString, const CatalogColor*>& catalogIndex() {
    static const QHash<QString, const CatalogColor*> index = [] {
        QHash<QString, const CatalogColor*> map;
        for (const CatalogColor& entry : kCatalog)
            map.insert(QString::fromLatin1(entry.name.data(), qsizetype(entry.name.size())), &entry);
        return map;
    }();
    return index;
}

}  // namespace

bool catalogHasColor(const QString& name) { return catalogIndex().contains(name); }

std::optional<QColor> catalogColor(const QString& name, Appearance appearance) {
    const auto it = catalogIndex().constFind(name);
    if (it == catalogIndex().constEnd()) return std::nullopt;
    return Color::fromRGBA(appearance == Appearance::dark ? (*it)->dark : (*it)->light).resolved();
}

}  // namespace lorimo::ui
