#pragma once
// The editor's template values with their defaults: the palette, the template properties
// (layout, animation, font and colour groups) and the animations of template space layers.
//
// They mirror the stored template records field by field but hold what a new template starts
// with (the stored records start from zeros and leave their sums empty), use float colours and
// give every shadow an enabled flag. The enumerations, text attributes, tints and two-float
// values are the stored model's own.

#include <cstdint>
#include <optional>
#include <string>
#include <variant>

#include "engine/storage/model/StorageValues.h"
#include "engine/storage/model/TemplateValues.h"
#include "foundation/Color.h"

namespace lorimo::nimbo {

using Vec2f = internal::storage::Vec2;
using TextAttributes = internal::storage::TextAttributes;
using Tint = internal::storage::Tint;

// Four colours, each red, green and blue in 0..1; equal when all twelve floats are.
struct Palette {
    RGBColor primary;
    RGBColor secondary;
    RGBColor accent;
    RGBColor text;

    bool operator==(const Palette& o) const {
        return Same(primary, o.primary) && Same(secondary, o.secondary) && Same(accent, o.accent) && Same(text, o.text);
    }
    bool operator!=(const Palette& o) const { return !(*this == o); }

private:
    static bool Same(const RGBColor& a, const RGBColor& b) { return a.r == b.r && a.g == b.g && a.b == b.b; }
};

// A drop shadow of the template's media, title text or title background.
struct LayoutShadow {
    bool enabled = false;
    Vec2f offset;
    float radius = 0.0f;
    float spread = 1.0f;
    Color color{0.0f, 0.0f, 0.0f, 1.0f};

    bool operator==(const LayoutShadow&) const = default;
};

// What both layouts share.
struct LayoutBase {
    Vec2f outerMargin{48.0f, 48.0f};
    Vec2f focusedOuterMargin{18.0f, 18.0f};
    Vec2f screenShareFocusedOuterMargin{18.0f, 18.0f};
    float contentMargin = 18.0f;
    bool isContentSwitched = false;
    internal::storage::VAlignment contentVAlign = internal::storage::VAlignment::Middle;
    internal::storage::HAlignment contentAlign = internal::storage::HAlignment::Center;
    int32_t textMaxHeroLength = 20;
    float textMaxSize = 100.0f;
    float textHeroSize = 160.0f;
    float focusedTextMaxSize = 120.0f;
    float focusedTextHeroSize = 200.0f;

    bool operator==(const LayoutBase&) const = default;
};

struct LowerThirdLayout : LayoutBase {
    bool isBottomSided = true;
    bool isContentTogether = false;
    float contentAreaImageHeight = 600.0f;
    float contentAreaTextHeight = 300.0f;
    internal::storage::HAlignment imageAlign = internal::storage::HAlignment::Center;
    internal::storage::HAlignment textAlign = internal::storage::HAlignment::Center;

    bool operator==(const LowerThirdLayout&) const = default;
};

struct SidewaysLayout : LayoutBase {
    bool isRightSided = true;
    float contentAreaImageWidth = 800.0f;
    float contentAreaTextWidth = 800.0f;

    bool operator==(const SidewaysLayout&) const = default;
};

// Alternative 0 lower third, 1 sideways.
using TemplateLayout = std::variant<LowerThirdLayout, SidewaysLayout>;

struct LayoutProps {
    TemplateLayout layout{SidewaysLayout{}};
    TextAttributes textAttrs;
    float textAspectWithImage = 3.0f;
    float textAspectWithoutImage = 1.0f;
    // The lower text size of a side-layout title frame as a share of its upper one; kept with the
    // layout settings but not stored.
    float textMinSizeRatio = 0.45f;
    float smallCornerRadius = 1.0f / 96.0f;
    float mediumCornerRadius = 1.0f / 96.0f;
    float mediaAlpha = 0.95f;
    bool showPPTBackground = true;
    internal::storage::LogoPlacement logoPlacement = internal::storage::LogoPlacement::TopLeft;
    LayoutShadow mediaShadow;
    LayoutShadow textShadow;
    LayoutShadow textBackgroundShadow;

