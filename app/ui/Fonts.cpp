#include "app/ui/Fonts.h"

#include <QApplication>
#include <QHash>

#include <functional>

namespace lorimo::ui {

QFont systemFont(qreal size, QFont::Weight weight) {
    QFont font = qApp ? QApplication::font() : QFont();
    // Pixel sizes, so that a 13-point style is 13 device-independent pixels high at any screen DPI.
    font.setPixelSize(qRound(size));
    font.setWeight(weight);
    return font;
}

qreal systemFontSize() { return 13.0; }

QFont systemControlFont() { return systemFont(systemFontSize()); }

qreal fontSize(const QFont& font) {
    return font.pixelSize() > 0 ? qreal(font.pixelSize()) : font.pointSizeF();
}

namespace fonts {
QFont title() { return systemFont(24, QFont::Bold); }
QFont subtitle() { return systemFont(20, QFont::Normal); }
QFont body1() { return systemFont(13, QFont::Normal); }
QFont body1Alt() { return systemFont(13, QFont::Bold); }
QFont body1Disabled() { return systemFont(13, QFont::Normal); }
QFont body1AltDisabled() { return systemFont(13, QFont::Bold); }
QFont body2() { return systemFont(11, QFont::Medium); }
QFont body2Alt() { return systemFont(11, QFont::Bold); }
QFont body2Disabled() { return systemFont(11, QFont::Medium); }
QFont body2AltDisabled() { return systemFont(11, QFont::Bold); }
QFont caption() { return systemFont(12, QFont::DemiBold); }
QFont link() { return systemFont(13, QFont::Medium); }
QFont linkDisabled() { return systemFont(13, QFont::Medium); }
}  // namespace fonts

std::optional<QFont> typeScaleFont(const QString& name) {
    static const QHash<QString, std::function<QFont()>> styles = {
        {"title", fonts::title},
        {"subtitle", fonts::subtitle},
        {"body1", fonts::body1},
        {"body1Alt", fonts::body1Alt},
        {"body1Disabled", fonts::body1Disabled},
        {"body1AltDisabled", fonts::body1AltDisabled},
        {"body2", fonts::body2},
        {"body2Alt", fonts::body2Alt},
        {"body2Disabled", fonts::body2Disabled},
        {"body2AltDisabled", fonts::body2AltDisabled},
        {"caption", fonts::caption},
        {"link", fonts::link},
        {"linkDisabled", fonts::linkDisabled},
    };
    const auto it = styles.constFind(name);
    if (it == styles.constEnd()) return std::nullopt;
    return (*it)();
}

}  // namespace lorimo::ui
