#include "engine/editor/model/ModelChangelist.h"

#include "foundation/Log.h"

namespace lorimo::nimbo::internal {

JModelChangelistBuilder::JModelChangelistBuilder() {
    entries_.max_load_factor(1.0f);
}

void JModelChangelistBuilder::OnSlideInserted(JSlideModel* slide) {
    SlideEntry& entry = EntryOf(slide);
    switch (entry.state) {
    case kMoved:
    case kInserted:
        LogMessage(LOG_ERROR, kLogChannel, "JModelChangelistBuilder: invalid insert");
        break;
    case kRemoved:
        // Removed and inserted again within one change list: it moved, unless it is new here.
        entry.state = entry.insertedHere ? kInserted : kMoved;
        break;
    default:
        entry.state = kInserted;
        entry.insertedHere = true;
        break;
    }
}

void JModelChangelistBuilder::OnSlidesReordered(JSlideModel*) {
    slideOrderChanged_ = true;
}

void JModelChangelistBuilder::OnSlideRemoved(JSlideModel* slide) {
    SlideEntry& entry = EntryOf(slide);
    if (entry.state == kRemoved) {
        LogMessage(LOG_ERROR, kLogChannel, "JModelChangelistBuilder: invalid remove");
        return;
    }
    entry.state = kRemoved;
}

void JModelChangelistBuilder::OnSlideVisualChanged(JSlideModel* slide) {
    EntryOf(slide).visualChanged = true;
}

void JModelChangelistBuilder::OnSlideTextChanged(JSlideModel* slide) {
    EntryOf(slide).textChanged = true;
}

void JModelChangelistBuilder::OnTemplateChanged() {
    templateChanged_ = true;
}

void JModelChangelistBuilder::OnBrandKitChanged() {
    brandKitChanged_ = true;
}

JModelChangelist JModelChangelistBuilder::TakeChangelist() {
    for (const auto& [id, entry] : entries_) {
        switch (entry.state) {
        case kMoved:
            slideOrderChanged_ = true;
            [[fallthrough]];
        case kNone:
            if (entry.visualChanged || entry.textChanged)
                modified_.push_back({id, entry.visualChanged, entry.textChanged});
            break;
        case kInserted:
            // The insertion covers whatever else happened to a new slide.
            inserted_.push_back(id);
            slideOrderChanged_ = true;
            break;
        case kRemoved:
            if (!entry.insertedHere) {
                removed_.push_back(id);
                slideOrderChanged_ = true;
            }
            break;
        default:
            break;
        }
    }
    JModelChangelist result;
    result.removed = std::move(removed_);
    result.inserted = std::move(inserted_);
    result.modified = std::move(modified_);
    result.slideOrderChanged = slideOrderChanged_;
    result.templateChanged = templateChanged_;
    result.brandKitChanged = brandKitChanged_;
    Reset();
    return result;
}

void JModelChangelistBuilder::Reset() {
    removed_.clear();
    inserted_.clear();
    modified_.clear();
    slideOrderChanged_ = false;
    templateChanged_ = false;
    brandKitChanged_ = false;
    entries_.clear();
}

}  // namespace lorimo::nimbo::internal
