#include "app/ui/ButtonStyles.h"

#include "app/ui/Color.h"
#include "app/ui/CustomButton.h"
#include "app/ui/Fonts.h"

namespace lorimo::ui {
namespace {

struct Preset {
    const char* background;  // nullptr: clear
    const char* hovered;     // nullptr: the background
    const char* pressed;
    const char* disabled;    // nullptr: clear
    const char* text;
    const char* disabledText;
};

constexpr Preset kHighlight{"Colors/Kasto/CoreExtensions/backgroundHighlight", nullptr,
                            "Colors/Kasto/CoreExtensions/highlightButtonPressed",
                            "Colors/Kasto/CoreExtensions/highlightButtonDisabled",
                            "Colors/Kasto/CoreExtensions/textContrast",
                            "Colors/Kasto/CoreExtensions/textContrastDisabled"};
constexpr Preset kNeutral{"Colors/Kasto/CoreExtensions/backgroundNeutralButton", nullptr,
                          "Colors/Kasto/CoreExtensions/backgroundNeutralButtonPressed",
                          "Colors/Kasto/CoreExtensions/backgroundNeutralButtonDisabled",
                          "Colors/Kasto/Core/textMain", "Colors/Kasto/Core/textWeak"};
constexpr Preset kVeryDestructive{"Colors/Kasto/CoreExtensions/backgroundVeryDestructive", nullptr,
                                  "Colors/Kasto/CoreExtensions/backgroundVeryDestructiveButtonPressed",
                                  "Colors/Kasto/CoreExtensions/highlightButtonDisabled",
                                  "Colors/Kasto/CoreExtensions/textContrast",
                                  "Colors/Kasto/CoreExtensions/textContrast"};
constexpr Preset kGhost{nullptr, "Colors/Kasto/CoreExtensions/backgroundGhostButtonHover",
                        "Colors/Kasto/CoreExtensions/backgroundGhostButtonPressed", nullptr,
                        "Colors/Kasto/Core/textMain", "Colors/Kasto/Core/textWeak"};

Color colorOrClear(const char* name) { return name ? *Color::named(name) : Color::clear(); }

}  // namespace

void applyStylePreset(CustomButton& button, ButtonStylePreset preset) {
    const Preset& p = preset == ButtonStylePreset::highlight         ? kHighlight
                      : preset == ButtonStylePreset::neutral         ? kNeutral
                      : preset == ButtonStylePreset::veryDestructive ? kVeryDestructive
                                                                     : kGhost;
    const Color background = colorOrClear(p.background);
    button.setBackgroundColor(background);
    button.setHoveredBackgroundColor(p.hovered ? colorOrClear(p.hovered) : background);
    button.setPressedBackgroundColor(colorOrClear(p.pressed));
    button.setDisabledBackgroundColor(colorOrClear(p.disabled));
    button.setTextColor(colorOrClear(p.text));
    button.setDisabledTextColor(colorOrClear(p.disabledText));
}

void applyCommonTextButtonSetup(CustomButton& button) {
    button.setHasBackground(true);
    button.setSpacing(4);
    button.setCornerRadius(5);
    button.setButtonFont(systemFont(13, QFont::DemiBold));
}

}  // namespace lorimo::ui