    bool operator==(const LayoutProps&) const = default;
};

struct GlideObjectAnimation {
    float duration = 1.5f;
    internal::storage::Direction direction = internal::storage::Direction::Up;
    float distance = 1.0f;
    float delay = 0.04f;
    float inAlphaFadeStartRatio = 0.0f;
    float inAlphaFadeEndRatio = 0.0f;
    float outAlphaFadeStartRatio = 1.0f;
    float outAlphaFadeEndRatio = 1.0f;

    bool operator==(const GlideObjectAnimation&) const = default;
};

struct FadeObjectAnimation {
    float duration = 1.5f;
    float inDelayRatio = 0.25f;

    bool operator==(const FadeObjectAnimation&) const = default;
};

struct AutomaticPopScaleCenters {
    bool operator==(const AutomaticPopScaleCenters&) const = default;
};

struct CustomPopScaleCenters {
    Vec2f inCenter;
    Vec2f outCenter;

    bool operator==(const CustomPopScaleCenters&) const = default;
};

using PopScaleCenters = std::variant<AutomaticPopScaleCenters, CustomPopScaleCenters>;

struct PopObjectAnimation {
    float duration = 1.5f;
    float inScale = 0.95f;
    float outScale = 0.95f;
    float inDelayRatio = 0.25f;
    bool reversible = false;
    PopScaleCenters scaleCenters;

    bool operator==(const PopObjectAnimation&) const = default;
};

using ObjectAnimation = std::variant<GlideObjectAnimation, FadeObjectAnimation, PopObjectAnimation>;

struct AnimationProps {
    ObjectAnimation pathAnimation{PopObjectAnimation{}};
    FadeObjectAnimation viewModeAnimation{1.0f, 0.0f};
    float fastDurationMultiplier = 0.5f;
    float slideshowTimeout = 1.2f;  // seconds

    bool operator==(const AnimationProps&) const = default;
};

struct FontProps {
    std::string fontName;
    std::string fontFamily;
    internal::storage::FontStyle fontStyle = internal::storage::FontStyle::Regular;
    internal::storage::FontStyle fallbackFontStyle = internal::storage::FontStyle::Regular;

    bool operator==(const FontProps&) const = default;
};

struct ColorProps {
    Color textColor{1.0f, 1.0f, 1.0f, 1.0f};
    Color textBgColor{0.4f, 0.3f, 0.6f, 0.75f};
    std::optional<Tint> textTint;
    std::optional<Tint> textBgTint;
    std::optional<Tint> mediaShadowTint;
    std::optional<Tint> textShadowTint;
    std::optional<Tint> textBgShadowTint;

    bool operator==(const ColorProps&) const = default;
};

// What a template model starts with.
struct TemplateProps {
    LayoutProps layoutProps;
    AnimationProps animationProps;
    FontProps fontProps;
    ColorProps colorProps;

    bool operator==(const TemplateProps&) const = default;
};

// How a layer of the template space moves between slides.
struct GlideSpaceLayerAnimation {
    internal::storage::Direction direction = internal::storage::Direction::Up;
    float distance = 1.0f;
    float delay = 0.0f;
    float duration = 1.5f;

    bool operator==(const GlideSpaceLayerAnimation&) const = default;
};

struct PopSpaceLayerAnimation {
    float inDuration = 1.5f;
    float outDuration = 1.5f;
    float inScale = 1.0f;
    float outScale = 1.0f;
    float inDelay = 0.0f;
    float outDelay = 0.0f;
    int32_t beatCycleLength = 1;
    int32_t visibleBeat = 0;

    bool operator==(const PopSpaceLayerAnimation&) const = default;
};

struct StaticSpaceLayerAnimation {
    bool operator==(const StaticSpaceLayerAnimation&) const = default;
};

using SpaceLayerAnimation = std::variant<GlideSpaceLayerAnimation, PopSpaceLayerAnimation, StaticSpaceLayerAnimation>;

}  // namespace lorimo::nimbo
