#pragma once
// The look of the name tag drawn over the presenter's picture (everything but its two texts), as
// the stored document "NameTagThemeDocument" that travels as theme text between the engine's
// name-tag editor and the application.

#include <cstdint>
#include <optional>

#include "engine/storage/model/StorageAssets.h"
#include "engine/storage/model/StorageValues.h"
#include "engine/storage/model/TemplateValues.h"
#include "foundation/Serial.h"

namespace lorimo::nimbo::internal::storage {

// Stored inline; every field is required. A default value has every number and rectangle 0, no
// shadows, animations without an alternative and a black text colour.
struct NameTagThemeProps {
    BoundingBox backgroundArea;
    float backgroundOpacity = 0.0f;
    BoundingBox textArea;
    float titleAspectRatio = 0.0f;
    float subtitleAspectRatio = 0.0f;
    float maxSingleLineTitleTextSize = 0.0f;
    float maxMultiLineTitleTextSize = 0.0f;
    float maxSubtitleTextSize = 0.0f;
    float minSubtitleBoxHeight = 0.0f;
    float lineGapTitle = 0.0f;
    float lineGapSubtitle = 0.0f;
    float titleSubtitleGap = 0.0f;
    std::optional<Shadow> titleShadow;
    std::optional<Shadow> subtitleShadow;
    ObjectAnimation titleAnimation;
    ObjectAnimation subtitleAnimation;
    ObjectAnimation backgroundAnimation;
    RGBColor textColor;

    template <class V>
    void Serialize(V& v) {
        v.Field(backgroundArea, "backgroundArea", 9);
        v.Field(backgroundOpacity, "backgroundOpacity", 9);
        v.Field(textArea, "textArea", 9);
        v.Field(titleAspectRatio, "titleAspectRatio", 9);
        v.Field(subtitleAspectRatio, "subtitleAspectRatio", 9);
        v.Field(maxSingleLineTitleTextSize, "maxSingleLineTitleTextSize", 9);
        v.Field(maxMultiLineTitleTextSize, "maxMultiLineTitleTextSize", 9);
        v.Field(maxSubtitleTextSize, "maxSubtitleTextSize", 9);
        v.Field(minSubtitleBoxHeight, "minSubtitleBoxHeight", 9);
        v.Field(lineGapTitle, "lineGapTitle", 9);
        v.Field(lineGapSubtitle, "lineGapSubtitle", 9);
        v.Field(titleSubtitleGap, "titleSubtitleGap", 9);
        v.Field(titleShadow, "titleShadow", 9);
        v.Field(subtitleShadow, "subtitleShadow", 9);
        v.Field(titleAnimation, "titleAnimation", 9);
        v.Field(subtitleAnimation, "subtitleAnimation", 9);
        v.Field(backgroundAnimation, "backgroundAnimation", 9);
        v.Field(textColor, "textColor", 9);
    }
    bool operator==(const NameTagThemeProps&) const = default;
};

class NameTagThemeDocument : public serial::Referable<NameTagThemeDocument> {
public:
    static constexpr const char* kSerialName = "NameTagThemeDocument";
    serial::OptionalRef<ImageAsset(serial::Version<9>)> backgroundImage;  // empty: no background image
    NameTagThemeProps props;

    template <class V>
    void Serialize(V& v) {
        v.Field(backgroundImage, "backgroundImage", 9);
        v.Field(props, "props", 9);
    }
};

inline constexpr const char* kNameTagThemeDocumentDoctype = "NameTagThemeDocument";
inline constexpr int32_t kNameTagThemeDocumentVersion = 9;

// Reads every version up to 9 (the theme reader then keeps only 9); writes the version it holds.
class NameTagThemeDocumentHolder : public serial::DocumentOf<NameTagThemeDocument> {
public:
    NameTagThemeDocumentHolder() : DocumentOf(kNameTagThemeDocumentDoctype, kNameTagThemeDocumentVersion) {}
};

}  // namespace lorimo::nimbo::internal::storage
