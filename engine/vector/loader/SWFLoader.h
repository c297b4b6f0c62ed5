#pragma once
// Loads one SWF file into an SWFContent: the definitions declared before the end of the first
// frame (shapes, texts, images, sprites, buttons), the outlines of the glyphs its texts use, the
// placements of the main timeline's first frame and the stage size. Everything after the first
// ShowFrame is ignored: the result is a still picture.
//
// A load is a coroutine that yields to whoever drives it now and then (after every 21 lossless
// images); Wait runs it to its end on the calling thread. The loader, its reader and its file
// belong to the load; only the content is moved into the result.

#include <cstdint>
#include <map>
#include <vector>

#include "engine/runtime/Coroutine.h"
#include "engine/vector/loader/SWFContent.h"
#include "engine/vector/loader/SWFImageExport.h"
#include "engine/vector/swf/SWFFontTags.h"
#include "engine/vector/swf/SWFTags.h"
#include "engine/vector/swf/Streams.h"
#include "foundation/Path.h"

namespace lorimo {
class File;
class Stream;
}  // namespace lorimo

namespace lorimo::xvg {

// IStreamReader over an engine File or Stream that stays the caller's.
template <class Source>
class CoreReaderAdapter final : public IStreamReader {
public:
    explicit CoreReaderAdapter(Source* source) : source_(source) {}
    int GetPosition() override;
    int Read(void* buffer, int count) override;

private:
    Source* source_;
};

class SWFLoader {
public:
    // The load counts against budget (with its cancel flag), which stays the caller's; without
    // one the loader keeps its own, with the limits of the engine configuration.
    explicit SWFLoader(const SWFLoadOptions& options, swf::SWFBudget* budget = nullptr)
        : options_(options),
          images_(options_, content_.images),
          ownBudget_(budget ? swf::SWFLimits() : swf::SWFLimits::FromConfig()),
          budget_(budget ? budget : &ownBudget_) {}
    SWFLoader(const SWFLoader&) = delete;
    SWFLoader& operator=(const SWFLoader&) = delete;

    // Opens the file through the engine file system and loads it (under budget, when given); a
    // file that cannot be opened gives IOError with one ERROR line.
    static CoroutineContext<SWFLoadResult> Load(SWFLoadOptions options, Path file, swf::SWFBudget* budget = nullptr);
    // Loads from a stream that stays the caller's, to the end, on this thread.
    static SWFLoadResult Load(const SWFLoadOptions& options, Stream* stream);
    // Runs a load to its end on this thread (its yields no longer suspend) and takes its result.
    static SWFLoadResult Wait(CoroutineContext<SWFLoadResult>& load);

    // The load proper; the loader and the reader must outlive it.
    CoroutineContext<SWFLoadResult> LoadFromReader(IStreamReader& reader);

    // A placement of the main timeline or of a sprite, with its id resolved to the kind of
    // definition it names (None when no definition holds it, with one WARN line).
    SWFInstance CreateInstance(const swf::PLACEOBJECT& tag);
    // One record of a button's up state at position index of the records sorted by depth.
    SWFInstance CreateButtonInstance(const swf::BUTTONRECORD& record, uint16_t index);

    // Tag handlers.
    void HandleShape(swf::DEFINESHAPE& tag, swf::SWFStream& data);
    void HandlePlaceObject(const swf::PLACEOBJECT& tag);
    void HandleSprite(const swf::DEFINESPRITE& tag);
    void HandleButton(swf::DEFINEBUTTON& tag);
    void HandleFont(const swf::DEFINEFONT& tag);
    void HandleText(const swf::DEFINETEXT& tag);

    const SWFLoadOptions& GetOptions() const { return options_; }
    // What the load counts against: the caller's budget, or the loader's own.
    swf::SWFBudget& GetBudget() { return *budget_; }
    SWFContent& GetContent() { return content_; }
    // The bytes of the latest JPEGTABLES tag.
    const std::vector<uint8_t>& GetJPEGTables() const { return images_.GetJPEGTables(); }

private:
    SWFLoadOptions options_;
    SWFContent content_;
    // Writes the embedded images and fills the content's image table; keeps the JPEG tables.
    SWFImageExporter images_;
    std::map<uint16_t, swf::DEFINEFONT> fonts_;
    int32_t yieldCounter_ = 0;
    swf::SWFBudget ownBudget_;
    swf::SWFBudget* budget_;
};

// Why a stopped budget ends a load: Cancelled, or OverBudget with one ERROR line naming the cap
// and where it was reached (from is the class and method that stops).
SWFLoadError StoppedLoadError(const swf::SWFBudget& budget, const char* from);

// Stable sorts by depth, lowest first; equal depths keep their order.
void SortInstancesByDepth(std::vector<SWFInstance>& list);
void SortButtonRecordsByDepth(std::vector<swf::BUTTONRECORD>& records);

// A frame or shape rectangle (twips) as a box with its minimum and maximum formed per axis.
Box2f RectToBounds(const swf::RECT& rect);

}  // namespace lorimo::xvg
