#pragma once
// The older JSON document model ("LorimoNimboDocument", versions up to 15), held in memory as read.
//
// Every type declares its stored fields once, in reading order, with the document versions in
// which each exists (since, until: the field is stored when since <= version < until). Fields
// outside the version keep the defaults given here. The serial framework reads, writes and
// registers the types from these declarations; the document storage converts the result into the
// current model.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/storage/model/StorageColor.h"
#include "engine/storage/model/StorageValues.h"
#include "foundation/Serial.h"

namespace lorimo::legacy::storage {

// ---- Colours stored as text ----

// Colour with alpha, stored as "#rrggbbaa", and opaque colour, stored as "#rrggbb": the same
// values and text forms as in the current model.
using RGBAColor = nimbo::internal::storage::RGBAColor;
using RGBColor = nimbo::internal::storage::RGBColor;

// ---- Enumerations (stored as one of their names) ----

enum class AspectRatio : int32_t { Landscape16x9 = 0, Square1x1 = 1, Portrait9x16 = 2 };
enum class ContentTag : int32_t { Main = 0, Title = 1 };
enum class VerticalAlignment : int32_t { Top = 0, Middle = 1, Bottom = 2 };
enum class FontStyle : int32_t { Regular = 0, Italic = 1, Bold = 2, BoldItalic = 3 };
// The EXIF orientations 1 to 8, 0 when none is known: the same names and numbers as in the current
// model (stored only from version 7, where the field "orientation" begins).
using ImageOrientation = nimbo::internal::storage::ImageOrientation;
enum class SlideBrightness : int32_t { Dark = 0, Light = 1, Mixed = 2 };
enum class TextAlignment : int32_t { Left = 0, Center = 1, Right = 2 };
enum class TextCaseStyle : int32_t { Normal = 0, Uppercase = 1 };

serial::EnumInfo DescribeSerialEnum(AspectRatio*);
serial::EnumInfo DescribeSerialEnum(ContentTag*);
serial::EnumInfo DescribeSerialEnum(VerticalAlignment*);
serial::EnumInfo DescribeSerialEnum(FontStyle*);
serial::EnumInfo DescribeSerialEnum(SlideBrightness*);
serial::EnumInfo DescribeSerialEnum(TextAlignment*);
serial::EnumInfo DescribeSerialEnum(TextCaseStyle*);

// ---- Object types, declared ahead for the references between them ----

struct Document;
struct GroupObject;
struct SWFObject;
struct ImageObject;
struct AnimImageObject;
struct SlideObject;
struct FocusAreaObject;
struct TextObject;
struct VideoObject;
struct SWFAsset;
struct ImageAsset;
struct GIFAsset;
struct VIGAsset;
struct FontAsset;
struct VideoAsset;
struct ColorAttribute;
struct GenerationInfo;

// First document version in which a reference or a variant accepts a type.
template <int N>
using Since = serial::Version<N>;

// Any scene object: group children, focus targets, path steps, keyed generation inputs.
using ObjectRef = serial::Ref<SWFObject(Since<2>), ImageObject(Since<2>), AnimImageObject(Since<6>),
                              SlideObject(Since<2>), FocusAreaObject(Since<2>), GroupObject(Since<2>),
                              TextObject(Since<2>), VideoObject(Since<14>)>;
// The main content of a generation input; null when none.
using MainContentRef = serial::OptionalRef<ImageObject(Since<9>), SlideObject(Since<9>), SWFObject(Since<9>),
                                           VideoObject(Since<14>), AnimImageObject(Since<15>)>;

// ---- Small records ----

struct Vector2f {
    float x = 0, y = 0;
    template <class F>
    void Serialize(F& f) {
        f.Field(x, "x", 2);
        f.Field(y, "y", 2);
    }
};

struct Vector2d {
    double x = 0, y = 0;
    template <class F>
    void Serialize(F& f) {
        f.Field(x, "x", 2);
        f.Field(y, "y", 2);
    }
};

struct Rect2f {
    float x = 0, y = 0, width = 0, height = 0;
    template <class F>
    void Serialize(F& f) {
        f.Field(x, "x", 10);
        f.Field(y, "y", 10);
        f.Field(width, "width", 10);
        f.Field(height, "height", 10);
    }
};

// No check relates the corners: min may exceed max.
struct Bounds2f {
    Vector2f min, max;
    template <class F>
    void Serialize(F& f) {
        f.Field(min, "min", 2);
        f.Field(max, "max", 2);
    }
};

// ---- Shared colours ----

// A colour stored once and shared by reference.
struct ColorAttribute : serial::Referable<ColorAttribute> {
    static constexpr const char* kSerialName = "ColorAttribute";
    RGBAColor value;
    template <class F>
    void Serialize(F& f) {
        f.Field(value, "value", 2);
    }
};

struct ColorAttributeRef {
    static constexpr const char* kSerialName = "ColorAttributeRef";
    serial::Ref<ColorAttribute(Since<2>)> ref;
    template <class F>
    void Serialize(F& f) {
        f.Field(ref, "ref", 2);
    }
};

// A colour, or a reference to a shared ColorAttribute.
using ColorValue = serial::Sum<RGBAColor(Since<2>), ColorAttributeRef(Since<2>)>;

// ---- Asset sources ----

// Imported from the local machine.
struct LocalAssetSource {
    static constexpr const char* kSerialName = "LocalAssetSource";
    template <class F>
    void Serialize(F&) {}
};

// Taken from the built-in asset library.
struct LibraryAssetSource {
    static constexpr const char* kSerialName = "LibraryAssetSource";
    std::string libraryAssetPath;
    template <class F>
    void Serialize(F& f) {
        f.Field(libraryAssetPath, "libraryAssetPath", 2);
    }
};

using LegacyAssetSource = serial::Sum<LocalAssetSource(Since<2>), LibraryAssetSource(Since<2>)>;

// What every asset type stores first.
struct AssetBase {
    LegacyAssetSource assetSource;
    template <class F>
    void SerializeAssetBase(F& f) {
        f.Field(assetSource, "assetSource", 2);
    }
};

// ---- Fields shared by every scene object ----

// Focusing the object shows the object itself.
struct FocusOnSelf {
    static constexpr const char* kSerialName = "FocusOnSelf";
    template <class F>
    void Serialize(F&) {}
};

struct WebcamModeDependentFocus {
    static constexpr const char* kSerialName = "WebcamModeDependentFocus";
    ObjectRef targetWithPresenter;  // shown when the presenter's camera picture is in view
    ObjectRef contentOnlyTarget;    // shown when only the content is in view
    template <class F>
    void Serialize(F& f) {
        f.Field(targetWithPresenter, "targetWithPresenter", 2);
        f.Field(contentOnlyTarget, "contentOnlyTarget", 2);
    }
};

using FocusingBehaviour = serial::Sum<FocusOnSelf(Since<2>), WebcamModeDependentFocus(Since<2>)>;

struct ObjectTransform {
    Vector2d translate;
    double rotate = 0;
    double scale = 0;
    template <class F>
    void Serialize(F& f) {
        f.Field(translate, "translate", 2);
        f.Field(rotate, "rotate", 2);
        f.Field(scale, "scale", 2);
    }
};

// The whole record exists from version 12 on; older objects keep these defaults.
struct ObjectShadow {
    bool enabled = false;
    Vector2f offset;
    float spread = 1.0f;
    float radius = 0;
    RGBAColor color{0, 0, 0, 255};
    template <class F>
    void Serialize(F& f) {
        f.Field(enabled, "enabled", 12);
        f.Field(offset, "offset", 12);
        f.Field(spread, "spread", 12);
        f.Field(radius, "radius", 12);
        f.Field(color, "color", 12);
    }
};

struct ObjectBase {
    FocusingBehaviour focusingBehaviour;
    ObjectTransform transform;
    bool isUserFocusable = false;
    float focusMargin = 0;
    template <class F>
    void SerializeObjectBase(F& f) {
        f.Field(focusingBehaviour, "focusingBehaviour", 2);
        f.Field(transform, "transform", 2);
        f.Field(isUserFocusable, "isUserFocusable", 2);
        f.Field(focusMargin, "focusMargin", 2);
    }
};

// ---- Scene objects ----

struct GroupObject : ObjectBase, serial::Referable<GroupObject> {
    static constexpr const char* kSerialName = "GroupObject";
    std::vector<ObjectRef> children;
    template <class F>
    void Serialize(F& f) {
        SerializeObjectBase(f);
        f.Field(children, "children", 2);
    }
};

struct SWFObject : ObjectBase, serial::Referable<SWFObject> {
    static constexpr const char* kSerialName = "SWFObject";
    std::optional<ColorValue> blend;  // before version 10; blend2 takes its place
    serial::Ref<SWFAsset(Since<2>)> asset;
    RGBAColor blend2;
    ObjectShadow shadow;
    float cornerRadius = 0;
    template <class F>
    void Serialize(F& f) {
        SerializeObjectBase(f);
        f.Field(asset, "asset", 2);
        f.Field(blend2, "blend2", 10);
        f.Field(cornerRadius, "cornerRadius", 12);
        f.Field(shadow, "shadow", 12);
        f.Field(blend, "blend", 2, 10);
    }
};

struct ImageObject : ObjectBase, serial::Referable<ImageObject> {
    static constexpr const char* kSerialName = "ImageObject";
    std::optional<ColorValue> blend;  // before version 10
    serial::Ref<ImageAsset(Since<2>)> asset;
    RGBAColor blend2;
    ObjectShadow shadow;
    float cornerRadius = 0;
    template <class F>
    void Serialize(F& f) {
        SerializeObjectBase(f);
        f.Field(asset, "asset", 2);
        f.Field(blend2, "blend2", 10);
        f.Field(cornerRadius, "cornerRadius", 12);
        f.Field(shadow, "shadow", 12);
        f.Field(blend, "blend", 2, 10);
    }
};

// An animated GIF picture; it has no shadow.
struct AnimImageObject : ObjectBase, serial::Referable<AnimImageObject> {
    static constexpr const char* kSerialName = "AnimImageObject";
    std::optional<ColorValue> blend;  // versions 6 to 9
    serial::Ref<GIFAsset(Since<6>)> asset;
    RGBAColor blend2;
    float cornerRadius = 0;
    template <class F>
    void Serialize(F& f) {
        SerializeObjectBase(f);
        f.Field(asset, "asset", 6);
        f.Field(blend2, "blend2", 10);
        f.Field(cornerRadius, "cornerRadius", 12);
        f.Field(blend, "blend", 6, 10);
    }
};

// Bounding boxes of a slide's two renderings.
struct SlideBoundingBoxes {
    Rect2f withBg, withoutBg;
    template <class F>
    void Serialize(F& f) {
        f.Field(withBg, "withBg", 15);
        f.Field(withoutBg, "withoutBg", 15);
    }
};

// A presentation slide, rendered once with and once without its own background.
struct SlideObject : ObjectBase, serial::Referable<SlideObject> {
    static constexpr const char* kSerialName = "SlideObject";
    std::optional<ColorValue> blend;  // before version 10
    serial::Ref<SWFAsset(Since<2>)> assetWithBackground;
    serial::Ref<SWFAsset(Since<2>)> assetWithoutBackground;
    RGBAColor blend2;
    SlideBrightness brightnessWithoutBackground = SlideBrightness::Dark;
    ObjectShadow shadow;
    float cornerRadius = 0;
    bool showBackground = false;
    std::optional<SlideBoundingBoxes> boundingBoxes;
    template <class F>
    void Serialize(F& f) {
        SerializeObjectBase(f);
        f.Field(assetWithoutBackground, "assetWithoutBackground", 2);
        f.Field(assetWithBackground, "assetWithBackground", 2);
        f.Field(blend2, "blend2", 10);
        f.Field(showBackground, "showBackground", 2);
        f.Field(brightnessWithoutBackground, "brightnessWithoutBackground", 2);
        f.Field(cornerRadius, "cornerRadius", 12);
        f.Field(shadow, "shadow", 12);
        f.Field(boundingBoxes, "boundingBoxes", 15);
        f.Field(blend, "blend", 2, 10);
    }
};

// An area of the canvas that can be focused; it shows nothing.
struct FocusAreaObject : ObjectBase, serial::Referable<FocusAreaObject> {
    static constexpr const char* kSerialName = "FocusAreaObject";
    Bounds2f bounds;
    template <class F>
    void Serialize(F& f) {
        SerializeObjectBase(f);
        f.Field(bounds, "bounds", 2);
    }
};

struct TextAttributes {
    TextAlignment alignment = TextAlignment::Left;
    TextCaseStyle caseStyle = TextCaseStyle::Normal;
    float hPaddingLeft = 0, hPaddingRight = 0, vPaddingTop = 0, vPaddingBottom = 0;
    float lineGap = 0;
    float letterSpacing = 0;
    float outerRounding = 0, innerRounding = 0;
    float vPadding = 0, hPadding = 0;  // before version 6; the four side paddings take their place
    template <class F>
    void Serialize(F& f) {
        f.Field(alignment, "alignment", 2);
        f.Field(hPaddingLeft, "hPaddingLeft", 6);
        f.Field(hPaddingRight, "hPaddingRight", 6);
        f.Field(vPaddingTop, "vPaddingTop", 6);
        f.Field(vPaddingBottom, "vPaddingBottom", 6);
        f.Field(lineGap, "lineGap", 2);
        f.Field(letterSpacing, "letterSpacing", 3);
        f.Field(caseStyle, "caseStyle", 4);
        f.Field(outerRounding, "outerRounding", 14);
        f.Field(innerRounding, "innerRounding", 14);
        f.Field(hPadding, "hPadding", 2, 6);
        f.Field(vPadding, "vPadding", 2, 6);
    }
};

// A pre-built glyph run of older documents.
struct TextGlyphRun {
    float scale = 0;
    Vector2f translate;
    std::vector<int32_t> data;
    template <class F>
    void Serialize(F& f) {
        f.Field(scale, "scale", 5);
        f.Field(translate, "translate", 5);
        f.Field(data, "data", 5);
    }
};

struct TextBackgroundShape {
    std::vector<float> data;
    template <class F>
    void Serialize(F& f) {
        f.Field(data, "data", 5);
    }
};

struct TextObject : ObjectBase, serial::Referable<TextObject> {
    static constexpr const char* kSerialName = "TextObject";
    ColorValue textColor;                       // before version 10; textColor2 takes its place
    std::optional<ColorValue> backgroundColor;  // before version 10; backgroundColor2 takes its place
    std::vector<TextGlyphRun> glyphRuns;        // versions 5 to 12
    float fitAspect = 0;                        // before version 13
    std::string text;
    TextAttributes textAttributes;
    VerticalAlignment verticalAlignment = VerticalAlignment::Top;
    FontStyle fontStyle = FontStyle::Regular;
    serial::Ref<FontAsset(Since<2>)> font;
    RGBAColor textColor2;
    std::optional<RGBAColor> backgroundColor2;
    std::vector<TextBackgroundShape> backgroundShapes;
    Bounds2f bounds;
    ObjectShadow textShadow;
    ObjectShadow textBackgroundShadow;
    template <class F>
    void Serialize(F& f) {
        SerializeObjectBase(f);
        f.Field(text, "text", 2);
        f.Field(textAttributes, "textAttributes", 2);
        f.Field(textColor2, "textColor2", 10);
        f.Field(backgroundColor2, "backgroundColor2", 10);
        f.Field(font, "font", 2);
        f.Field(bounds, "bounds", 5);
        f.Field(backgroundShapes, "backgroundShapes", 5);
        f.Field(textShadow, "textShadow", 12);
        f.Field(textBackgroundShadow, "textBackgroundShadow", 12);
        f.Field(verticalAlignment, "verticalAlignment", 13);
        f.Field(fontStyle, "fontStyle", 13);
        f.Field(textColor, "textColor", 2, 10);
        f.Field(backgroundColor, "backgroundColor", 2, 10);
        f.Field(glyphRuns, "glyphRuns", 5, 13);
        f.Field(fitAspect, "fitAspect", 2, 13);
    }
};

struct VideoObject : ObjectBase, serial::Referable<VideoObject> {
    static constexpr const char* kSerialName = "VideoObject";
    serial::Ref<VideoAsset(Since<14>)> asset;
    ObjectShadow shadow;
    float cornerRadius = 0;
    template <class F>
    void Serialize(F& f) {
        SerializeObjectBase(f);
        f.Field(asset, "asset", 14);
        f.Field(shadow, "shadow", 14);
        f.Field(cornerRadius, "cornerRadius", 14);
    }
};

// ---- Assets ----

struct SWFAsset : serial::Referable<SWFAsset>, AssetBase {
    static constexpr const char* kSerialName = "SWFAsset";
    std::string filepath;
    Bounds2f modelBounds;  // in the SWF content's own coordinates
    template <class F>
    void Serialize(F& f) {
        SerializeAssetBase(f);
        f.Field(filepath, "filepath", 2);
        f.Field(modelBounds, "modelBounds", 2);
    }
};

struct ImageAsset : serial::Referable<ImageAsset>, AssetBase {
    static constexpr const char* kSerialName = "ImageAsset";
    std::string filepath;
    ImageOrientation orientation = ImageOrientation::None;
    int32_t width = 0;
    int32_t height = 0;
    bool isIcon = false;
    template <class F>
    void Serialize(F& f) {
        SerializeAssetBase(f);
        f.Field(filepath, "filepath", 2);
        f.Field(width, "width", 2);
        f.Field(height, "height", 2);
        f.Field(orientation, "orientation", 7);
        f.Field(isIcon, "isIcon", 12);
    }
};

// One mip level of an animated GIF, in the engine's animated-image format.
struct VIGAsset : serial::Referable<VIGAsset>, AssetBase {
    static constexpr const char* kSerialName = "VIGAsset";
    std::string filepath;
    int32_t width = 0;
    int32_t height = 0;
    template <class F>
    void Serialize(F& f) {
        SerializeAssetBase(f);
        f.Field(filepath, "filepath", 6);
        f.Field(width, "width", 6);
        f.Field(height, "height", 6);
    }
};

struct GIFAsset : serial::Referable<GIFAsset>, AssetBase {
    static constexpr const char* kSerialName = "GIFAsset";
    std::string filepath;
    int32_t width = 0;
    int32_t height = 0;
    std::vector<serial::Ref<VIGAsset(Since<6>)>> mipLevels;
    template <class F>
    void Serialize(F& f) {
        SerializeAssetBase(f);
        f.Field(filepath, "filepath", 6);
        f.Field(width, "width", 6);
        f.Field(height, "height", 6);
        f.Field(mipLevels, "mipLevels", 6);
    }
};

// Vertical metrics in font design units, stored with the asset in versions 5 to 12.
struct FontAssetMetrics {
    int32_t unitsPerEm = 0, ascent = 0, descent = 0, lineGap = 0;
    template <class F>
    void Serialize(F& f) {
        f.Field(unitsPerEm, "unitsPerEm", 5);
        f.Field(ascent, "ascent", 5);
        f.Field(descent, "descent", 5);
        f.Field(lineGap, "lineGap", 5);
    }
};

struct FontAsset : serial::Referable<FontAsset>, AssetBase {
    static constexpr const char* kSerialName = "FontAsset";
    FontAssetMetrics metrics;
    std::string filepath;
    template <class F>
    void Serialize(F& f) {
        SerializeAssetBase(f);
        f.Field(filepath, "filepath", 2);
        f.Field(metrics, "metrics", 5, 13);
    }
};

struct VideoAsset : serial::Referable<VideoAsset>, AssetBase {
    static constexpr const char* kSerialName = "VideoAsset";
    std::string filepath;
    int32_t width = 0;
    int32_t height = 0;
    template <class F>
    void Serialize(F& f) {
        SerializeAssetBase(f);
        f.Field(filepath, "filepath", 14);
        f.Field(width, "width", 14);
        f.Field(height, "height", 14);
    }
};

// ---- How a document was generated from a template ----

struct BrandKitLogo {
    std::string imageUrl;
    std::string linkUrl;
    template <class F>
    void Serialize(F& f) {
        f.Field(imageUrl, "imageUrl", 10);
        f.Field(linkUrl, "linkUrl", 10);
    }
};

struct BrandKitFont {
    std::string url;
    template <class F>
    void Serialize(F& f) {
        f.Field(url, "url", 10);
    }
};

struct BrandKitPalette {
    RGBColor primary, secondary, accent, text;
    template <class F>
    void Serialize(F& f) {
        f.Field(primary, "primary", 10);
        f.Field(secondary, "secondary", 10);
        f.Field(accent, "accent", 10);
        f.Field(text, "text", 10);
    }
};

struct BrandKitData {
    std::string id;
    std::string name;
    std::optional<BrandKitLogo> logo;
    std::optional<BrandKitFont> font;
    std::optional<BrandKitPalette> palette;
    template <class F>
    void Serialize(F& f) {
        f.Field(id, "id", 10);
        f.Field(name, "name", 10);
        f.Field(logo, "logo", 10);
        f.Field(font, "font", 10);
        f.Field(palette, "palette", 10);
    }
};

struct GenerationBrandKit {
    BrandKitData data;
    serial::OptionalRef<FontAsset(Since<10>)> font;
    serial::OptionalRef<ImageAsset(Since<11>)> logo;
    template <class F>
    void Serialize(F& f) {
        f.Field(data, "data", 10);
        f.Field(font, "font", 10);
        f.Field(logo, "logo", 11);
    }
};

// An object of a template input keyed by its role (documents before version 9).
struct GenerationInputObject {
    ContentTag key = ContentTag::Main;
    ObjectRef value;
    template <class F>
    void Serialize(F& f) {
        f.Field(key, "key", 2);
        f.Field(value, "value", 2);
    }
};

// Before version 9 an input holds only "objects"; from version 9 only the other three.
struct GenerationInput {
    MainContentRef main;
    serial::OptionalRef<TextObject(Since<9>)> title;
    std::string presenterNote;
    std::vector<GenerationInputObject> objects;
    template <class F>
    void Serialize(F& f) {
        f.Field(main, "main", 9);
        f.Field(title, "title", 9);
        f.Field(presenterNote, "presenterNote", 9);
        f.Field(objects, "objects", 2, 9);
    }
};

struct GenerationTemplateInfo {
    std::string type;
    int32_t seed = 0;
    template <class F>
    void Serialize(F& f) {
        f.Field(type, "type", 2);
        f.Field(seed, "seed", 2);
    }
};

struct GenerationInfo : serial::Referable<GenerationInfo> {
    static constexpr const char* kSerialName = "GenerationInfo";
    std::string templateName;
    std::optional<GenerationBrandKit> brandKit;
    serial::Ref<GroupObject(Since<2>)> root;
    std::vector<GenerationInput> inputs;
    GenerationTemplateInfo templateInfo;             // before version 9
    serial::Ref<ColorAttribute(Since<2>)> tintColor;  // before version 9
    template <class F>
    void Serialize(F& f) {
        f.Field(templateName, "templateName", 9);
        f.Field(brandKit, "brandKit", 10);
        f.Field(root, "root", 2);
        f.Field(inputs, "inputs", 2);
        f.Field(templateInfo, "templateInfo", 2, 9);
        f.Field(tintColor, "tintColor", 2, 9);
    }
};

// ---- The document ----

struct StaticBackground {
    static constexpr const char* kSerialName = "StaticBackground";
    serial::OptionalRef<ImageAsset(Since<2>)> backgroundAsset;
    RGBAColor blend;
    template <class F>
    void Serialize(F& f) {
        f.Field(backgroundAsset, "backgroundAsset", 2);
        f.Field(blend, "blend", 10);
    }
};

using DocumentBackground = serial::Sum<StaticBackground(Since<2>)>;

struct PathStep {
    static constexpr const char* kSerialName = "PathStep";
    ObjectRef target;
    template <class F>
    void Serialize(F& f) {
        f.Field(target, "target", 2);
    }
};

using PathEntry = serial::Sum<PathStep(Since<2>)>;

// Inside an engaged logo the image reference is required.
struct DocumentLogo {
    serial::Ref<ImageAsset(Since<10>)> logoAsset;
    Rect2f normalizedRect;
    template <class F>
    void Serialize(F& f) {
        f.Field(logoAsset, "logoAsset", 10);
        f.Field(normalizedRect, "normalizedRect", 10);
    }
};

struct DocumentContent {
    bool isFreeNavigationEnabled = false;  // before version 14
    Vector2f webcameraCenter;
    serial::Ref<GroupObject(Since<2>)> rootObject;
    serial::OptionalRef<GenerationInfo(Since<2>)> generationInfo;
    DocumentBackground background;
    std::optional<DocumentLogo> logo;
    std::vector<PathEntry> path;
    AspectRatio aspectRatio = AspectRatio::Landscape16x9;
    template <class F>
    void Serialize(F& f) {
        f.Field(webcameraCenter, "webcameraCenter", 2);
        f.Field(rootObject, "rootObject", 2);
        f.Field(generationInfo, "generationInfo", 2);
        f.Field(background, "background", 2);
        f.Field(path, "path", 2);
        f.Field(aspectRatio, "aspectRatio", 2);
        f.Field(isFreeNavigationEnabled, "isFreeNavigationEnabled", 2, 14);
        f.Field(logo, "logo", 10);
    }
};

// The root object of every legacy document. Documents of versions 0 and 1 store no fields.
struct Document : serial::Referable<Document> {
    static constexpr const char* kSerialName = "Document";
    std::string creationId;
    DocumentContent nimbo;
    template <class F>
    void Serialize(F& f) {
        f.Field(creationId, "creationId", 2);
        f.Field(nimbo, "nimbo", 2);
    }
};

}  // namespace lorimo::legacy::storage
