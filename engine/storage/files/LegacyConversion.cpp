#include "engine/storage/files/LegacyConversion.h"

#include <memory>
#include <utility>

#include "engine/storage/files/DocumentFiles.h"
#include "engine/storage/legacy/LegacyDocument.h"
#include "foundation/Log.h"

namespace lorimo::nimbo::internal {

namespace {

namespace legacy = lorimo::legacy::storage;

void ConvertSource(const legacy::LegacyAssetSource& from, storage::AssetSource& to) {
    if (from.Get<legacy::LocalAssetSource>())
        to = storage::UserAssetSource{};
    else if (const auto* library = from.Get<legacy::LibraryAssetSource>())
        to = storage::LibraryAssetSource{library->libraryAssetPath};
}

void ConvertFields(const legacy::ImageAsset& from, storage::ImageAsset& to) {
    to.width = from.width;
    to.height = from.height;
    to.orientation = from.orientation;  // the same enumeration in both models
    to.isIcon = from.isIcon;
}
void ConvertFields(const legacy::SWFAsset& from, storage::SWFAsset& to) {
    const legacy::Bounds2f& b = from.modelBounds;
    to.boundingBox = {b.min.x, b.min.y, b.max.x - b.min.x, b.max.y - b.min.y};
}
void ConvertFields(const legacy::GIFAsset& from, storage::GIFAsset& to) {
    to.width = from.width;
    to.height = from.height;
}
void ConvertFields(const legacy::VideoAsset& from, storage::VideoAsset& to) {
    to.width = from.width;
    to.height = from.height;
}
void ConvertFields(const legacy::FontAsset&, storage::FontAsset&) {}

// The storage asset made from a legacy asset, made on first use and shared after that.
template <class Storage, class Legacy>
Storage* ConvertLegacyAsset(LegacyConversionContext& context, const Legacy& from) {
    const legacy::AssetBase* key = &from;
    if (auto it = context.converted.find(key); it != context.converted.end())
        return static_cast<Storage*>(it->second);
    Storage* to = context.document->Create<Storage>();
    ConvertSource(from.assetSource, to->assetSource);
    to->filepath = from.filepath;
    ConvertFields(from, *to);
    context.converted.emplace(key, to);
    return to;
}

template <class Visual, class Storage, class LegacyObject>
storage::SlideVisual AssetVisualOf(LegacyConversionContext& context, const LegacyObject& object) {
    Visual visual;
    if (const auto* asset = object.asset.GetTarget())
        visual.asset.Set(ConvertLegacyAsset<Storage>(context, *asset));
    return visual;
}

bool ConvertVisual(LegacyConversionContext& context, const legacy::MainContentRef& main, storage::StoredSlide& slide) {
    if (const auto* image = main.As<legacy::ImageObject>()) {
        slide.visual = AssetVisualOf<storage::ImageVisual, storage::ImageAsset>(context, *image);
    } else if (const auto* page = main.As<legacy::SlideObject>()) {
        storage::PPTSlide ppt;
        if (const auto* with = page->assetWithBackground.GetTarget())
            ppt.swfWithBackground.Set(ConvertLegacyAsset<storage::SWFAsset>(context, *with));
        if (const auto* without = page->assetWithoutBackground.GetTarget())
            ppt.swfWithoutBackground.Set(ConvertLegacyAsset<storage::SWFAsset>(context, *without));
        if (page->boundingBoxes) {
            auto box = [](const legacy::Rect2f& r) { return storage::BoundingBox{r.x, r.y, r.width, r.height}; };
            ppt.boundingBoxes = storage::PPTSlideBoundingBoxes{box(page->boundingBoxes->withBg),
                                                               box(page->boundingBoxes->withoutBg)};
        }
        slide.visual = std::move(ppt);
    } else if (const auto* swf = main.As<legacy::SWFObject>()) {
        slide.visual = AssetVisualOf<storage::SWFVisual, storage::SWFAsset>(context, *swf);
    } else if (const auto* video = main.As<legacy::VideoObject>()) {
        slide.visual = AssetVisualOf<storage::VideoVisual, storage::VideoAsset>(context, *video);
    } else if (const auto* gif = main.As<legacy::AnimImageObject>()) {
        slide.visual = AssetVisualOf<storage::GIFVisual, storage::GIFAsset>(context, *gif);
    } else {
        return false;
    }
    return true;
}

storage::StoredBrandKit ConvertBrandKit(LegacyConversionContext& context, const legacy::GenerationBrandKit& from) {
    storage::StoredBrandKit kit;
    kit.data.id = from.data.id;
    kit.data.name = from.data.name;
    if (from.data.logo)
        kit.data.logo = storage::BrandKitLogo{from.data.logo->imageUrl, from.data.logo->linkUrl};
    if (from.data.font)
        kit.data.font = storage::BrandKitFont{from.data.font->url, storage::FontStyle::Regular};
    if (from.data.palette) {
        const legacy::BrandKitPalette& p = *from.data.palette;
        kit.data.palette = storage::Palette{p.primary, p.secondary, p.accent, p.text};
    }
    // The logo is converted before the font, so it comes first among the document's assets.
    if (const auto* logo = from.logo.GetTarget())
        kit.logo.Set(ConvertLegacyAsset<storage::ImageAsset>(context, *logo));
    if (const auto* font = from.font.GetTarget())
        kit.font.Set(ConvertLegacyAsset<storage::FontAsset>(context, *font));
    return kit;
}

}  // namespace

void ConvertLegacyStorageModel(LegacyConversionContext& context, const legacy::GenerationInfo& info) {
    auto* root = static_cast<storage::JDocument*>(context.document->root);
    for (const legacy::GenerationInput& input : info.inputs) {
        storage::StoredSlide slide;
        slide.presenterNotes = input.presenterNote;
        if (const auto* title = input.title.GetTarget())
            slide.text = storage::SlideText{title->text};
        if (input.main && !ConvertVisual(context, input.main, slide)) {
            LogFormat(LOG_ERROR, "ConvertLegacyStorageModel: unexpected legacy visual type");
            context.error = true;
        }
        root->content.slides.push_back(std::move(slide));
    }
    if (info.brandKit)
        root->brandKit = ConvertBrandKit(context, *info.brandKit);
    root->templ = storage::LegacyTemplate{info.templateName};
}

bool ConvertLegacyDocument(const serial::Document& legacyDocument, serial::Document& result) {
    storage::JDocumentHolder converted;
    LegacyConversionContext context;
    context.legacyDocument = &legacyDocument;
    context.document = &converted;
    const legacy::Document* legacyRoot = legacy::GetLegacyRoot(legacyDocument);
    if (!legacyRoot) {
        LogFormat(LOG_ERROR, "No root in legacy document");
        context.error = true;
    } else {
        storage::JDocument* root = converted.CreateRoot();
        converted.version = 1;
        root->creationId = legacyRoot->creationId;
        if (const auto* info = legacyRoot->nimbo.generationInfo.As<legacy::GenerationInfo>()) {
            ConvertLegacyStorageModel(context, *info);
        } else {
            LogFormat(LOG_WARN, "No generationInfo in legacy document: generating empty document");
            ConvertLegacyStorageModel(context, legacy::GenerationInfo{});
        }
    }
    if (context.error)
        return false;
    TakeDocumentContents(result, converted);
    return true;
}

}  // namespace lorimo::nimbo::internal
