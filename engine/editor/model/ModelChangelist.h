#pragma once
// Change lists: what one commit, undo or redo did to the slides, the template and the brand kit.
// The builder observes the model and folds its notifications per slide id; taking the change list
// hands the summary over and starts afresh.

#include <cstdint>
#include <unordered_map>
#include <vector>

#include "engine/editor/model/RuntimeModel.h"

namespace lorimo::nimbo::internal {

struct JSlideChange {
    TopicId id = 0;
    bool visualChanged = false;
    bool textChanged = false;

    bool operator==(const JSlideChange&) const = default;
};

// The order within each vector is not defined.
struct JModelChangelist {
    std::vector<TopicId> removed;
    std::vector<TopicId> inserted;
    std::vector<JSlideChange> modified;
    bool slideOrderChanged = false;
    bool templateChanged = false;
    bool brandKitChanged = false;

    bool IsEmpty() const {
        return removed.empty() && inserted.empty() && modified.empty() && !slideOrderChanged && !templateChanged &&
               !brandKitChanged;
    }
};

class JModelChangelistBuilder final : public JModelObserver {
public:
    JModelChangelistBuilder();

    void OnSlideInserted(JSlideModel* slide) override;
    void OnSlidesReordered(JSlideModel* slide) override;
    void OnSlideRemoved(JSlideModel* slide) override;
    void OnSlideVisualChanged(JSlideModel* slide) override;
    void OnSlideTextChanged(JSlideModel* slide) override;
    void OnTemplateChanged() override;
    void OnBrandKitChanged() override;

    JModelChangelist TakeChangelist();
    void Reset();

private:
    enum State : int32_t { kNone = 0, kMoved = 1, kInserted = 2, kRemoved = 3 };
    struct SlideEntry {
        int32_t state = kNone;
        bool insertedHere = false;
        bool visualChanged = false;
        bool textChanged = false;
    };

    SlideEntry& EntryOf(JSlideModel* slide) { return entries_[slide->id]; }

    std::unordered_map<TopicId, SlideEntry> entries_;
    std::vector<TopicId> removed_;
    std::vector<TopicId> inserted_;
    std::vector<JSlideChange> modified_;
    bool slideOrderChanged_ = false;
    bool templateChanged_ = false;
    bool brandKitChanged_ = false;
};

}  // namespace lorimo::nimbo::internal
