#pragma once
// What one SWF load may cost. SWF files come from outside (users import them, presentations
// bring them along), and a few kilobytes can declare gigabytes: the inflated body, the number of
// tags, styles and records, and the geometry a load produces are each capped by a setting,
// never by what the file declares. The first cap a load reaches ends it; the budget keeps the
// message that says which cap and where in the file.
//
// Settings (engine configuration keys, integers; absent, negative or mistyped keys keep the
// default):
//   "core.vector.swf.max_body_bytes"     inflated body, bytes          (default 64 MiB)
//   "core.vector.swf.max_tags"           tags, sprites' inner tags too (default 100,000)
//   "core.vector.swf.max_styles"         fill and line styles          (default 100,000)
//   "core.vector.swf.max_records"        shape records, glyph entries of texts and glyphs of fonts
//                                        (a glyph entry may take one bit)  (default 500,000)
//   "core.vector.swf.max_points"         path points built, merged and baked (default 4,000,000)
//   "core.vector.swf.max_contour_steps"  candidate edges weighed while chaining contours; a vertex
//                                        with many distinct neighbours costs their number at
//                                        every pass through it         (default 200,000,000)

#include <atomic>
#include <cstdint>
#include <string>

namespace lorimo::xvg::swf {

struct SWFLimits {
    int64_t maxBodyBytes = int64_t{64} << 20;
    int64_t maxTags = 100000;
    int64_t maxStyles = 100000;
    int64_t maxRecords = 500000;
    int64_t maxPoints = 4000000;
    int64_t maxContourSteps = 200000000;

    // The defaults above with every key the engine configuration sets.
    static SWFLimits FromConfig();
};

class SWFBudget {
public:
    explicit SWFBudget(const SWFLimits& limits = SWFLimits()) : limits_(limits) {}

    const SWFLimits& GetLimits() const { return limits_; }

    // The flag that cancels the load (the caller's; none by default). Once it is raised every
    // Take refuses, so that the reader and the later stages stop at their next step.
    void SetCancelFlag(const std::atomic<bool>* cancel) { cancel_ = cancel; }
    bool IsCancelled() const { return cancel_ != nullptr && cancel_->load(std::memory_order_relaxed); }
    // Exceeded or cancelled: the load is to stop.
    bool IsStopped() const { return IsExceeded() || IsCancelled(); }

    // One tag whose header starts at byte position; false once the cap is passed.
    bool TakeTag(int64_t position);
    // Up to wanted styles of an array at byte position: all of them while the cap allows, else
    // what is left (the budget then fails).
    uint64_t TakeStyles(uint64_t wanted, int64_t position);
    // Up to wanted records (what: "shape record", "glyph entry", "font glyph") at byte position:
    // all of them while the cap allows, else what is left (the budget then fails).
    uint64_t TakeRecords(uint64_t wanted, int64_t position, const char* what);
    // count points of geometry made by what (a short description such as "shape 12"); false once
    // the cap is passed.
    bool TakePoints(int64_t count, const std::string& what);
    // steps candidate edges weighed by the contour builder, where (a short description); false
    // once the cap is passed.
    bool TakeContourSteps(int64_t steps, const std::string& where);
    // Refuses a body larger than the cap.
    void RefuseBody();

    bool IsExceeded() const { return !failure_.empty(); }
    // The first refusal: which cap, its setting and where; empty while within budget.
    const std::string& GetFailure() const { return failure_; }

    int64_t GetPoints() const { return points_; }

private:
    void Fail(const char* what, int64_t limit, const char* key, const std::string& where);

    SWFLimits limits_;
    const std::atomic<bool>* cancel_ = nullptr;
    int64_t tags_ = 0;
    int64_t styles_ = 0;
    int64_t records_ = 0;
    int64_t points_ = 0;
    int64_t contourSteps_ = 0;
    std::string failure_;
};

}  // namespace lorimo::xvg::swf
