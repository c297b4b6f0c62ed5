#pragma once
// The property records of a stored template: layouts, text attributes, shadows, object
// animations, fonts and colours, with the small records and the enumerations they use.
// Defaults are those of a freshly made record; a field that a document's version lacks keeps them.

#include <cstdint>
#include <optional>
#include <string>

#include "engine/storage/model/StorageColor.h"
#include "engine/storage/model/StorageValues.h"
#include "foundation/SerialTypes.h"

namespace lorimo::nimbo::internal::storage {

enum class PaletteColorType : int32_t { Primary = 0, Secondary = 1, Accent = 2, Text = 3 };
enum class SpaceLayerRegionType : int32_t { Content = 0, Background = 1 };
enum class Direction : int32_t { Up = 0, Down = 1, Left = 2, Right = 3 };
enum class VAlignment : int32_t { Top = 0, Middle = 1, Bottom = 2 };
enum class HAlignment : int32_t { Left = 0, Center = 1, Right = 2 };
enum class TextAlignment : int32_t { Left = 0, Center = 1, Right = 2 };
enum class TextCaseStyle : int32_t { Normal = 0, Uppercase = 1 };
enum class LogoPlacement : int32_t { TopLeft = 0, TopRight = 1, BottomLeft = 2, BottomRight = 3 };

serial::EnumInfo DescribeSerialEnum(PaletteColorType*);
serial::EnumInfo DescribeSerialEnum(SpaceLayerRegionType*);
serial::EnumInfo DescribeSerialEnum(Direction*);
serial::EnumInfo DescribeSerialEnum(VAlignment*);
serial::EnumInfo DescribeSerialEnum(HAlignment*);
serial::EnumInfo DescribeSerialEnum(TextAlignment*);
serial::EnumInfo DescribeSerialEnum(TextCaseStyle*);
serial::EnumInfo DescribeSerialEnum(LogoPlacement*);

struct Vec2 {
    float x = 0.0f;
    float y = 0.0f;

    template <class V>
    void Serialize(V& v) {
        v.Field(x, "x");
        v.Field(y, "y");
    }
    bool operator==(const Vec2&) const = default;
};

// Recolours an image with one colour of the palette.
struct Tint {
    PaletteColorType colorType = PaletteColorType::Primary;
    float intensity = 0.0f;
    float lightness = 0.0f;
    float saturation = 0.0f;
    float hue = 0.0f;

    template <class V>
    void Serialize(V& v) {
        v.Field(colorType, "colorType");
        v.Field(intensity, "intensity");
        v.Field(lightness, "lightness");
        v.Field(saturation, "saturation", 4);
        v.Field(hue, "hue", 4);
    }
    bool operator==(const Tint&) const = default;
};

// What both layouts share; stored before each layout's own fields.
struct LayoutBase {
    Vec2 outerMargin;
    Vec2 focusedOuterMargin;
    Vec2 screenShareFocusedOuterMargin{18.0f, 18.0f};
    float contentMargin = 0.0f;
    bool isContentSwitched = false;
    VAlignment contentVAlign = VAlignment::Middle;
    HAlignment contentAlign = HAlignment::Center;
    int32_t textMaxHeroLength = 0;
    float textMaxSize = 0.0f;
    float textHeroSize = 0.0f;
    float focusedTextMaxSize = 0.0f;
    float focusedTextHeroSize = 0.0f;

    template <class V>
    void Serialize(V& v) {
        v.Field(outerMargin, "outerMargin");
        v.Field(contentMargin, "contentMargin");
        v.Field(isContentSwitched, "isContentSwitched");
        v.Field(contentVAlign, "contentVAlign");
        v.Field(contentAlign, "contentAlign");
        v.Field(textMaxHeroLength, "textMaxHeroLength");
        v.Field(textMaxSize, "textMaxSize");
        v.Field(textHeroSize, "textHeroSize");
        v.Field(focusedOuterMargin, "focusedOuterMargin", 3);
        v.Field(focusedTextMaxSize, "focusedTextMaxSize", 3);
        v.Field(focusedTextHeroSize, "focusedTextHeroSize", 3);
        v.Field(screenShareFocusedOuterMargin, "screenShareFocusedOuterMargin", 8);
    }
    bool operator==(const LayoutBase&) const = default;
};

struct LowerThirdLayout : LayoutBase {
    static constexpr const char* kSerialName = "LowerThirdLayout";
    bool isBottomSided = false;
    bool isContentTogether = false;
    float contentAreaImageHeight = 0.0f;
    float contentAreaTextHeight = 0.0f;
    HAlignment imageAlign = HAlignment::Center;
    HAlignment textAlign = HAlignment::Center;

