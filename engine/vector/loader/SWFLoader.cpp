#include "engine/vector/loader/SWFLoader.h"

#include <memory>
#include <utility>

#include "engine/vector/loader/SWFShapeExporter.h"
#include "engine/vector/loader/XVGMerger.h"
#include "engine/vector/swf/SWFReader.h"
#include "engine/vector/swf/ShapeToPath.h"
#include "foundation/FileSystem.h"
#include "foundation/FormatString.h"
#include "foundation/Log.h"
#include "foundation/Stream.h"

namespace lorimo::xvg {

namespace {

constexpr const char* kChannel = "lorimo_log:default";
// An asynchronous load gives its thread back after this many lossless images.
constexpr int32_t kYieldEvery = 21;

template <class T>
T* TagAs(swf::ParsedTag& parsed) {
    return dynamic_cast<T*>(parsed.tag.get());
}

}  // namespace

template <>
int CoreReaderAdapter<File>::GetPosition() {
    return int(source_->Tell());
}
template <>
int CoreReaderAdapter<File>::Read(void* buffer, int count) {
    return int(source_->Read(buffer, int32_t(count)));
}
template <>
int CoreReaderAdapter<Stream>::GetPosition() {
    return int(source_->Tell());
}
template <>
int CoreReaderAdapter<Stream>::Read(void* buffer, int count) {
    return count <= 0 ? 0 : int(source_->Read(buffer, uint32_t(count)));
}

CoroutineContext<SWFLoadResult> SWFLoader::Load(SWFLoadOptions options, Path file, swf::SWFBudget* budget) {
    SWFLoadResult result;
    std::unique_ptr<File> handle = GetFileSystem().Open(file, FS_READ);
    if (!handle) {
        Log(LOG_ERROR, kChannel, FormatString("SWFLoader::Load Could not open %s", file));
        result.error = SWFLoadError::IOError;
        co_return result;
    }
    {
        CoreReaderAdapter<File> adapter(handle.get());
        auto loader = std::make_unique<SWFLoader>(options, budget);
        SWFLoadResult loaded = co_await loader->LoadFromReader(adapter);
        result.error = loaded.error;
        result.content = std::move(loaded.content);
    }
    handle.reset();
    co_return result;
}

SWFLoadResult SWFLoader::Load(const SWFLoadOptions& options, Stream* stream) {
    if (!stream) return SWFLoadResult{SWFLoadError::IOError, {}};
    CoreReaderAdapter<Stream> adapter(stream);
    SWFLoader loader(options);
    CoroutineContext<SWFLoadResult> load = loader.LoadFromReader(adapter);
    return Wait(load);
}

SWFLoadResult SWFLoader::Wait(CoroutineContext<SWFLoadResult>& load) { return WaitForCoroutine(load); }

SWFLoadError StoppedLoadError(const swf::SWFBudget& budget, const char* from) {
    if (budget.IsExceeded()) {
        Log(LOG_ERROR, kChannel, FormatString("%s: refused: %s", from, budget.GetFailure()));
        return SWFLoadError::OverBudget;
    }
    return SWFLoadError::Cancelled;
}

CoroutineContext<SWFLoadResult> SWFLoader::LoadFromReader(IStreamReader& reader) {
    SWFLoadResult result;
    swf::SWFReader swfReader(&reader, nullptr, budget_);
    content_ = SWFContent();
    if (budget_->IsStopped()) {
        result.error = StoppedLoadError(*budget_, "SWFLoader::Load");
        co_return result;
    }
    if (!swfReader.IsSupported()) {
        result.error = SWFLoadError::Unsupported;
        co_return result;
    }
    const Box2f frame = RectToBounds(swfReader.GetFrameRect());
    content_.width = frame.maxX - frame.minX;
    content_.height = frame.maxY - frame.minY;

    yieldCounter_ = 0;
    for (;;) {
        swf::ParsedTag parsed = swfReader.ReadTag();
        const uint16_t code = parsed.tag->code;
        // Checked between tags and after each: a cap reached inside a tag (its styles, shape
        // records or sprite tags) or a cancel ends the load there.
        if (budget_->IsStopped()) break;
        if (code < 2) break;
        SWFLoadError error = SWFLoadError::None;
        switch (code) {
            case 2: case 22: case 32: case 83:
                if (auto* tag = TagAs<swf::DEFINESHAPE>(parsed)) HandleShape(*tag, *parsed.reader);
                break;
            case 4: case 26: case 70:
                if (auto* tag = TagAs<swf::PLACEOBJECT>(parsed)) HandlePlaceObject(*tag);
                break;
            case 6:
                if (auto* tag = TagAs<swf::DEFINEBITS>(parsed)) error = images_.ExportDefineBits(*tag, *parsed.reader);
                break;
            case 8:
                if (auto* tag = TagAs<swf::JPEGTABLES>(parsed)) images_.SetJPEGTables(*tag, *parsed.reader);
                break;
            case 20: case 36:
                if (auto* tag = TagAs<swf::DEFINEBITSLOSSLESS>(parsed)) {
                    error = co_await images_.ExportLosslessImage(*tag, *parsed.reader);
                    ++yieldCounter_;
                }
                break;
            case 21: case 35: case 90:
                if (auto* tag = TagAs<swf::DEFINEBITSJPEG>(parsed))
                    error = images_.ExportDefineBitsJPEG(*tag, *parsed.reader);
                break;
            case 7: case 34:
                if (auto* tag = TagAs<swf::DEFINEBUTTON>(parsed)) HandleButton(*tag);
                break;
            case 10: case 48: case 75:
                if (auto* tag = TagAs<swf::DEFINEFONT>(parsed)) HandleFont(*tag);
                break;
            case 11: case 33:
                if (auto* tag = TagAs<swf::DEFINETEXT>(parsed)) HandleText(*tag);
                break;
            case 39:
                if (auto* tag = TagAs<swf::DEFINESPRITE>(parsed)) HandleSprite(*tag);
                break;
            default:
                // Other tags (among them REMOVEOBJECT, SETBACKGROUNDCOLOR, DEFINEEDITTEXT) are
                // read and dropped.
                break;
        }
        if (error == SWFLoadError::None && budget_->IsStopped()) error = StoppedLoadError(*budget_, "SWFLoader::Load");
        if (error != SWFLoadError::None) {
            result.error = error;
            content_ = SWFContent();
            co_return result;
        }
        if (swfReader.IsAtEnd()) {
            result.error = SWFLoadError::UnexpectedEnd;
            content_ = SWFContent();
            co_return result;
        }
        if (yieldCounter_ >= kYieldEvery) {
            co_await CoroutineYield{};
            yieldCounter_ = 0;
        }
    }
    if (budget_->IsStopped()) {
        result.error = StoppedLoadError(*budget_, "SWFLoader::Load");
        content_ = SWFContent();
        co_return result;
    }
    SortInstancesByDepth(content_.displayList);
    result.error = SWFLoadError::None;
    result.content = std::move(content_);
    co_return result;
}

void SWFLoader::HandleShape(swf::DEFINESHAPE& tag, swf::SWFStream& data) {
    render::Shape2DBuilder built;
    if (options_.loadContent) {
        SWFShapeExporter exporter(&content_.images, kShapeExportScale);
        ExportShape(exporter, tag.shape, data, LayerCallback());
        built = exporter.GetShape();
        if (!budget_->TakePoints(int64_t(CountPathPoints(built)), FormatString("shape %d", int32_t(tag.id)))) return;
    }
    SWFShapeDef& def = content_.shapes[int32_t(tag.id)];
    def.shape.Assign(std::move(built));
    def.id = tag.id;
    def.bounds = RectToBounds(tag.shapeBounds);
}

}  // namespace lorimo::xvg
