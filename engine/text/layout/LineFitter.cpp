#include "engine/text/layout/LineFitter.h"

#include <algorithm>
#include <cfloat>
#include <limits>

namespace lorimo {

namespace {

constexpr int64_t kMaxWidth = std::numeric_limits<int32_t>::max();

// The midpoint rounded up, without overflowing 32 bits.
int32_t MidUp(int32_t low, int32_t high) {
    return static_cast<int32_t>((static_cast<int64_t>(low) + high + 1) / 2);
}

}  // namespace

bool LineFitter::Prepare(const std::vector<Segment>& segments, int32_t lineHeight, int32_t lineGap) {
    if (segmentCount_ >= 1) return false;
    if (segments.empty() || segments.back().breakAfter != 2 || lineHeight <= 0 || lineGap < -lineHeight ||
        segments.size() >= static_cast<size_t>(kMaxWidth)) {
        return false;
    }
    starts_.reserve(segments.size() + 1);
    ends_.reserve(segments.size() + 1);
    segments_.reserve(segments.size());
    starts_.push_back(0);
    ends_.push_back(0);

    // Running sums are 64-bit so that a text wider in total than 32 bits is refused, not wrapped.
    int64_t pos = 0;
    int64_t pending = 0;
    int64_t paragraphSoFar = 0;
    int64_t widestUnit = 0;
    int64_t widestParagraph = 0;
    bool sawPlainBreak = false;
    bool sawListBreak = false;
    for (const Segment& s : segments) {
        if (s.width < 0 || s.visibleWidth < 0 || s.width < s.visibleWidth || pos + s.width > kMaxWidth) {
            Clear();
            return false;
        }
        segments_.push_back({s.width, s.visibleWidth, 0, s.breakAfter, s.inListItem});
        starts_.push_back(static_cast<int32_t>(pos + s.width));
        ends_.push_back(static_cast<int32_t>(pos + s.visibleWidth));
        pos += s.width;
        if (s.breakAfter == 0) {
            pending += s.width;
        } else {
            widestUnit = std::max(widestUnit, pending + s.visibleWidth);
            pending = 0;
            if (s.breakAfter == 1) {
                (s.inListItem ? sawListBreak : sawPlainBreak) = true;
            } else if (s.breakAfter == 2) {
                widestParagraph = std::max(widestParagraph, paragraphSoFar + s.visibleWidth);
                paragraphSoFar = 0;
                sawPlainBreak = false;
                sawListBreak = false;
                continue;
            }
        }
        paragraphSoFar += s.width;
        if (sawPlainBreak && sawListBreak) {
            Clear();
            return false;
        }
    }
    segmentCount_ = static_cast<int32_t>(segments.size());
    lineHeight_ = lineHeight;
    lineGap_ = lineGap;
    minWidth_ = static_cast<int32_t>(widestUnit);
    maxWidth_ = static_cast<int32_t>(widestParagraph);
    secondWidth_ = FindSecondWidth();
    return true;
}

void LineFitter::Clear() {
    starts_ = {};
    ends_ = {};
    segments_ = {};
    segmentCount_ = 0;
    lineHeight_ = 0;
    lineGap_ = 0;
    minWidth_ = 0;
    secondWidth_ = 0;
    maxWidth_ = 0;
}

int32_t LineFitter::GetHeight(int32_t lineCount) const {
    const int64_t height = static_cast<int64_t>(lineCount) * (static_cast<int64_t>(lineHeight_) + lineGap_) - lineGap_;
    return static_cast<int32_t>(std::clamp<int64_t>(height, std::numeric_limits<int32_t>::min(), kMaxWidth));
}

LineFitter::Bounds LineFitter::CalculateBounds(int32_t width) const {
    int32_t widest = 0;
    int32_t lines = 0;
    ForEachLine(width, [&](const int& first, const int& end) {
        widest = std::max(widest, GetLineWidth(first, end));
        ++lines;
    });
    if (lines == 0) return {};
    return {widest, GetHeight(lines)};
}

int32_t LineFitter::CalculateRank(int32_t width) const {
    int32_t group = -1;
    int32_t run = 0;
    int32_t rank = 0;
    ForEachLine(width, [&](const int&, const int& end) {
        const StoredSegment& last = segments_[static_cast<size_t>(end - 1)];
        if (last.group != group) {
            run = 0;
            group = last.group;
        }
        if (last.breakAfter == 1 && last.inListItem) {
            ++run;
            rank = std::max(rank, run);
        }
    });
    return rank;
}

std::vector<int32_t> LineFitter::GetSegmentCounts(int32_t width) const {
    std::vector<int32_t> counts;
    if (segmentCount_ == 0) return counts;
    ForEachLine(std::min(maxWidth_, std::max(minWidth_, width)),
                [&](const int& first, const int& end) { counts.push_back(end - first); });
    return counts;
}

double LineFitter::ScaleToFit(const Box& box, const Bounds& bounds) {
    if (bounds.width == 0 || bounds.height == 0) return 1.0;
    return std::min(box.width / bounds.width, box.height / bounds.height);
}

int32_t LineFitter::FindSecondWidth() const {
    int32_t low = minWidth_;
    int32_t high = maxWidth_;
    while (static_cast<int64_t>(low) + 1 < high) {
        const int32_t mid = MidUp(low, high);
        const int32_t w = CalculateBounds(mid).width;
        if (w > minWidth_) {
            high = w;
        } else {
            low = mid;
        }
    }
    return high;
}

int32_t LineFitter::FindBestWidth(const Box& box, double maxScale) const {
    const double s0 = std::min(maxScale, GetScale(box, minWidth_));
    const double s1 = std::min(maxScale, GetScale(box, secondWidth_));
    if (s0 > s1) return minWidth_;
    int32_t low = secondWidth_;
    int32_t high = maxWidth_;
    while (low < high) {
        const int32_t mid = MidUp(low, high);
        const Bounds b = CalculateBounds(mid);
        const double sMid = std::min(maxScale, ScaleToFit(box, b));
        const Bounds p = CalculateBounds(b.width - 1);
        const double sPrev = std::min(maxScale, ScaleToFit(box, p));
        if (sMid >= sPrev) {
            low = mid;
        } else {
            if (p.width >= high) break;  // no narrower layout left to try
            high = p.width;
        }
    }
    return CalculateBounds(low).width;
}

int32_t LineFitter::WidestLow(const Box& box, int32_t low, int32_t high, double scaleLimit) const {
    while (low < high) {
        const int32_t mid = MidUp(low, high);
        const Bounds b = CalculateBounds(mid);
        if (ScaleToFit(box, b) >= scaleLimit) {
            low = mid;
        } else {
            if (b.width - 1 >= high) break;  // a unit wider than the range: nothing narrower exists
            high = b.width - 1;
        }
    }
    return low;
}

LineFitter::Bounds LineFitter::FindWidestWidth(const Box& box, int32_t low, int32_t high, double scaleLimit) const {
    return CalculateBounds(WidestLow(box, low, high, scaleLimit));
}

int32_t LineFitter::FindNarrowestWidthWithRank(int32_t low, int32_t high) const {
    const int32_t target = CalculateRank(high);
    while (low < high) {
        const int32_t mid = static_cast<int32_t>((static_cast<int64_t>(low) + high) / 2);
        if (CalculateRank(mid) > target) {
            low = mid + 1;
        } else {
            high = mid;
        }
    }
    return low;
}

int32_t LineFitter::Fit(double boxWidth, double boxHeight, double minScale, double maxScale) const {
    if (segmentCount_ == 0) return 0;
    const Box box{boxWidth, boxHeight};
    const int32_t best = FindBestWidth(box, maxScale);
    const double scale = GetScale(box, best);
    const double limit = std::min(maxScale, minScale);
    if (limit >= scale) return best;
    if (CalculateRank(best) == 0) return best;
    const int32_t wide = FindWidestWidth(box, best, maxWidth_, limit).width;
    int32_t w = FindNarrowestWidthWithRank(best, wide);
    if (w < wide) w = WidestLow(box, w, wide, maxScale);
    return CalculateBounds(w).width;
}

int32_t LineFitter::FitAspectRatio(double ratio) const { return Fit(ratio, 1.0, 0.0, DBL_MAX); }

}  // namespace lorimo
