#pragma once

// The type scale: the system font at fixed sizes and weights, reachable by name so that interface
// descriptions can name a style ("body1", "caption").

#include <QFont>
#include <QString>

#include <optional>

namespace lorimo::ui {

// The system font of a size in points (one point is one device-independent pixel) and a weight.
QFont systemFont(qreal size, QFont::Weight weight = QFont::Normal);
// The system font at the system's regular size, the font of control content.
QFont systemControlFont();
qreal systemFontSize();
// The size of a font in points, whether it was given in points or pixels.
qreal fontSize(const QFont& font);

namespace fonts {
QFont title();             // 24, bold
QFont subtitle();          // 20, regular
QFont body1();             // 13, regular
QFont body1Alt();          // 13, bold
QFont body1Disabled();     // 13, regular
QFont body1AltDisabled();  // 13, bold
QFont body2();             // 11, medium
QFont body2Alt();          // 11, bold
QFont body2Disabled();     // 11, medium
QFont body2AltDisabled();  // 11, bold
QFont caption();           // 12, semibold
QFont link();              // 13, medium
QFont linkDisabled();      // 13, medium
}  // namespace fonts

// The type-scale font of a style name, none for a name that is not one.
std::optional<QFont> typeScaleFont(const QString& name);

}  // namespace lorimo::ui
