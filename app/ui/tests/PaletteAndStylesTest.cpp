#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "app/ui/Appearance.h"
#include "app/ui/Color.h"
#include "app/ui/Fonts.h"
#include "app/ui/StyleKeys.h"
#include "app/ui/Strings.h"
#include "app/ui/tests/UiTestSupport.h"

namespace lorimo::ui {
namespace {

using testing::AppearanceReset;

TEST(PackedColor, ChannelsComeFromTheBytesInRGBAOrder) {
    struct Case {
        std::uint32_t rgba;
        int r, g, b, a;
    };
    const Case cases[] = {
        {0x000000FF, 0, 0, 0, 255},  {0xFFFFFFFF, 255, 255, 255, 255}, {0x00000000, 0, 0, 0, 0},
        {0x000000D8, 0, 0, 0, 216}, {0xD9D9D9CC, 217, 217, 217, 204},  {0x12345678, 0x12, 0x34, 0x56, 0x78},
    };
    for (const Case& c : cases) {
        const QColor color = Color::fromRGBA(c.rgba).resolved();
        EXPECT_EQ(color.red(), c.r) << std::hex << c.rgba;
        EXPECT_EQ(color.green(), c.g) << std::hex << c.rgba;
        EXPECT_EQ(color.blue(), c.b) << std::hex << c.rgba;
        EXPECT_EQ(color.alpha(), c.a) << std::hex << c.rgba;
    }
}

TEST(Palette, NamesInCaseOrderEachInTheCatalogue) {
    const QStringList expected = {
        "label", "labelInverted", "secondaryLabel", "secondaryLabelInverted", "tertiaryLabel",
        "quarternaryLabel", "labelColorInverted", "windowBackground", "contentBackground",
        "alternateContentBackground", "viewSeparator", "highlightColor", "thumbnailBackgroundColor",
        "controlColor", "controlBackgroundColor", "selectedContentBackground", "keyboardFocusIndicator",
        "recentFilesSelectedLabel"};
    ASSERT_EQ(expected.size(), kPaletteColorCount);
    for (int i = 0; i < kPaletteColorCount; ++i) {
        EXPECT_EQ(paletteColorName(PaletteColor(i)), expected[i]);
        EXPECT_EQ(paletteColor(PaletteColor(i)).name(), "Colors/" + expected[i]);
    }
}

TEST(Catalogue, NamedColoursResolveAgainstTheCurrentAppearance) {
    AppearanceReset reset;
    const Color label = *Color::named("Colors/label");
    const QColor light = *catalogColor("Colors/label", Appearance::light);
    const QColor dark = *catalogColor("Colors/label", Appearance::dark);
    ASSERT_NE(light, dark);
    {
        AppearanceScope scope(Appearance::dark);
        EXPECT_EQ(label.resolved(), dark);
        {
            AppearanceScope inner(Appearance::light);
            EXPECT_EQ(label.resolved(), light);
        }
        EXPECT_EQ(label.resolved(), dark);
    }
    EXPECT_EQ(label.resolved(), light);
    EXPECT_FALSE(Color::named("Colors/noSuchColour"));
    EXPECT_EQ(*Color::named("Colors/label"), label);
    EXPECT_NE(Color(QColor(Qt::red)), Color(QColor(Qt::blue)));
}

TEST(Catalogue, HoldsEveryColourTheControlsAndPresetsName) {
    for (const char* name : {"Colors/Kasto/Core/iconMain", "Colors/Kasto/Core/backgroundWeak",
                             "Colors/Kasto/Core/iconMedium", "Colors/Kasto/Core/backgroundStrong",
                             "Colors/Kasto/Core/textMain", "Colors/Kasto/Core/textWeak",
                             "Colors/Kasto/CoreExtensions/backgroundHighlight",
                             "Colors/Kasto/CoreExtensions/highlightButtonPressed",
                             "Colors/Kasto/CoreExtensions/highlightButtonDisabled",
                             "Colors/Kasto/CoreExtensions/textContrast",
                             "Colors/Kasto/CoreExtensions/textContrastDisabled",
                             "Colors/Kasto/CoreExtensions/backgroundNeutralButton",
                             "Colors/Kasto/CoreExtensions/backgroundNeutralButtonPressed",
                             "Colors/Kasto/CoreExtensions/backgroundNeutralButtonDisabled",
                             "Colors/Kasto/CoreExtensions/backgroundVeryDestructive",
                             "Colors/Kasto/CoreExtensions/backgroundVeryDestructiveButtonPressed",
                             "Colors/Kasto/CoreExtensions/backgroundGhostButtonHover",
                             "Colors/Kasto/CoreExtensions/backgroundGhostButtonPressed"}) {
        EXPECT_TRUE(catalogHasColor(name)) << name;
    }
}

TEST(Appearance, EffectiveAppearanceIsTheNearestOwnOneAndChangesReachTheSubtree) {
    AppearanceReset reset;
    QWidget window;
    QWidget middle(&window);
    QWidget leaf(&middle);
    EXPECT_FALSE(isDarkAppearance(&leaf));

    setOwnAppearance(&window, Appearance::dark);
    EXPECT_TRUE(isDarkAppearance(&leaf));

    // A view whose own appearance is light stays light inside a dark window.
    setOwnAppearance(&middle, Appearance::light);
    EXPECT_FALSE(isDarkAppearance(&leaf));
    EXPECT_TRUE(isDarkAppearance(&window));

    setOwnAppearance(&middle, std::nullopt);
    setOwnAppearance(&window, std::nullopt);
    setApplicationAppearance(Appearance::dark);
    EXPECT_TRUE(isDarkAppearance(&leaf));
}

TEST(TypeScale, StylesHaveTheirSizeAndWeight) {
    testing::app();
    struct Case {
        const char* name;
        int size;
        QFont::Weight weight;
    };
    const Case cases[] = {
        {"title", 24, QFont::Bold},         {"subtitle", 20, QFont::Normal},
        {"body1", 13, QFont::Normal},       {"body1Alt", 13, QFont::Bold},
        {"body1Disabled", 13, QFont::Normal}, {"body1AltDisabled", 13, QFont::Bold},
        {"body2", 11, QFont::Medium},       {"body2Alt", 11, QFont::Bold},
        {"body2Disabled", 11, QFont::Medium}, {"body2AltDisabled", 11, QFont::Bold},
        {"caption", 12, QFont::DemiBold},   {"link", 13, QFont::Medium},
        {"linkDisabled", 13, QFont::Medium},
    };
    for (const Case& c : cases) {
        const auto font = typeScaleFont(c.name);
        ASSERT_TRUE(font) << c.name;
        EXPECT_EQ(fontSize(*font), c.size) << c.name;
        EXPECT_EQ(font->weight(), c.weight) << c.name;
    }
    EXPECT_FALSE(typeScaleFont("headline"));
}

TEST(Strings, KnownKeysHaveTextsUnknownKeysShowThemselves) {
    EXPECT_TRUE(hasLocalizedString("alertFactory.button[ok].title"));
    EXPECT_NE(localizedString("alertFactory.button[ok].title"), "alertFactory.button[ok].title");
    EXPECT_EQ(localizedString("no.such.key"), "no.such.key");
}

TEST(TextFieldStyleKeys, ColourIsRememberedAndLookedUpAgainOnAppearanceChange) {
    AppearanceReset reset;
    QWidget window;
    auto* field = new QLineEdit(&window);
    auto* label = new QLabel(&window);
    const QColor textMainLight = *catalogColor("Colors/Kasto/Core/textMain", Appearance::light);
    const QColor textMainDark = *catalogColor("Colors/Kasto/Core/textMain", Appearance::dark);
    const QColor labelLight = *catalogColor("Colors/label", Appearance::light);

    setStyleValue(field, "lorimoColor", QString("Kasto/Core/textMain"));
    EXPECT_EQ(rememberedColorName(field), "Kasto/Core/textMain");
    EXPECT_EQ(field->palette().color(QPalette::Text), textMainLight);

    // A name the catalogue lacks gives the label colour.
    setStyleValue(label, "lorimoColor", QString("missingName"));
    EXPECT_EQ(label->palette().color(QPalette::WindowText), labelLight);

    setApplicationAppearance(Appearance::dark);
    EXPECT_EQ(field->palette().color(QPalette::Text), textMainDark);
    EXPECT_EQ(label->palette().color(QPalette::WindowText),
              *catalogColor("Colors/label", Appearance::dark));

    // Moving into a light-appearance window looks the colour up again too.
    QWidget lightWindow;
    setOwnAppearance(&lightWindow, Appearance::light);
    field->setParent(&lightWindow);
    EXPECT_EQ(field->palette().color(QPalette::Text), textMainLight);
}

TEST(TextFieldStyleKeys, FontTextToolTipPlaceholderAndOtherKeys) {
    testing::app();
    QLineEdit field;
    setStyleValue(&field, "lorimoFont", QString("caption"));
    EXPECT_EQ(fontSize(field.font()), 12);
    EXPECT_EQ(field.font().weight(), QFont::DemiBold);
    setStyleValue(&field, "lorimoFont", QString("notAStyle"));
    EXPECT_EQ(field.font(), QFont());

    setStyleValue(&field, "lorimoText", QString("alertFactory.button[ok].title"));
    EXPECT_EQ(field.text(), localizedString("alertFactory.button[ok].title"));
    setStyleValue(&field, "lorimoToolTip", QString("common.button.close"));
    EXPECT_EQ(field.toolTip(), localizedString("common.button.close"));
    setStyleValue(&field, "lorimoPlaceholderText", QString("common.button.done"));
    EXPECT_EQ(field.placeholderText(), localizedString("common.button.done"));

    // Another key, or a known key with a value that is not text, reaches the ordinary property
    // handling unchanged.
    setStyleValue(&field, "someKey", 42);
    EXPECT_EQ(field.property("someKey").toInt(), 42);
    setStyleValue(&field, "lorimoText", 7);
    EXPECT_EQ(field.property("lorimoText").toInt(), 7);
    EXPECT_EQ(field.text(), localizedString("alertFactory.button[ok].title"));
}

TEST(ButtonStyleKeys, TextToolTipAndFontReachAnyButton) {
    testing::app();
    QPushButton button;
    setStyleValue(&button, "lorimoText", QString("common.button.cancel"));
    setStyleValue(&button, "lorimoToolTip", QString("common.button.close"));
    setStyleValue(&button, "lorimoFont", QString("body1"));
    EXPECT_EQ(button.text(), localizedString("common.button.cancel"));
    EXPECT_EQ(button.toolTip(), localizedString("common.button.close"));
    EXPECT_EQ(fontSize(button.font()), 13);
    setStyleValue(&button, "lorimoColor", QString("label"));
    EXPECT_EQ(button.property("lorimoColor").toString(), "label");
}

}  // namespace
}  // namespace lorimo::ui