    template <class V>
    void Serialize(V& v) {
        LayoutBase::Serialize(v);
        v.Field(isBottomSided, "isBottomSided");
        v.Field(isContentTogether, "isContentTogether");
        v.Field(contentAreaImageHeight, "contentAreaImageHeight");
        v.Field(contentAreaTextHeight, "contentAreaTextHeight");
        v.Field(imageAlign, "imageAlign");
        v.Field(textAlign, "textAlign");
    }
    bool operator==(const LowerThirdLayout&) const = default;
};

struct SidewaysLayout : LayoutBase {
    static constexpr const char* kSerialName = "SidewaysLayout";
    bool isRightSided = false;
    float contentAreaImageWidth = 0.0f;
    float contentAreaTextWidth = 0.0f;
    float contentAreaWidth = 0.0f;  // documents before version 3; split into the two widths since

    template <class V>
    void Serialize(V& v) {
        LayoutBase::Serialize(v);
        v.Field(isRightSided, "isRightSided");
        v.Field(contentAreaImageWidth, "contentAreaImageWidth", 3);
        v.Field(contentAreaTextWidth, "contentAreaTextWidth", 3);
        v.Field(contentAreaWidth, "contentAreaWidth", 1, 3);
    }
    bool operator==(const SidewaysLayout&) const = default;
};

using TemplateLayout = serial::Sum<LowerThirdLayout, SidewaysLayout>;

struct TextAttributes {
    TextAlignment alignment = TextAlignment::Left;
    TextCaseStyle caseStyle = TextCaseStyle::Normal;
    float paddingLeft = 0.0f;
    float paddingRight = 0.0f;
    float paddingTop = 0.0f;
    float paddingBottom = 0.0f;
    float lineGap = 0.0f;
    float letterSpacing = 0.0f;
    float roundingOuter = 0.0f;
    float roundingInner = 0.0f;

    template <class V>
    void Serialize(V& v) {
        v.Field(alignment, "alignment");
        v.Field(caseStyle, "caseStyle");
        v.Field(paddingLeft, "paddingLeft");
        v.Field(paddingRight, "paddingRight");
        v.Field(paddingTop, "paddingTop");
        v.Field(paddingBottom, "paddingBottom");
        v.Field(lineGap, "lineGap");
        v.Field(letterSpacing, "letterSpacing");
        v.Field(roundingOuter, "roundingOuter");
        v.Field(roundingInner, "roundingInner");
    }
    bool operator==(const TextAttributes&) const = default;
};

struct Shadow {
    Vec2 offset;
    float radius = 0.0f;
    float spread = 1.0f;
    RGBAColor color;

    template <class V>
    void Serialize(V& v) {
        v.Field(offset, "offset");
        v.Field(radius, "radius");
        v.Field(spread, "spread");
        v.Field(color, "color");
    }
    bool operator==(const Shadow&) const = default;
};

struct LayoutProps {
    TemplateLayout layout;  // no alternative until set; must be set before writing
    LogoPlacement logoPlacement = LogoPlacement::TopLeft;
    TextAttributes textAttrs;
    float textAspectWithImage = 1.0f;
    float textAspectWithoutImage = 1.0f;
    float smallCornerRadius = 0.0f;
    float mediumCornerRadius = 0.0f;
    float mediaAlpha = 1.0f;
    bool showPPTBackground = true;
    std::optional<Shadow> mediaShadow;
    std::optional<Shadow> textShadow;
    std::optional<Shadow> textBackgroundShadow;
    float mediaCornerRadius = 0.0f;  // documents before version 6; split into the small and medium radius since

    template <class V>
    void Serialize(V& v) {
        v.Field(layout, "layout");
        v.Field(textAttrs, "textAttrs");
        v.Field(textAspectWithImage, "textAspectWithImage");
        v.Field(textAspectWithoutImage, "textAspectWithoutImage");
        v.Field(mediaAlpha, "mediaAlpha");
        v.Field(smallCornerRadius, "smallCornerRadius", 6);
        v.Field(mediumCornerRadius, "mediumCornerRadius", 6);
        v.Field(showPPTBackground, "showPPTBackground");
        v.Field(logoPlacement, "logoPlacement");
        v.Field(mediaShadow, "mediaShadow");
        v.Field(textShadow, "textShadow");
        v.Field(textBackgroundShadow, "textBackgroundShadow");
        v.Field(mediaCornerRadius, "mediaCornerRadius", 1, 6);
    }
    bool operator==(const LayoutProps&) const = default;
};

struct GlideObjectAnimation {
    static constexpr const char* kSerialName = "GlideObjectAnimation";
    float duration = 0.0f;
    Direction direction = Direction::Up;
    float distance = 0.0f;
    float delay = 0.0f;
    float inAlphaFadeStartRatio = 0.0f;
    float inAlphaFadeEndRatio = 0.0f;
    float outAlphaFadeStartRatio = 1.0f;
    float outAlphaFadeEndRatio = 1.0f;

