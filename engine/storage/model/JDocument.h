#pragma once
// The stored editor document: slides with their visuals, text and notes, the brand kit, the
// template and the template's assets. A JDocument is the root of a serial document of doctype
// "JDocument"; the assets it points to are the document's other objects.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/storage/model/StorageAssets.h"
#include "engine/storage/model/StorageValues.h"
#include "engine/storage/model/TemplateModel.h"
#include "foundation/Serial.h"

namespace lorimo::nimbo::internal::storage {

// A slide visual that shows one asset.
template <class Asset>
struct AssetVisual {
    serial::Ref<Asset(serial::Version<1>)> asset;

    AssetVisual() = default;
    explicit AssetVisual(Asset* target) : asset(target) {}
    template <class V>
    void Serialize(V& v) {
        v.Field(asset, "asset");
    }
};

struct ImageVisual : AssetVisual<ImageAsset> {
    static constexpr const char* kSerialName = "Image";
    using AssetVisual::AssetVisual;
};
struct SWFVisual : AssetVisual<SWFAsset> {
    static constexpr const char* kSerialName = "SWF";
    using AssetVisual::AssetVisual;
};
struct VideoVisual : AssetVisual<VideoAsset> {
    static constexpr const char* kSerialName = "Video";
    using AssetVisual::AssetVisual;
};
struct GIFVisual : AssetVisual<GIFAsset> {
    static constexpr const char* kSerialName = "GIF";
    using AssetVisual::AssetVisual;
};

// The boxes of a slide page's two renderings.
struct PPTSlideBoundingBoxes {
    BoundingBox withBg;
    BoundingBox withoutBg;
    template <class V>
    void Serialize(V& v) {
        v.Field(withBg, "withBg");
        v.Field(withoutBg, "withoutBg");
    }
    bool operator==(const PPTSlideBoundingBoxes&) const = default;
};

// A page imported from a slide deck, stored as two SWF renderings.
struct PPTSlide {
    static constexpr const char* kSerialName = "PPTSlide";
    serial::Ref<SWFAsset(serial::Version<1>)> swfWithBackground;
    serial::Ref<SWFAsset(serial::Version<1>)> swfWithoutBackground;
    std::optional<PPTSlideBoundingBoxes> boundingBoxes;  // none: the editor takes two zero boxes
    template <class V>
    void Serialize(V& v) {
        v.Field(swfWithBackground, "swfWithBackground");
        v.Field(swfWithoutBackground, "swfWithoutBackground");
        v.Field(boundingBoxes, "boundingBoxes");
    }
};

using SlideVisual = serial::Sum<ImageVisual, SWFVisual, VideoVisual, GIFVisual, PPTSlide>;

struct SlideText {
    std::string text;
    template <class V>
    void Serialize(V& v) {
        v.Field(text, "text");
    }
    bool operator==(const SlideText&) const = default;
};

struct StoredSlide {
    std::optional<SlideVisual> visual;
    std::optional<SlideText> text;
    std::string presenterNotes;
    template <class V>
    void Serialize(V& v) {
        v.Field(visual, "visual");
        v.Field(text, "text");
        v.Field(presenterNotes, "presenterNotes");
    }
};

struct DocumentContent {
    std::vector<StoredSlide> slides;  // in presentation order
    template <class V>
    void Serialize(V& v) {
        v.Field(slides, "slides");
    }
};

struct BrandKitLogo {
    std::string imageUrl;
    std::string linkUrl;
    template <class V>
    void Serialize(V& v) {
        v.Field(imageUrl, "imageUrl");
        v.Field(linkUrl, "linkUrl");
    }
    bool operator==(const BrandKitLogo&) const = default;
};

struct BrandKitFont {
    std::string url;
    FontStyle fontStyle = FontStyle::Regular;  // from version 9
    template <class V>
    void Serialize(V& v) {
        v.Field(url, "url");
        v.Field(fontStyle, "fontStyle", 9);
    }
    bool operator==(const BrandKitFont&) const = default;
};

// The brand kit as the brand-kit service describes it. Version 9 replaced the single font by
// title, subtitle and body fonts.
struct BrandKitData {
    std::string id;
    std::string name;
    std::optional<BrandKitLogo> logo;
    std::optional<BrandKitFont> titleFont;
    std::optional<BrandKitFont> subtitleFont;
    std::optional<BrandKitFont> bodyFont;
    std::optional<Palette> palette;
    std::optional<BrandKitFont> font;  // versions 1 to 8
    template <class V>
    void Serialize(V& v) {
        v.Field(id, "id");
        v.Field(name, "name");
        v.Field(logo, "logo");
        v.Field(titleFont, "titleFont", 9);
        v.Field(subtitleFont, "subtitleFont", 9);
        v.Field(bodyFont, "bodyFont", 9);
        v.Field(palette, "palette");
        v.Field(font, "font", 1, 9);
    }
    bool operator==(const BrandKitData&) const = default;
};

// The brand kit with the assets that hold its downloaded files.
struct StoredBrandKit {
    BrandKitData data;
    serial::OptionalRef<FontAsset(serial::Version<9>)> titleFont;
    serial::OptionalRef<FontAsset(serial::Version<9>)> subtitleFont;
    serial::OptionalRef<FontAsset(serial::Version<9>)> bodyFont;
    serial::OptionalRef<ImageAsset(serial::Version<1>)> logo;
    serial::OptionalRef<FontAsset(serial::Version<1>)> font;  // versions 1 to 8
    template <class V>
    void Serialize(V& v) {
        v.Field(data, "data");
        v.Field(titleFont, "titleFont", 9);
        v.Field(subtitleFont, "subtitleFont", 9);
        v.Field(bodyFont, "bodyFont", 9);
        v.Field(logo, "logo");
        v.Field(font, "font", 1, 9);
    }
};

using DocumentTemplate = serial::Sum<LegacyTemplate, Template>;

// An image or font that the template refers to by name.
struct TemplateAsset {
    std::string name;
    serial::Ref<ImageAsset(serial::Version<1>), FontAsset(serial::Version<1>)> asset;
    template <class V>
    void Serialize(V& v) {
        v.Field(name, "name");
        v.Field(asset, "asset");
    }
};

class JDocument : public serial::Referable<JDocument> {
public:
    static constexpr const char* kSerialName = "JDocument";
    DocumentContent content;
    std::optional<StoredBrandKit> brandKit;
    std::string creationId;
    DocumentTemplate templ;  // no alternative until set; a document cannot be written without it
    std::vector<TemplateAsset> templateAssets;

    template <class V>
    void Serialize(V& v) {
        v.Field(content, "content");
        v.Field(brandKit, "brandKit");
        v.Field(creationId, "creationId");
        v.Field(templ, "template");
        v.Field(templateAssets, "templateAssets");
    }
};

inline constexpr const char* kJDocumentDoctype = "JDocument";
inline constexpr int32_t kJDocumentVersion = 9;

// Holder of a stored editor document: reads every version up to the newest, writes the version it
// holds (set kJDocumentVersion before writing a freshly built document).
class JDocumentHolder : public serial::DocumentOf<JDocument> {
public:
    JDocumentHolder() : DocumentOf(kJDocumentDoctype, kJDocumentVersion) {}
};

}  // namespace lorimo::nimbo::internal::storage
