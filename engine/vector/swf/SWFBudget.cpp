#include "engine/vector/swf/SWFBudget.h"

#include <algorithm>
#include <optional>

#include "foundation/Config.h"
#include "foundation/FormatString.h"

namespace lorimo::xvg::swf {

namespace {

void ReadLimit(const char* key, int64_t& limit) {
    const std::optional<int32_t> value = GetJsonMember<int32_t>(GetEngineConfig(), key);
    if (value && *value >= 0) limit = *value;
}

std::string At(int64_t position) { return FormatString("at byte %s", position); }

}  // namespace

SWFLimits SWFLimits::FromConfig() {
    SWFLimits limits;
    ReadLimit("core.vector.swf.max_body_bytes", limits.maxBodyBytes);
    ReadLimit("core.vector.swf.max_tags", limits.maxTags);
    ReadLimit("core.vector.swf.max_styles", limits.maxStyles);
    ReadLimit("core.vector.swf.max_records", limits.maxRecords);
    ReadLimit("core.vector.swf.max_points", limits.maxPoints);
    ReadLimit("core.vector.swf.max_contour_steps", limits.maxContourSteps);
    return limits;
}

void SWFBudget::Fail(const char* what, int64_t limit, const char* key, const std::string& where) {
    if (!failure_.empty()) return;
    failure_ = FormatString("more than %s %s (%s), %s", limit, what, key, where);
}

bool SWFBudget::TakeTag(int64_t position) {
    if (IsStopped()) return false;
    if (++tags_ <= limits_.maxTags) return true;
    Fail("tags", limits_.maxTags, "core.vector.swf.max_tags", "tag " + At(position));
    return false;
}

uint64_t SWFBudget::TakeStyles(uint64_t wanted, int64_t position) {
    if (IsStopped()) return 0;
    const auto left = static_cast<uint64_t>(std::max<int64_t>(limits_.maxStyles - styles_, 0));
    if (wanted <= left) {
        styles_ += static_cast<int64_t>(wanted);
        return wanted;
    }
    styles_ = limits_.maxStyles;
    Fail("styles", limits_.maxStyles, "core.vector.swf.max_styles", "style array " + At(position));
    return left;
}

uint64_t SWFBudget::TakeRecords(uint64_t wanted, int64_t position, const char* what) {
    if (IsStopped()) return 0;
    const auto left = static_cast<uint64_t>(std::max<int64_t>(limits_.maxRecords - records_, 0));
    if (wanted <= left) {
        records_ += static_cast<int64_t>(wanted);
        return wanted;
    }
    records_ = limits_.maxRecords;
    Fail("records", limits_.maxRecords, "core.vector.swf.max_records", std::string(what) + " " + At(position));
    return left;
}

bool SWFBudget::TakePoints(int64_t count, const std::string& what) {
    if (IsStopped()) return false;
    points_ += std::max<int64_t>(count, 0);
    if (points_ <= limits_.maxPoints) return true;
    Fail("path points", limits_.maxPoints, "core.vector.swf.max_points", "reached by " + what);
    return false;
}

bool SWFBudget::TakeContourSteps(int64_t steps, const std::string& where) {
    if (IsStopped()) return false;
    contourSteps_ += std::max<int64_t>(steps, 0);
    if (contourSteps_ <= limits_.maxContourSteps) return true;
    Fail("contour steps", limits_.maxContourSteps, "core.vector.swf.max_contour_steps", where);
    return false;
}

void SWFBudget::RefuseBody() {
    Fail("bytes in the inflated body", limits_.maxBodyBytes, "core.vector.swf.max_body_bytes", "in the body");
}

}  // namespace lorimo::xvg::swf
