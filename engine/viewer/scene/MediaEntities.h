#pragma once
// Scene objects that show media or text (images, SWF graphics, PDF pages, chart PDFs, slides,
// animated images, videos, plain and rich texts) and the components that describe them.

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/text/richtext/RichText.h"
#include "engine/viewer/scene/Conversion.h"
#include "engine/viewer/scene/MediaAsset.h"
#include "engine/viewer/scene/SceneEntity.h"

namespace lorimo::viewer {

struct MediaAssetComponent : MediaAsset {
    MediaAssetComponent() = default;
    explicit MediaAssetComponent(const tinyldom2::MediaAsset& asset);
};

struct HasMediaAssetIdComponent {
    std::string mediaAssetId;
    explicit HasMediaAssetIdComponent(const tinyldom2::HasMediaAssetId& m) : mediaAssetId(m.mediaAssetId()) {}
};

struct TransformedImageComponent {
    double width = 0;
    double height = 0;
    double imageScaleX = 1;
    double imageScaleY = 1;
    bool isFlipped = false;
    Box2f mask;
    bool hasMask = false;
    TransformedImageComponent() = default;
    explicit TransformedImageComponent(const tinyldom2::TransformedImage& image);
    // The centre of the shown part of the image, in image coordinates.
    glm::vec2 GetImageCenter() const;
    // (width, height) of the mask when there is one, else of the image; the image scale applied.
    Box2f GetScaledImageBounds() const;
};

struct ImageComponent : TransformedImageComponent {
    using TransformedImageComponent::TransformedImageComponent;
};

struct SwfGraphicsComponent : TransformedImageComponent {
    std::optional<std::pair<double, double>> swfOrigin;  // (left, top) when both are given
    SwfGraphicsComponent() = default;
    explicit SwfGraphicsComponent(const tinyldom2::SwfGraphics& swf);
    // A mask is taken as it is: the image scale does not apply to it.
    Box2f GetSwfBounds() const;
};

struct PdfComponent : TransformedImageComponent {
    bool transparent = false;
    double pdfBoundsLeft = 0;
    double pdfBoundsTop = 0;
    int32_t pageNumber = 1;
    explicit PdfComponent(const tinyldom2::Pdf& pdf);
};

struct HasImageCornerRadiusComponent {
    double imageCornerRadius = 0;
    explicit HasImageCornerRadiusComponent(tinyldom2::StyleRef style);
};

struct HasOpacityComponent {
    double opacity = 1;
    explicit HasOpacityComponent(tinyldom2::StyleRef style);
};

struct HasFontComponent {
    bool displayBackground = false;
    double backgroundAlpha = 0;
    double backgroundPadding = 0;
    double backgroundPaddingHorizontal = 0;
    double backgroundPaddingVertical = 0;
    double backgroundCornerRadius = 0;
    Color24 color;
    Color24 backgroundColor;
    FontFaceId font;
    HasFontComponent(tinyldom2::StyleRef style, const FontTable& fonts, const ConversionFlags& flags);
};

class HasTextComponent : public HasFontComponent {
public:
    enum VerticalAlignment : int32_t { kTop = 0, kMiddle = 1, kBottom = 2 };

    // A plain text.
    HasTextComponent(tinyldom2::StyleRef style, const FontTable& fonts, const ConversionFlags& flags,
                     const tinyldom2::Text& text);
    // A rich text; `id` names the object in warnings.
    HasTextComponent(tinyldom2::StyleRef style, const FontTable& fonts, const ConversionFlags& flags,
                     const tinyldom2::RichText& text, const std::string& id);

    // Nothing when the text could not be built (the builder logged why).
    const std::optional<RichText>& GetRichText() const { return richText_; }
    const std::optional<double>& GetLayoutWidth() const { return layoutWidth_; }
    const std::optional<std::pair<double, double>>& GetAutofitSize() const { return autofitSize_; }
    const std::vector<LinkRange>& GetLinks() const { return links_; }
    bool IsLegacyTextScale() const { return legacyTextScale_; }
    bool IsLegacyTextSnapping() const { return legacyTextSnapping_; }
    bool IsBidirectional() const { return bidirectional_; }
    bool HasOverhangBug() const { return overhangBug_; }
    bool HasExtraLineGap() const { return extraLineGap_; }
    int32_t GetVerticalAlignment() const { return verticalAlignment_; }

private:
    RichTextSpanStyle BaseSpanStyle() const;

