#include "engine/viewer/scene/MediaEntities.h"

#include <cmath>

#include "engine/document/StyleProperties.h"
#include "engine/viewer/scene/Scene.h"
#include "foundation/Log.h"

namespace lorimo::viewer {
namespace tl = tinyldom2;

namespace {

const FontTable& FontsOf(const Scene* scene) {
    static const FontTable kNoFonts;
    return scene ? scene->GetFontTable() : kNoFonts;
}

// Model VAlignment entries in table order: bottom, middle, top.
int32_t VerticalAlignmentOf(const tl::VAlignment& value) {
    if (value.extensionLevel() == 2) return HasTextComponent::kTop;
    switch (value.index) {
        case 0: return HasTextComponent::kBottom;
        case 1: return HasTextComponent::kMiddle;
        default: return HasTextComponent::kTop;
    }
}

Box2f Centred(float w, float h) {
    const float hx = w * 0.5f, hy = h * 0.5f;
    return Box2f(-hx, -hy, hx, hy);
}

}  // namespace

MediaAssetComponent::MediaAssetComponent(const tl::MediaAsset& asset)
    : MediaAsset(StringOrEmpty(asset.assetSourceFilename()), StringOrEmpty(asset.onlineAssetId()),
                 StringOrEmpty(asset.offlineAssetId()), StringOrEmpty(asset.onlineAssetUrl())) {}

TransformedImageComponent::TransformedImageComponent(const tl::TransformedImage& image)
    : width(image.width()),
      height(image.height()),
      imageScaleX(image.imageScaleX()),
      imageScaleY(image.imageScaleY()),
      isFlipped(image.isFlipped()) {
    if (const auto& m = image.mask()) {
        mask = Box2f(static_cast<float>(m->x), static_cast<float>(m->y), static_cast<float>(m->x + m->w),
                     static_cast<float>(m->y + m->h));
        hasMask = true;
    }
}

glm::vec2 TransformedImageComponent::GetImageCenter() const {
    if (!hasMask) return glm::vec2(static_cast<float>(width) * 0.5f, static_cast<float>(height) * 0.5f);
    glm::vec2 c = mask.GetCenter();
    if (isFlipped) c.x = static_cast<float>(width) - c.x;
    return c;
}

Box2f TransformedImageComponent::GetScaledImageBounds() const {
    const double w = hasMask ? mask.GetWidth() : width;
    const double h = hasMask ? mask.GetHeight() : height;
    return Centred(static_cast<float>(w * imageScaleX), static_cast<float>(h * imageScaleY));
}

SwfGraphicsComponent::SwfGraphicsComponent(const tl::SwfGraphics& swf) : TransformedImageComponent(swf) {
    if (swf.swfBoundsLeft() && swf.swfBoundsTop()) swfOrigin.emplace(*swf.swfBoundsLeft(), *swf.swfBoundsTop());
}

Box2f SwfGraphicsComponent::GetSwfBounds() const {
    if (hasMask) return Centred(mask.GetWidth(), mask.GetHeight());
    return Centred(static_cast<float>(width * imageScaleX), static_cast<float>(height * imageScaleY));
}

PdfComponent::PdfComponent(const tl::Pdf& pdf)
    : TransformedImageComponent(pdf),
      transparent(pdf.transparent()),
      pdfBoundsLeft(pdf.pdfBoundsLeft()),
      pdfBoundsTop(pdf.pdfBoundsTop()),
      pageNumber(pdf.pageNumber()) {}

HasImageCornerRadiusComponent::HasImageCornerRadiusComponent(tl::StyleRef style)
    : imageCornerRadius(tl::resolveStyleImageCornerRadius(style)) {}

HasOpacityComponent::HasOpacityComponent(tl::StyleRef style) : opacity(tl::resolveStyleOpacity(style)) {}

HasFontComponent::HasFontComponent(tl::StyleRef style, const FontTable& fonts, const ConversionFlags& flags)
    : displayBackground(tl::resolveStyleDisplayBackground(style)),
      backgroundAlpha(tl::resolveStyleBackgroundAlpha(style)),
      backgroundPadding(tl::resolveStyleBackgroundPadding(style)),
      backgroundPaddingHorizontal(tl::resolveStyleDeprecatedBackgroundPaddingHorizontal(style)),
      backgroundPaddingVertical(tl::resolveStyleDeprecatedBackgroundPaddingVertical(style)),
      backgroundCornerRadius(tl::resolveStyleBackgroundCornerRadius(style)),
      color(ToColor24(tl::resolveStyleColor(style))),
      backgroundColor(ToColor24(tl::resolveStyleBackgroundColor(style))),
      font(ResolveFontFace(fonts, tl::resolveStyleFontClass(style))) {
    if (!flags.flags[0]) {
        backgroundPaddingHorizontal = backgroundPadding;
        backgroundPaddingVertical = backgroundPadding;
    }
}

RichTextSpanStyle HasTextComponent::BaseSpanStyle() const {
    RichTextSpanStyle base;
    base.face = FontFaceId(font.family, font.bold, font.italic);
    base.color = Color32(color.r, color.g, color.b, 255);
    base.fontSize = 24.0f;
    base.letterSpacing = 0.0f;
    base.underline = false;
    return base;
}

HasTextComponent::HasTextComponent(tl::StyleRef style, const FontTable& fonts, const ConversionFlags& flags,
                                   const tl::Text& text)
    : HasFontComponent(style, fonts, flags) {
    if (!(text.width < 0)) layoutWidth_ = text.width;  // NaN counts as not negative
    links_ = DetectTextLinks(text);
    legacyTextScale_ = flags.flags[1];
    legacyTextSnapping_ = flags.flags[2];
    bidirectional_ = false;
    overhangBug_ = true;
    extraLineGap_ = true;
    verticalAlignment_ = kTop;
    std::vector<std::pair<int64_t, int64_t>> forced;
    forced.reserve(links_.size());
    for (const LinkRange& link : links_) forced.emplace_back(link.start, link.length);
    richText_ = BuildLegacyRichText(text, forced, BaseSpanStyle(), bidirectional_);
}

HasTextComponent::HasTextComponent(tl::StyleRef style, const FontTable& fonts, const ConversionFlags& flags,
                                   const tl::RichText& text, const std::string& id)
    : HasFontComponent(style, fonts, flags) {
    links_ = CollectHyperlinks(text);
    bidirectional_ = text.bidirectional();
    overhangBug_ = text.overhangBug();
    extraLineGap_ = text.extraLineGap();
    verticalAlignment_ = VerticalAlignmentOf(text.valignment());

    const bool hasWidth = text.width() && !(*text.width() < 0);
    const double width = hasWidth ? *text.width() : 0.0;
    // A NaN width is present but fails "at least 0".
    if (text.autofit() && hasWidth && width >= 0) {
        layoutWidth_ = text.autofit()->wrap();
        autofitSize_.emplace(width, text.autofit()->height());
    } else {
        if (text.autofit()) LogFormat(LOG_WARN, "HasTextComponent: invalid width property for autofit text: %s", id);
        if (hasWidth) layoutWidth_ = width;
    }
    richText_ = BuildRichText(text, BaseSpanStyle(), bidirectional_);
}

ZImage::ZImage(Scene* scene, const tl::ZImage& object, tl::StyleRef style)
    : ZObject(scene, object, style, ColorFilterOfStyle(style), kZImage),
      MediaAssetComponent(object),
      PossiblyPlaceholderComponent(object),
      ImageComponent(object),
      HasHyperlinkComponent(object),
      LockableComponent(object),
      HasShadowComponent(style),
      HasImageCornerRadiusComponent(style),
      HasOpacityComponent(style) {}

ZSwfGraphics::ZSwfGraphics(Scene* scene, const tl::ZSwfGraphics& object, tl::StyleRef style,
                           const ConversionFlags& flags)
    : ZObject(scene, object, style, ColorFilterOfStyle(style), kZSwfGraphics),
      MediaAssetComponent(object),
      PossiblyPlaceholderComponent(object),
      SwfGraphicsComponent(object),
      HasHyperlinkComponent(object),
      LockableComponent(object),
      HasShadowComponent(style),
      swfFlag2_(flags.flags[2]),
      swfFlag3_(flags.flags[3]) {}

ZPdf::ZPdf(Scene* scene, const tl::ZPdf& object, tl::StyleRef style)
    : ZObject(scene, object, style, ColorFilterOfStyle(style), kZPdf),
      MediaAssetComponent(object),
      PdfComponent(object),
      PossiblyPlaceholderComponent(object),
      HasHyperlinkComponent(object),
      LockableComponent(object),
      HasShadowComponent(style) {}

template <class DocumentPdf>
ZPdfPage::ZPdfPage(Scene* scene, const DocumentPdf& object, tl::StyleRef style, int32_t type)
    : ZObject(scene, object, style, ColorFilterOfStyle(style), type),
      MediaAssetComponent(object),
      PdfComponent(object),
      HasHyperlinkComponent(object),
      LockableComponent(object),
      HasShadowComponent(style) {}

ZChartPdf::ZChartPdf(Scene* scene, const tl::ZChartPdf& object, tl::StyleRef style)
    : ZPdfPage(scene, object, style, kZChartPdf) {}

ZSlide::ZSlide(Scene* scene, const tl::ZSlide& object, tl::StyleRef style) : ZPdfPage(scene, object, style, kZSlide) {}

ZAnimatedImage::ZAnimatedImage(Scene* scene, const tl::ZAnimatedImage& object, tl::StyleRef style)
    : ZObject(scene, object, style, ColorFilterOfStyle(style), kZAnimatedImage),
      HasMediaAssetIdComponent(object),
      HasHyperlinkComponent(object),
      LockableComponent(object) {}

int32_t VideoSourceKindOf(const std::string& videoType) {
    if (videoType == "youtube") return kVideoYoutube;
    if (videoType == "vimeo") return kVideoVimeo;
    if (videoType == "video") return kVideoFile;
    return kVideoOther;
}

ZVideo::ZVideo(Scene* scene, const tl::ZVideo& object, tl::StyleRef style, int32_t type)
    : ZObject(scene, object, style, Color(), type),
      MediaAssetComponent(object),
      LockableComponent(object),
      HasShadowComponent(style),
      sourceKind_(VideoSourceKindOf(object.videoType())),
      letterboxYoutubeThumbnail_(object.letterboxYoutubeThumbnail()),
      startTime_(object.startTime().value_or(0)) {}

Box2f ZVideo::GetLocalBounds() const {
    return sourceKind_ == kVideoFile ? Box2f(-240.0f, -135.0f, 240.0f, 135.0f) : Box2f(-160.0f, -120.0f, 160.0f, 120.0f);
}

ZVideoExternal::ZVideoExternal(Scene* scene, const tl::ZVideo& object, tl::StyleRef style)
    : ZVideo(scene, object, style, kZVideoExternal) {}

ZVideoEmbedded::ZVideoEmbedded(Scene* scene, const tl::ZVideo& object, tl::StyleRef style)
    : ZVideo(scene, object, style, kZVideoEmbedded) {}

ZText::ZText(Scene* scene, const tl::ZText& object, tl::StyleRef style, const ConversionFlags& flags)
    : ZObject(scene, object, style, ColorFilterOfStyle(style), kZText),
      HasTextComponent(style, FontsOf(scene), flags, object.text()),
      PossiblyPlaceholderComponent(object),
      LockableComponent(object),
      HasShadowComponent(style) {}

ZRichText::ZRichText(Scene* scene, const tl::ZRichText& object, tl::StyleRef style, const ConversionFlags& flags)
    : ZObject(scene, object, style, ColorFilterOfStyle(style), kZRichText),
      HasTextComponent(style, FontsOf(scene), flags, object.text(), object.id()),
      PossiblyPlaceholderComponent(object),
      LockableComponent(object),
      HasShadowComponent(style) {}

}  // namespace lorimo::viewer
