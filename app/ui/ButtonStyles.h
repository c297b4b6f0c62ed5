#pragma once

// The design system's colour schemes for CustomButton and the common text-button setup.

namespace lorimo::ui {

class CustomButton;

enum class ButtonStylePreset { highlight, neutral, veryDestructive, ghost };

// Sets the preset's background colours (normal, hovered, pressed, disabled) and text colours
// (normal, disabled); each takes effect at once under the button's appearance.
void applyStylePreset(CustomButton& button, ButtonStylePreset preset);
// A filled background, spacing 4, corner radius 5 and the 13-point semibold system font.
void applyCommonTextButtonSetup(CustomButton& button);

}  // namespace lorimo::ui
