// Writes the seed corpus of the document files fuzz target with the writers the tests use:
// document texts of current and legacy bodies, a name-tag theme, template documents and both
// forms of the asset mapping.
//
//   build/test/engine/storage/files/storage_files_fuzz_seeds engine/storage/files/fuzz/corpus

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "engine/storage/files/DocumentFiles.h"
#include "engine/storage/legacy/tests/DocumentBuilder.h"
#include "engine/storage/model/tests/FullBody.h"

using namespace lorimo::nimbo::internal;
namespace legacy_test = lorimo::legacy::test;

namespace {

std::string folder;

void Save(const std::string& name, const std::string& text) {
    std::ofstream(folder + "/" + name, std::ios::binary) << text;
}

std::string Envelope(int version, const Json::Value& body, const Json::Value& assets) {
    Json::Value envelope(Json::objectValue);
    envelope["version"] = version;
    envelope["body"] = body;
    envelope["assets"] = assets;
    return legacy_test::PrintJson(envelope);
}

storage::Template SampleTemplate() {
    storage::Template t;
    t.name = "Sample";
    storage::SidewaysLayout layout;
    layout.contentAreaWidth = 640;
    t.props.layoutProps.layout = layout;
    storage::PopObjectAnimation pop;
    pop.scaleCenters = storage::CustomPopScaleCenters{{0.25f, 0.5f}, {0.75f, 0.5f}};
    t.props.animationProps.pathAnimation = pop;
    storage::SpaceLayer layer;
    layer.props.animation = storage::StaticSpaceLayerAnimation{};
    t.space.layers.push_back(layer);
    return t;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <corpus folder>\n", argv[0]);
        return 2;
    }
    folder = argv[1];
    std::filesystem::create_directories(folder);

    AssetMapping mapping;
    mapping.assetFiles["assets/photo.jpg"] = "https://example.com/photo.jpg";
    mapping.assetFiles["assets/body.otf"] = "";
    mapping.mediaAssetFiles["assets/wave.gif"] = {MediaAssetFileType::Gif, "https://example.com/wave.gif", "m-1"};
    Json::Value section;
    mapping.ToJSON(section);
    Json::Value array(Json::arrayValue);
    for (const auto& [path, url] : mapping.assetFiles) {
        Json::Value entry;
        entry["path"] = path;
        entry["url"] = url.empty() ? Json::Value() : Json::Value(url);
        array.append(entry);
    }
    Save("section.json", legacy_test::PrintJson(section));
    Save("legacy_assets.json", legacy_test::PrintJson(array));

    Json::Value full;
    ParseJson(kFullBodyV9, std::char_traits<char>::length(kFullBodyV9), full);
    Save("document_v9.json", Envelope(2, full, section));
    Save("document_v9_legacy_assets.json", Envelope(1, full, array));

    DocumentWithAssets old;
    old.document.CreateRoot()->templ = SampleTemplate();
    old.document.version = 1;
    Json::Value oldBody;
    old.document.ToJson(oldBody);
    Save("document_v1.json", Envelope(2, oldBody, section));

    for (int version : {5, 9, 15})
        Save("legacy_v" + std::to_string(version) + ".json", Envelope(1, legacy_test::BuildDocument(version), array));

    NameTagThemeWithAssets theme;
    storage::NameTagThemeDocument* root = theme.document.CreateRoot();
    root->props.titleShadow = storage::Shadow{{0, 0.01f}, 0.02f, 1, storage::RGBAColor(0, 0, 0, 149)};
    root->props.titleAnimation = storage::FadeObjectAnimation{1, 0.5f};
    root->props.subtitleAnimation = storage::GlideObjectAnimation{};
    root->props.backgroundAnimation = storage::PopObjectAnimation{};
    storage::ImageAsset* image = theme.document.Create<storage::ImageAsset>();
    image->assetSource = storage::UserAssetSource{};
    image->filepath = "assets/photo.jpg";
    root->backgroundImage.Set(image);
    root->props.backgroundAnimation.Get<storage::PopObjectAnimation>()->scaleCenters = storage::AutomaticPopScaleCenters{};
    theme.document.version = 9;
    theme.assetMapping = mapping;
    std::string themeText;
    WriteDocumentToString(theme, themeText);
    Save("name_tag_theme.json", themeText);

    storage::JTemplateDocumentHolder templ;
    templ.CreateRoot()->templ = SampleTemplate();
    for (int version : {1, 9}) {
        templ.version = version;
        std::string text;
        WriteTemplateDocumentToString(templ, text, false);
        Save("template_v" + std::to_string(version) + ".json", text);
    }
    storage::JTemplateDumpDocumentHolder props;
    storage::JTemplateDumpDocument* dump = props.CreateRoot();
    dump->templateProps = SampleTemplate().props;
    dump->spaceLayerProps.push_back(SampleTemplate().space.layers[0].props);
    dump->spaceObjectProps.push_back({"star", "o1", storage::Tint{}});
    props.version = 9;
    std::string propsText;
    WriteTemplatePropsDocumentToString(props, propsText, true);
    Save("template_props_v9.json", propsText);
    return 0;
}
