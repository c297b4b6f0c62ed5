// Placements of the main timeline, first frames of sprites and up states of buttons.

#include <algorithm>

#include "engine/vector/loader/SWFLoader.h"
#include "foundation/FormatString.h"
#include "foundation/Log.h"

namespace lorimo::xvg {

namespace {

constexpr const char* kChannel = "lorimo_log:default";

// Colour terms of a CXFORM(ALPHA) record: 8.8 fixed point over 256; missing terms stay the
// defaults, and the alpha terms count only when the record has alpha.
void ApplyCxform(const swf::CXFORM& cx, SWFInstance& instance) {
    if (cx.hasMul) {
        instance.colorMultiply[0] = float(cx.redMul) / 256.0f;
        instance.colorMultiply[1] = float(cx.greenMul) / 256.0f;
        instance.colorMultiply[2] = float(cx.blueMul) / 256.0f;
        if (cx.withAlpha) instance.colorMultiply[3] = float(cx.alphaMul) / 256.0f;
    }
    if (cx.hasAdd) {
        instance.colorAdd[0] = float(cx.redAdd) / 256.0f;
        instance.colorAdd[1] = float(cx.greenAdd) / 256.0f;
        instance.colorAdd[2] = float(cx.blueAdd) / 256.0f;
        if (cx.withAlpha) instance.colorAdd[3] = float(cx.alphaAdd) / 256.0f;
    }
}

SWFInstanceKind ResolveKind(const SWFContent& content, int32_t id, bool searchImages) {
    if (content.shapes.count(id)) return SWFInstanceKind::Shape;
    if (searchImages && content.images.count(id)) return SWFInstanceKind::Image;
    if (content.texts.count(id)) return SWFInstanceKind::Text;
    if (content.sprites.count(id)) return SWFInstanceKind::Sprite;
    return SWFInstanceKind::None;
}

}  // namespace

void SortInstancesByDepth(std::vector<SWFInstance>& list) {
    std::stable_sort(list.begin(), list.end(),
                     [](const SWFInstance& a, const SWFInstance& b) { return a.depth < b.depth; });
}

void SortButtonRecordsByDepth(std::vector<swf::BUTTONRECORD>& records) {
    std::stable_sort(records.begin(), records.end(),
                     [](const swf::BUTTONRECORD& a, const swf::BUTTONRECORD& b) { return a.depth < b.depth; });
}

SWFInstance SWFLoader::CreateInstance(const swf::PLACEOBJECT& tag) {
    SWFInstance instance;
    instance.characterId = tag.characterId;
    instance.depth = tag.depth;
    if (tag.flags & swf::PLACEOBJECT::kHasMatrix) instance.matrix = SWFMatrixToTransform(tag.matrix, kTwipsPerPixel);
    if (tag.flags & swf::PLACEOBJECT::kHasCxform) ApplyCxform(tag.cxform, instance);
    if (tag.flags & swf::PLACEOBJECT::kHasClipDepth) instance.clipDepth = tag.clipDepth;
    instance.kind = ResolveKind(content_, instance.characterId, (tag.flags & swf::PLACEOBJECT::kHasImage) != 0);
    if (instance.kind == SWFInstanceKind::None)
        Log(LOG_WARN, kChannel, FormatString("No def found for ID %s in swf", instance.characterId));
    return instance;
}

SWFInstance SWFLoader::CreateButtonInstance(const swf::BUTTONRECORD& record, uint16_t index) {
    SWFInstance instance;
    instance.matrix = SWFMatrixToTransform(record.matrix, kTwipsPerPixel);
    if (record.hasCxform) ApplyCxform(record.cxform, instance);
    instance.depth = index;
    instance.clipDepth = 0;
    instance.characterId = record.characterId;
    instance.kind = ResolveKind(content_, instance.characterId, true);
    if (instance.kind == SWFInstanceKind::None)
        Log(LOG_WARN, kChannel,
            FormatString("No def found for ID %s in swf while creating button instance", instance.characterId));
    return instance;
}

void SWFLoader::HandlePlaceObject(const swf::PLACEOBJECT& tag) {
    SWFInstance instance = CreateInstance(tag);
    if (instance.kind != SWFInstanceKind::None) content_.displayList.push_back(instance);
}

void SWFLoader::HandleSprite(const swf::DEFINESPRITE& tag) {
    // The entry exists before the control tags are read, so a sprite may place itself; the
    // walks over the lists (bounds, entity tree) stop at such cycles.
    std::vector<SWFInstance>& list = content_.sprites[int32_t(tag.id)];
    for (const std::unique_ptr<swf::Tag>& inner : tag.tags) {
        if (!inner) continue;
        if (inner->code < 2) break;
        if (inner->code == 4 || inner->code == 26 || inner->code == 70) {
            const auto* place = dynamic_cast<const swf::PLACEOBJECT*>(inner.get());
            if (!place) continue;
            SWFInstance instance = CreateInstance(*place);
            // The reference into the map stays valid: CreateInstance adds no sprite entry.
            if (instance.kind != SWFInstanceKind::None) list.push_back(instance);
        }
    }
    SortInstancesByDepth(list);
}

void SWFLoader::HandleButton(swf::DEFINEBUTTON& tag) {
    std::vector<SWFInstance>& list = content_.sprites[int32_t(tag.id)];
    SortButtonRecordsByDepth(tag.records);
    for (size_t i = 0; i < tag.records.size(); ++i) {
        const swf::BUTTONRECORD& record = tag.records[i];
        if (!(record.flags & swf::BUTTONRECORD::kUp)) continue;
        SWFInstance instance = CreateButtonInstance(record, uint16_t(i));
        if (instance.kind != SWFInstanceKind::None) list.push_back(instance);
    }
}

}  // namespace lorimo::xvg