    template <class V>
    void Serialize(V& v) {
        v.Field(duration, "duration");
        v.Field(direction, "direction");
        v.Field(distance, "distance");
        v.Field(delay, "delay");
        v.Field(inAlphaFadeStartRatio, "inAlphaFadeStartRatio", 5);
        v.Field(inAlphaFadeEndRatio, "inAlphaFadeEndRatio", 5);
        v.Field(outAlphaFadeStartRatio, "outAlphaFadeStartRatio", 5);
        v.Field(outAlphaFadeEndRatio, "outAlphaFadeEndRatio", 5);
    }
    bool operator==(const GlideObjectAnimation&) const = default;
};

// Also stored inline, without "type", as the animation of view-mode changes.
struct FadeObjectAnimation {
    static constexpr const char* kSerialName = "FadeObjectAnimation";
    float duration = 0.0f;
    float inDelayRatio = 0.0f;

    template <class V>
    void Serialize(V& v) {
        v.Field(duration, "duration");
        v.Field(inDelayRatio, "inDelayRatio");
    }
    bool operator==(const FadeObjectAnimation&) const = default;
};

struct AutomaticPopScaleCenters {
    static constexpr const char* kSerialName = "AutomaticPopScaleCenters";
    template <class V>
    void Serialize(V&) {}
    bool operator==(const AutomaticPopScaleCenters&) const = default;
};

struct CustomPopScaleCenters {
    static constexpr const char* kSerialName = "CustomPopScaleCenters";
    Vec2 inCenter;
    Vec2 outCenter;

    template <class V>
    void Serialize(V& v) {
        v.Field(inCenter, "inCenter", 2);
        v.Field(outCenter, "outCenter", 2);
    }
    bool operator==(const CustomPopScaleCenters&) const = default;
};

using PopScaleCenters = serial::Sum<AutomaticPopScaleCenters, CustomPopScaleCenters>;

struct PopObjectAnimation {
    static constexpr const char* kSerialName = "PopObjectAnimation";
    float duration = 0.0f;
    float inScale = 0.0f;
    float outScale = 0.0f;
    float inDelayRatio = 0.0f;
    bool reversible = false;
    PopScaleCenters scaleCenters;  // from version 2; none in older documents until they are upgraded

    template <class V>
    void Serialize(V& v) {
        v.Field(duration, "duration");
        v.Field(inScale, "inScale");
        v.Field(outScale, "outScale");
        v.Field(inDelayRatio, "inDelayRatio");
        v.Field(reversible, "reversible");
        v.Field(scaleCenters, "scaleCenters", 2);
    }
    bool operator==(const PopObjectAnimation&) const = default;
};

using ObjectAnimation = serial::Sum<GlideObjectAnimation, FadeObjectAnimation, PopObjectAnimation>;

struct AnimationProps {
    ObjectAnimation pathAnimation;  // no alternative until set; must be set before writing
    FadeObjectAnimation viewModeAnimation;
    float fastDurationMultiplier = 0.0f;
    float slideshowTimeout = 0.0f;

    template <class V>
    void Serialize(V& v) {
        v.Field(pathAnimation, "pathAnimation");
        v.Field(viewModeAnimation, "viewModeAnimation");
        v.Field(fastDurationMultiplier, "fastDurationMultiplier");
        v.Field(slideshowTimeout, "slideshowTimeout");
    }
    bool operator==(const AnimationProps&) const = default;
};

struct FontProps {
    std::string fontName;
    FontStyle fallbackFontStyle = FontStyle::Regular;
    std::string fontFamily;
    FontStyle fontStyle = FontStyle::Regular;

    template <class V>
    void Serialize(V& v) {
        v.Field(fontName, "fontName");
        v.Field(fallbackFontStyle, "fallbackFontStyle");
        v.Field(fontFamily, "fontFamily");
        v.Field(fontStyle, "fontStyle");
    }
    bool operator==(const FontProps&) const = default;
};

struct ColorProps {
    RGBAColor textColor;
    RGBAColor textBgColor;
    std::optional<Tint> textTint;
    std::optional<Tint> textBgTint;
    std::optional<Tint> textShadowTint;
    std::optional<Tint> textBgShadowTint;
    std::optional<Tint> mediaShadowTint;

    template <class V>
    void Serialize(V& v) {
        v.Field(textColor, "textColor");
        v.Field(textBgColor, "textBgColor");
        v.Field(textTint, "textTint");
        v.Field(textBgTint, "textBgTint");
        v.Field(textShadowTint, "textShadowTint", 4);
        v.Field(textBgShadowTint, "textBgShadowTint", 4);
        v.Field(mediaShadowTint, "mediaShadowTint", 4);
    }
    bool operator==(const ColorProps&) const = default;
};

}  // namespace lorimo::nimbo::internal::storage
