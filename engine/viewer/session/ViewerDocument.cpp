#include "engine/viewer/session/ViewerDocument.h"

#include <sstream>
#include <string_view>
#include <utility>

#include "engine/document/reader/Deserialize.h"
#include "engine/document/writer/Serialize.h"
#include "engine/viewer/scene/Conversion.h"
#include "engine/viewer/session/DocumentConverter.h"
#include "foundation/FileSystem.h"
#include "foundation/Log.h"
#include "foundation/Path.h"

namespace lorimo::viewer {

namespace tl = tinyldom2;

Document::Document() = default;

Document::Document(tl::Lorimo model) : loaded_(true), model_(std::move(model)) {
    conversionFailed_ = !DocumentConverter::Convert(model_);
    styleIndex_ = tl::StyleIndex(model_.documentStyle());
}

Document::Document(Document&& other) noexcept
    : loaded_(other.loaded_), conversionFailed_(other.conversionFailed_), model_(std::move(other.model_)),
      styleIndex_(model_.documentStyle()) {
    other.loaded_ = false;
    other.conversionFailed_ = false;
    other.model_ = tl::Lorimo();
    other.styleIndex_ = tl::StyleIndex(other.model_.documentStyle());
}

Document& Document::operator=(Document&& other) noexcept {
    if (this == &other) return *this;
    loaded_ = other.loaded_;
    conversionFailed_ = other.conversionFailed_;
    // The index goes first: it refers to the blocks of the model being replaced.
    styleIndex_ = tl::StyleIndex();
    model_ = std::move(other.model_);
    styleIndex_ = tl::StyleIndex(model_.documentStyle());
    other.loaded_ = false;
    other.conversionFailed_ = false;
    other.styleIndex_ = tl::StyleIndex();
    other.model_ = tl::Lorimo();
    other.styleIndex_ = tl::StyleIndex(other.model_.documentStyle());
    return *this;
}

Document::~Document() = default;

std::string Document::SerializeToString(std::string* error) const {
    std::string text;
    const tl::xml::WriteResult result = tl::xml::Serialize(model_, text);
    if (!result) {
        if (error) *error = result.message();
        return std::string();
    }
    return text;
}

bool Document::Serialize(const Path& path) const {
    std::string error;
    const std::string text = SerializeToString(&error);
    if (!error.empty()) {
        LogFormat(LOG_ERROR, "Document::Serialize: serialization failed (%s)", error);
        return false;
    }
    const int64_t written = GetFileSystem().WriteFile(path, text.data(), text.size());
    if (written != int64_t(text.size())) {
        LogFormat(LOG_ERROR, "Document::Serialize: serialization failed (%s)", std::to_string(written));
        return false;
    }
    return true;
}

std::vector<std::string> Document::CollectMediaAssetIds() const {
    std::vector<std::string> ids;
    for (const auto& object : model_.zObjects()) {
        if (!object) continue;
        if (const auto* image = dynamic_cast<const tl::ZAnimatedImage*>(object.get()))
            ids.push_back(image->mediaAssetId());
    }
    return ids;
}

AspectRatioKind Document::GetAspectRatio() const {
    switch (model_.aspectRatio().index) {
    case 0: return AspectRatioKind::SixteenByNine;
    case 1: return AspectRatioKind::FourByThree;
    default: return AspectRatioKind::None;
    }
}

const tl::Sound* Document::GetBackgroundSound() const {
    return model_.backgroundSound() ? &*model_.backgroundSound() : nullptr;
}

std::vector<const tl::SoundAsset*> Document::CollectSounds() const {
    std::vector<const tl::SoundAsset*> sounds;
    if (const tl::Sound* background = GetBackgroundSound()) sounds.push_back(background);
    for (const auto& step : model_.path())
        if (step && step->sound()) sounds.push_back(&*step->sound());
    for (const auto& step : model_.path()) {
        if (!step) continue;
        for (const tl::PathSound& sound : step->pathSounds()) sounds.push_back(&sound);
        for (const auto& action : step->actions()) {
            if (!action) continue;
            for (const tl::PathSound& sound : action->pathSounds()) sounds.push_back(&sound);
        }
    }
    return sounds;
}

PathPosition Document::GetPathStartPosition() const {
    const auto& token = model_.pathStartPointToken();
    if (!token) return PathPosition(0, 0);
    const std::string& wanted = token->id();
    const auto matches = [&wanted](const auto& own) { return own && std::string_view(*own) == wanted; };
    int32_t i = 0;
    for (const auto& step : model_.path()) {
        if (step) {
            if (matches(step->startPointToken())) return PathPosition(i, 0);
            int32_t j = 0;
            for (const auto& action : step->actions()) {
                if (action && matches(action->startPointToken())) return PathPosition(i, j + 1);
                ++j;
            }
        }
        ++i;
    }
    return PathPosition(0, 0);
}

void Document::ForEachFontFace(const FontFaceCallback& callback) const {
    for (const tl::FontFamily& family : model_.documentStyle().fontFamilies()) {
        for (const tl::FontFace& face : family.fontFaces()) {
            const FontFaceId id(family.name(), IsFirstEnumValue(face.fontWeight()) ? 1 : 0,
                                IsFirstEnumValue(face.fontStyle()) ? 1 : 0);
            FontSource source;
            if (const auto& withOrigin = face.fontSrcWithOrigin()) {
                source.origin = withOrigin->origin().index;
                source.source = withOrigin->source();
            } else {
                source.source = face.fontSrc();
            }
            source.kegPath = Path(PathLocation::DEFAULT, source.source).ReplaceExtension("keg").GetString();
            callback(id, source);
        }
    }
}

void Document::ReportFontClasses(const FontClassCallback& callback) const {
    viewer::ReportFontClasses(model_.documentStyle(), callback);
}

DocumentOpenResult LoadDocument(const std::string& text, Document& target) {
    tl::Lorimo model;
    const tl::ReadResult read = tl::xml::Deserialize(text, model);
    if (read.failed()) {
        LogFormat(LOG_ERROR, "Lorimo open failed: XML could not be loaded by LDOM: %s", read.message());
        return DocumentOpenResult::XmlError;
    }
    target = Document(std::move(model));
    if (read.metUnknownData()) {
        LogFormat(LOG_WARN, "Lorimo open failed: unknown element found: %s", read.message());
        return DocumentOpenResult::UnknownElement;
    }
    return DocumentOpenResult::Ok;
}

DocumentOpenResult OpenDocument(const Path& path, Document& target) {
    int64_t size = -1;
    std::unique_ptr<char[]> buffer = GetFileSystem().ReadFile(path, &size);
    if (!buffer) {
        std::ostringstream printed;
        printed << path;
        LogFormat(LOG_ERROR, "Lorimo open failed: could not open document %s", printed.str());
        return DocumentOpenResult::FileError;
    }
    // The buffer ends in a NUL: the text stops at the first one.
    std::string text(buffer.get());
    buffer.reset();
    return LoadDocument(text, target);
}

}  // namespace lorimo::viewer