    std::optional<RichText> richText_;
    std::optional<double> layoutWidth_;
    std::optional<std::pair<double, double>> autofitSize_;
    std::vector<LinkRange> links_;
    bool legacyTextScale_ = false;
    bool legacyTextSnapping_ = false;
    bool bidirectional_ = false;
    bool overhangBug_ = true;
    bool extraLineGap_ = true;
    int32_t verticalAlignment_ = kTop;
};

class ZImage final : public ZObject,
                     public MediaAssetComponent,
                     public PossiblyPlaceholderComponent,
                     public ImageComponent,
                     public HasHyperlinkComponent,
                     public LockableComponent,
                     public HasShadowComponent,
                     public HasImageCornerRadiusComponent,
                     public HasOpacityComponent {
public:
    ZImage(Scene* scene, const tinyldom2::ZImage& object, tinyldom2::StyleRef style);
    Box2f GetLocalBounds() const override { return GetScaledImageBounds(); }
    bool IsFlipped() const override { return isFlipped; }
    HasHyperlinkComponent* GetHyperlinkComponent() override { return this; }
    PossiblyPlaceholderComponent* GetPossiblyPlaceholderComponent() override { return this; }
    LockableComponent* GetLockableComponent() override { return this; }
    HasShadowComponent* GetShadowComponent() override { return this; }
};

class ZSwfGraphics final : public ZObject,
                           public MediaAssetComponent,
                           public PossiblyPlaceholderComponent,
                           public SwfGraphicsComponent,
                           public HasHyperlinkComponent,
                           public LockableComponent,
                           public HasShadowComponent {
public:
    ZSwfGraphics(Scene* scene, const tinyldom2::ZSwfGraphics& object, tinyldom2::StyleRef style,
                 const ConversionFlags& flags);
    Box2f GetLocalBounds() const override { return GetSwfBounds(); }
    bool IsFlipped() const override { return isFlipped; }
    HasHyperlinkComponent* GetHyperlinkComponent() override { return this; }
    PossiblyPlaceholderComponent* GetPossiblyPlaceholderComponent() override { return this; }
    LockableComponent* GetLockableComponent() override { return this; }
    HasShadowComponent* GetShadowComponent() override { return this; }
    bool GetSwfFlag2() const { return swfFlag2_; }
    bool GetSwfFlag3() const { return swfFlag3_; }

private:
    bool swfFlag2_;
    bool swfFlag3_;
};

class ZPdf final : public ZObject,
                   public MediaAssetComponent,
                   public PdfComponent,
                   public PossiblyPlaceholderComponent,
                   public HasHyperlinkComponent,
                   public LockableComponent,
                   public HasShadowComponent {
public:
    ZPdf(Scene* scene, const tinyldom2::ZPdf& object, tinyldom2::StyleRef style);
    Box2f GetLocalBounds() const override { return GetScaledImageBounds(); }
    bool IsFlipped() const override { return isFlipped; }
    HasHyperlinkComponent* GetHyperlinkComponent() override { return this; }
    PossiblyPlaceholderComponent* GetPossiblyPlaceholderComponent() override { return this; }
    LockableComponent* GetLockableComponent() override { return this; }
    HasShadowComponent* GetShadowComponent() override { return this; }
};

// Chart PDFs and imported slides: a PDF page without placeholder fields.
class ZPdfPage : public ZObject,
                 public MediaAssetComponent,
                 public PdfComponent,
                 public HasHyperlinkComponent,
                 public LockableComponent,
                 public HasShadowComponent {
public:
    Box2f GetLocalBounds() const override { return GetScaledImageBounds(); }
    bool IsFlipped() const override { return isFlipped; }
    HasHyperlinkComponent* GetHyperlinkComponent() override { return this; }
    LockableComponent* GetLockableComponent() override { return this; }
    HasShadowComponent* GetShadowComponent() override { return this; }

protected:
    template <class DocumentPdf>
    ZPdfPage(Scene* scene, const DocumentPdf& object, tinyldom2::StyleRef style, int32_t type);
};

class ZChartPdf final : public ZPdfPage {
public:
    ZChartPdf(Scene* scene, const tinyldom2::ZChartPdf& object, tinyldom2::StyleRef style);
};

class ZSlide final : public ZPdfPage {
public:
    ZSlide(Scene* scene, const tinyldom2::ZSlide& object, tinyldom2::StyleRef style);
};

class ZAnimatedImage final : public ZObject,
                             public HasMediaAssetIdComponent,
                             public HasHyperlinkComponent,
                             public LockableComponent {
public:
    ZAnimatedImage(Scene* scene, const tinyldom2::ZAnimatedImage& object, tinyldom2::StyleRef style);
    Box2f GetLocalBounds() const override { return Box2f(0.0f, 0.0f, 1.0f, 1.0f); }
    HasHyperlinkComponent* GetHyperlinkComponent() override { return this; }
    LockableComponent* GetLockableComponent() override { return this; }
};

enum VideoSourceKind : int32_t { kVideoYoutube = 0, kVideoFile = 1, kVideoVimeo = 2, kVideoOther = 3 };
int32_t VideoSourceKindOf(const std::string& videoType);

class ZVideo : public ZObject, public MediaAssetComponent, public LockableComponent, public HasShadowComponent {
public:
    Box2f GetLocalBounds() const override;
    LockableComponent* GetLockableComponent() override { return this; }
    HasShadowComponent* GetShadowComponent() override { return this; }
    int32_t GetSourceKind() const { return sourceKind_; }
    bool GetLetterboxYoutubeThumbnail() const { return letterboxYoutubeThumbnail_; }
    int32_t GetStartTime() const { return startTime_; }
    void SetDownloadAllowed(bool allowed) { downloadAllowed_ = allowed; }
    bool IsDownloadAllowed() const { return downloadAllowed_; }

protected:
    ZVideo(Scene* scene, const tinyldom2::ZVideo& object, tinyldom2::StyleRef style, int32_t type);

private:
    int32_t sourceKind_;
    bool letterboxYoutubeThumbnail_;
    int32_t startTime_;
    bool downloadAllowed_ = true;
};

class ZVideoExternal final : public ZVideo {
public:
    ZVideoExternal(Scene* scene, const tinyldom2::ZVideo& object, tinyldom2::StyleRef style);
    void SetPlayButtonEnabled(bool enabled) { playButtonEnabled_ = enabled; }
    bool IsPlayButtonEnabled() const { return playButtonEnabled_; }

private:
    bool playButtonEnabled_ = true;
};

// What the on-canvas video view does when the navigation plays, pauses or stops the video.
class IVideoObserver {
public:
    virtual ~IVideoObserver() = default;
    virtual void Play() = 0;
    virtual void Pause() = 0;
    virtual void Stop() = 0;
};

class IVideoPlaybackController;

class ZVideoEmbedded final : public ZVideo {
public:
    ZVideoEmbedded(Scene* scene, const tinyldom2::ZVideo& object, tinyldom2::StyleRef style);
    void SetObserver(IVideoObserver* observer) { observer_ = observer; }
    void Play() { if (observer_) observer_->Play(); }
    void Pause() { if (observer_) observer_->Pause(); }
    void Stop() { if (observer_) observer_->Stop(); }
    void SetPlaybackController(IVideoPlaybackController* controller) { playbackController_ = controller; }
    IVideoPlaybackController* GetPlaybackController() const { return playbackController_; }

private:
    IVideoObserver* observer_ = nullptr;
    IVideoPlaybackController* playbackController_ = nullptr;
};

class ZText final : public ZObject,
                    public HasTextComponent,
                    public PossiblyPlaceholderComponent,
                    public LockableComponent,
                    public HasShadowComponent {
public:
    // Reads the scene's font table for its font.
    ZText(Scene* scene, const tinyldom2::ZText& object, tinyldom2::StyleRef style, const ConversionFlags& flags);
    Box2f GetLocalBounds() const override { return Box2f(0.0f, 0.0f); }
    PossiblyPlaceholderComponent* GetPossiblyPlaceholderComponent() override { return this; }
    HasTextComponent* GetTextComponent() override { return this; }
    LockableComponent* GetLockableComponent() override { return this; }
    HasShadowComponent* GetShadowComponent() override { return this; }
};

class ZRichText final : public ZObject,
                        public HasTextComponent,
                        public PossiblyPlaceholderComponent,
                        public LockableComponent,
                        public HasShadowComponent {
public:
    ZRichText(Scene* scene, const tinyldom2::ZRichText& object, tinyldom2::StyleRef style,
              const ConversionFlags& flags);
    Box2f GetLocalBounds() const override { return Box2f(0.0f, 0.0f); }
    PossiblyPlaceholderComponent* GetPossiblyPlaceholderComponent() override { return this; }
    HasTextComponent* GetTextComponent() override { return this; }
    LockableComponent* GetLockableComponent() override { return this; }
    HasShadowComponent* GetShadowComponent() override { return this; }
};

}  // namespace lorimo::viewer
