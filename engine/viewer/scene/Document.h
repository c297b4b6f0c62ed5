#pragma once
// The presentation the viewer shows: the root record of its XML after the load-time conversion of
// older frame-based documents, and the style index built from it. The scene reads its root, its
// style index and its font classes; opening, saving and the session's queries are in
// engine/viewer/session/ViewerDocument.h.

#include <functional>
#include <string>
#include <vector>

#include "engine/document/Model.h"
#include "engine/document/StyleIndex.h"
#include "engine/text/fonts/FontId.h"
#include "engine/viewer/session/PathPosition.h"

namespace lorimo {
class Path;
}

namespace lorimo::viewer {

enum class AspectRatioKind : int { None = 0, FourByThree = 1, SixteenByNine = 2 };

// What the font-face callback receives for one face.
struct FontSource {
    std::string source;
    std::string kegPath;  // `source` with its extension replaced by "keg"
    int origin = 0;       // brandKit 0, lorimo 1; 0 without an explicit origin
};

// Move-only: the document model's records own their children and are not copyable. The style
// index refers to the model's style blocks, so it is rebuilt whenever the model moves.
class Document {
public:
    using FontClassCallback = std::function<void(const std::string& name, const FontFaceId& face)>;
    using FontFaceCallback = std::function<void(const FontFaceId& face, const FontSource& source)>;

    // An empty, not loaded document.
    Document();
    // A loaded document: converts older frame-based documents, then indexes the styles.
    explicit Document(tinyldom2::Lorimo model);
    Document(Document&& other) noexcept;
    Document& operator=(Document&& other) noexcept;
    Document(const Document&) = delete;
    Document& operator=(const Document&) = delete;
    ~Document();

    bool IsLoaded() const { return loaded_; }
    // True when the load-time conversion met a frame it could not convert (and dropped it, or
    // kept a reference to a missing object): writing this model back would lose content.
    bool ConversionFailed() const { return conversionFailed_; }
    const tinyldom2::Lorimo& GetRoot() const { return model_; }
    tinyldom2::StyleIndex& GetStyleIndex() { return styleIndex_; }

    // The XML text of the model; empty with the writer's message in `error` when it cannot be written.
    std::string SerializeToString(std::string* error = nullptr) const;
    // Writes the XML text over the file (through a temporary file); false, logged, when the text
    // cannot be written or the write fails.
    bool Serialize(const Path& path) const;

    // The media asset ids of the top-level animated images, in order, duplicates kept.
    std::vector<std::string> CollectMediaAssetIds() const;
    AspectRatioKind GetAspectRatio() const;
    const tinyldom2::Sound* GetBackgroundSound() const;
    // The background sound, each step's sound, then per step its path sounds and its actions' ones.
    std::vector<const tinyldom2::SoundAsset*> CollectSounds() const;
    // One call per font face of every family, in document order.
    void ForEachFontFace(const FontFaceCallback& callback) const;
    // Reports every font class of the document, in document order.
    void ReportFontClasses(const FontClassCallback& callback) const;
    // Where the presentation starts: the step, or the action (its index + 1), whose start-point
    // token equals the document's; (0, 0) without a token or when nothing carries it.
    PathPosition GetPathStartPosition() const;

private:
    bool loaded_ = false;
    bool conversionFailed_ = false;
    tinyldom2::Lorimo model_;
    tinyldom2::StyleIndex styleIndex_;
};

// Reports the font classes of a document style: each class's name and the face of its family,
// bold and italic.
void ReportFontClasses(const tinyldom2::DocumentStyle& style, const Document::FontClassCallback& callback);

}  // namespace lorimo::viewer
