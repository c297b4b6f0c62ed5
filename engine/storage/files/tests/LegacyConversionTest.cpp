// Legacy documents become version-1 storage documents: slides, brand kit, template name, assets.

#include "engine/storage/files/LegacyConversion.h"

#include "engine/storage/files/tests/FilesTestSupport.h"
#include "engine/storage/legacy/LegacyDocument.h"

namespace lorimo::nimbo::internal::testing {
namespace {

using namespace storage;
namespace legacy = lorimo::legacy::storage;

// A legacy document of the last version built in memory.
struct LegacyBuilder {
    LegacyBuilder() : document(legacy::kLegacyDocType) {
        root = document.Create<legacy::Document>();
        document.root = root;
        document.version = legacy::kLegacyDocumentVersion;
        root->creationId = "creation-7";
    }
    legacy::GenerationInfo& Info() {
        if (!info) {
            info = document.Create<legacy::GenerationInfo>();
            root->nimbo.generationInfo.Set(info);
        }
        return *info;
    }
    template <class T>
    T* Make() {
        return document.Create<T>();
    }
    serial::Document document;
    legacy::Document* root = nullptr;
    legacy::GenerationInfo* info = nullptr;
};

TEST(LegacyConversion, WithoutGenerationInfoGivesAnEmptyDocument) {
    LegacyBuilder builder;
    JDocumentHolder result;
    LogCapture log;
    ASSERT_TRUE(ConvertLegacyDocument(builder.document, result));
    EXPECT_EQ(log.All(), std::vector<std::string>{"WARN No generationInfo in legacy document: generating empty document"});
    EXPECT_EQ(result.version, 1);
    ASSERT_EQ(result.objects.size(), 1u);
    const JDocument* root = result.GetRoot();
    EXPECT_EQ(root->creationId, "creation-7");
    EXPECT_TRUE(root->content.slides.empty());
    EXPECT_FALSE(root->brandKit);
    EXPECT_EQ(root->templ, DocumentTemplate(LegacyTemplate{""}));
    Json::Value body;
    EXPECT_EQ(result.ToJson(body), serial::ErrorCode::NoError);  // a version-1 document that writes
}

TEST(LegacyConversion, SlidesBrandKitAndSharedAssets) {
    LegacyBuilder b;
    legacy::GenerationInfo& info = b.Info();
    info.templateName = "night";

    auto* photo = b.Make<legacy::ImageAsset>();
    photo->filepath = "assets/photo.png";
    photo->assetSource = legacy::LibraryAssetSource{"lib/photo"};
    photo->width = 640;
    photo->height = 480;
    photo->orientation = ImageOrientation::Rotate90;
    photo->isIcon = true;
    auto* first = b.Make<legacy::ImageObject>();
    first->asset.Set(photo);
    auto* second = b.Make<legacy::ImageObject>();
    second->asset.Set(photo);
    auto* title = b.Make<legacy::TextObject>();
    title->text = "Welcome";

    auto* drawing = b.Make<legacy::SWFAsset>();
    drawing->assetSource = legacy::LocalAssetSource{};
    drawing->filepath = "assets/d.swf";
    drawing->modelBounds.min = {-5, 10};
    drawing->modelBounds.max = {95, 60};
    auto* swf = b.Make<legacy::SWFObject>();
    swf->asset.Set(drawing);
    auto* page = b.Make<legacy::SlideObject>();
    page->assetWithBackground.Set(drawing);
    auto* pageBare = b.Make<legacy::SWFAsset>();
    pageBare->filepath = "assets/bare.swf";
    pageBare->assetSource = legacy::LocalAssetSource{};
    page->assetWithoutBackground.Set(pageBare);
    page->boundingBoxes = legacy::SlideBoundingBoxes{{1, 2, 3, 4}, {5, 6, 7, 8}};
    auto* pagePlain = b.Make<legacy::SlideObject>();
    pagePlain->assetWithBackground.Set(pageBare);
    pagePlain->assetWithoutBackground.Set(pageBare);
    auto* clip = b.Make<legacy::VideoAsset>();
    clip->assetSource = legacy::LocalAssetSource{};
    clip->width = 1920;
    clip->height = 1080;
    auto* video = b.Make<legacy::VideoObject>();
    video->asset.Set(clip);
    auto* gifAsset = b.Make<legacy::GIFAsset>();
    gifAsset->assetSource = legacy::LocalAssetSource{};
    gifAsset->width = 32;
    auto* gif = b.Make<legacy::AnimImageObject>();
    gif->asset.Set(gifAsset);
    auto* font = b.Make<legacy::FontAsset>();
    font->assetSource = legacy::LocalAssetSource{};
    font->filepath = "assets/brand.ttf";

    auto input = [&](serial::ReferableBase* main, legacy::TextObject* text, const char* note) {
        legacy::GenerationInput in;
        if (main)
            in.main.Set(main);
        if (text)
            in.title.Set(text);
        in.presenterNote = note;
        info.inputs.push_back(in);
    };
    input(first, title, "one");
    input(nullptr, nullptr, "empty");
    input(second, nullptr, "");
    input(swf, nullptr, "");
    input(page, nullptr, "");
    input(pagePlain, nullptr, "");
    input(video, nullptr, "");
    input(gif, nullptr, "");

    legacy::GenerationBrandKit kit;
    kit.data.id = "kit-1";
    kit.data.name = "Kit";
    kit.data.font = legacy::BrandKitFont{"https://x/font.ttf"};
    kit.data.palette = legacy::BrandKitPalette{RGBColor(1, 2, 3), RGBColor(4, 5, 6), RGBColor(7, 8, 9), RGBColor(10, 11, 12)};
    kit.logo.Set(photo);
    kit.font.Set(font);
    info.brandKit = kit;

    JDocumentHolder result;
    ASSERT_TRUE(ConvertLegacyDocument(b.document, result));
    const JDocument* root = result.GetRoot();
    const std::vector<StoredSlide>& slides = root->content.slides;
    ASSERT_EQ(slides.size(), 8u);

    EXPECT_EQ(slides[0].text, SlideText{"Welcome"});
    EXPECT_EQ(slides[0].presenterNotes, "one");
    const ImageAsset* image = slides[0].visual->Get<ImageVisual>()->asset.GetTarget();
    EXPECT_EQ(image, slides[2].visual->Get<ImageVisual>()->asset.GetTarget());  // one asset, two slides
    EXPECT_EQ(image->filepath, "assets/photo.png");
    EXPECT_EQ(image->assetSource, AssetSource(LibraryAssetSource{"lib/photo"}));
    EXPECT_EQ(image->orientation, ImageOrientation::Rotate90);
    EXPECT_TRUE(image->isIcon);
    EXPECT_EQ(image->width, 640);

    EXPECT_FALSE(slides[1].visual);
    EXPECT_FALSE(slides[1].text);
    EXPECT_EQ(slides[1].presenterNotes, "empty");

    const SWFAsset* swfAsset = slides[3].visual->Get<SWFVisual>()->asset.GetTarget();
    EXPECT_EQ(swfAsset->boundingBox, (BoundingBox{-5, 10, 100, 50}));
    EXPECT_EQ(swfAsset->assetSource, AssetSource(UserAssetSource{}));
    const PPTSlide* ppt = slides[4].visual->Get<PPTSlide>();
    EXPECT_EQ(ppt->swfWithBackground.GetTarget(), swfAsset);
    EXPECT_EQ(ppt->boundingBoxes, (PPTSlideBoundingBoxes{{1, 2, 3, 4}, {5, 6, 7, 8}}));
    const PPTSlide* plain = slides[5].visual->Get<PPTSlide>();
    EXPECT_FALSE(plain->boundingBoxes);
    EXPECT_EQ(plain->swfWithBackground.GetTarget(), plain->swfWithoutBackground.GetTarget());
    EXPECT_EQ(plain->swfWithBackground.GetTarget(), ppt->swfWithoutBackground.GetTarget());
    EXPECT_EQ(slides[6].visual->Get<VideoVisual>()->asset.GetTarget()->height, 1080);
    EXPECT_EQ(slides[7].visual->Get<GIFVisual>()->asset.GetTarget()->width, 32);

    ASSERT_TRUE(root->brandKit);
    const StoredBrandKit& converted = *root->brandKit;
    EXPECT_EQ(converted.data.id, "kit-1");
    EXPECT_EQ(converted.data.font, (BrandKitFont{"https://x/font.ttf", FontStyle::Regular}));
    EXPECT_EQ(converted.data.palette, (Palette{RGBColor(1, 2, 3), RGBColor(4, 5, 6), RGBColor(7, 8, 9), RGBColor(10, 11, 12)}));
    EXPECT_FALSE(converted.data.logo);
    EXPECT_FALSE(converted.data.titleFont || converted.data.subtitleFont || converted.data.bodyFont);
    EXPECT_FALSE(converted.titleFont || converted.subtitleFont || converted.bodyFont);
    EXPECT_EQ(converted.logo.GetTarget(), image);
    EXPECT_EQ(converted.font.GetTarget()->filepath, "assets/brand.ttf");
    EXPECT_EQ(root->templ, DocumentTemplate(LegacyTemplate{"night"}));
    EXPECT_TRUE(root->templateAssets.empty());

    // The root, then each asset once in the order first converted, the brand-kit font last.
    std::vector<std::string> order;
    for (const auto& object : result.objects) {
        serial::TypeTag tag = object->GetType();
        order.push_back(tag == serial::TagOf<JDocument>()     ? "JDocument"
                        : tag == serial::TagOf<ImageAsset>()  ? "Image"
                        : tag == serial::TagOf<SWFAsset>()    ? "SWF"
                        : tag == serial::TagOf<VideoAsset>()  ? "Video"
                        : tag == serial::TagOf<GIFAsset>()    ? "GIF"
                        : tag == serial::TagOf<FontAsset>()   ? "Font"
                                                              : "?");
    }
    EXPECT_EQ(order, (std::vector<std::string>{"JDocument", "Image", "SWF", "SWF", "Video", "GIF", "Font"}));

    // The converted document writes and reads back as a version-1 body.
    Json::Value body;
    ASSERT_EQ(result.ToJson(body), serial::ErrorCode::NoError);
    JDocumentHolder reread;
    EXPECT_EQ(reread.FromJson(body), serial::ErrorCode::NoError);
}

TEST(LegacyConversion, FailuresKeepTheResultAsItWas) {
    JDocumentHolder result;
    result.CreateRoot()->creationId = "previous";
    result.version = 9;
    {
        // A main object of a kind no slide shows: the other slides and the brand kit still convert.
        LegacyBuilder b;
        legacy::GenerationInput odd;
        odd.main.Set(b.Make<legacy::FocusAreaObject>());
        b.Info().inputs.push_back(odd);
        b.Info().inputs.push_back(legacy::GenerationInput{});
        b.Info().brandKit = legacy::GenerationBrandKit{};
        JDocumentHolder converted;
        LegacyConversionContext context;
        context.legacyDocument = &b.document;
        context.document = &converted;
        converted.CreateRoot();
        LogCapture log;
        ConvertLegacyStorageModel(context, b.Info());
        EXPECT_TRUE(context.error);
        EXPECT_EQ(converted.GetRoot()->content.slides.size(), 2u);
        EXPECT_TRUE(converted.GetRoot()->brandKit);
        EXPECT_EQ(log.All(), std::vector<std::string>{"ERROR ConvertLegacyStorageModel: unexpected legacy visual type"});

        EXPECT_FALSE(ConvertLegacyDocument(b.document, result));
        EXPECT_EQ(result.GetRoot()->creationId, "previous");
        EXPECT_EQ(result.version, 9);
    }
    {
        serial::Document rootless(legacy::kLegacyDocType);
        LogCapture log;
        EXPECT_FALSE(ConvertLegacyDocument(rootless, result));
        EXPECT_TRUE(log.Contains("ERROR No root in legacy document"));
        EXPECT_EQ(result.GetRoot()->creationId, "previous");
    }
}

}  // namespace
}  // namespace lorimo::nimbo::internal::testing
