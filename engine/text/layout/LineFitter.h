#pragma once
// Breaks a text, already cut into segments that are never split, into lines for a wrap width
// (greedily), and chooses the wrap width at which the whole block is drawn largest inside a box
// or comes nearest to an aspect ratio, preferring widths at which list items do not wrap.
// Widths are integers of any unit (the text layout passes 1/16384 em). Every query is const and
// keeps its working state in locals.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace lorimo {

class LineFitter {
public:
    struct Segment {
        int32_t width = 0;         // full advance, trailing whitespace included
        int32_t visibleWidth = 0;  // up to the end of its last visible part; 0 <= visibleWidth <= width
        uint8_t breakAfter = 0;    // LineBreakKind: 0 none, 1 allowed, 2 required (ends its paragraph)
        uint8_t inListItem = 0;

        Segment() = default;
        Segment(int32_t width_, int32_t visibleWidth_, uint8_t breakAfter_, uint8_t inListItem_)
            : width(width_), visibleWidth(visibleWidth_), breakAfter(breakAfter_), inListItem(inListItem_) {}
    };

    struct Bounds {
        int32_t width = 0;   // the widest line
        int32_t height = 0;

        bool operator==(const Bounds&) const = default;
    };

    struct Box {
        double width = 0;
        double height = 0;
    };

    LineFitter() = default;

    // Copies the segments and measures them. False, leaving the fitter empty, when it is already
    // prepared, when the list is empty or does not end with a required break, when lineHeight <= 0
    // or lineGap < -lineHeight, when a segment has a negative width or visibleWidth > width, when
    // one paragraph has allowed breaks both inside and outside a list item, or when the text is
    // wider in total than a 32-bit width can hold.
    bool Prepare(const std::vector<Segment>& segments, int32_t lineHeight, int32_t lineGap);
    void Clear();
    bool IsPrepared() const { return segmentCount_ != 0; }

    // The width of the line of segments [first, end): trailing whitespace of its last segment
    // does not count.
    int32_t GetLineWidth(int32_t first, int32_t end) const { return ends_[end] - starts_[first]; }
    // lineCount lines with a gap between each two (at most the largest 32-bit value).
    int32_t GetHeight(int32_t lineCount) const;

    // Calls onLine(first, end) for each line at the wrap width, in order. A line holds whole
    // units (segments up to a break) and always at least one, however wide.
    template <class OnLine>
    void ForEachLine(int32_t width, OnLine&& onLine) const;

    Bounds CalculateBounds(int32_t width) const;
    // The number of lines that end at an allowed break inside a list item.
    int32_t CalculateRank(int32_t width) const;
    // Segments per line at the width, clamped to [minWidth, maxWidth].
    std::vector<int32_t> GetSegmentCounts(int32_t width) const;

    static double ScaleToFit(const Box& box, const Bounds& bounds);
    double GetScale(const Box& box, int32_t width) const { return ScaleToFit(box, CalculateBounds(width)); }

    int32_t FindBestWidth(const Box& box, double maxScale) const;
    Bounds FindWidestWidth(const Box& box, int32_t low, int32_t high, double scaleLimit) const;
    Bounds FindWidestWidth(const Box& box, int32_t low, double scaleLimit) const {
        return FindWidestWidth(box, low, maxWidth_, scaleLimit);
    }
    int32_t FindNarrowestWidthWithRank(int32_t low, int32_t high) const;
    int32_t FindSecondWidth() const;

    // The chosen wrap width; 0 when the fitter holds no segments.
    int32_t Fit(double boxWidth, double boxHeight, double minScale, double maxScale) const;
    int32_t FitAspectRatio(double ratio) const;

    int32_t GetMinWidth() const { return minWidth_; }        // the widest unit
    int32_t GetSecondWidth() const { return secondWidth_; }  // narrowest layout wider than minWidth
    int32_t GetMaxWidth() const { return maxWidth_; }        // the widest paragraph

private:
    struct StoredSegment {
        int32_t width;
        int32_t visibleWidth;
        int32_t group;
        uint8_t breakAfter;
        uint8_t inListItem;
    };

    // The final low of the widest-width search.
    int32_t WidestLow(const Box& box, int32_t low, int32_t high, double scaleLimit) const;
    // The end of the unit that starts at first.
    int32_t UnitEnd(int32_t first) const;

    std::vector<int32_t> starts_;
    std::vector<int32_t> ends_;
    std::vector<StoredSegment> segments_;
    int32_t segmentCount_ = 0;
    int32_t lineHeight_ = 0;
    int32_t lineGap_ = 0;
    int32_t minWidth_ = 0;
    int32_t secondWidth_ = 0;
    int32_t maxWidth_ = 0;
};

inline int32_t LineFitter::UnitEnd(int32_t first) const {
    int32_t end = first + 1;
    while (segments_[static_cast<size_t>(end - 1)].breakAfter == 0) ++end;
    return end;
}

template <class OnLine>
void LineFitter::ForEachLine(int32_t width, OnLine&& onLine) const {
    int32_t first = 0;
    while (first < segmentCount_) {
        int32_t end = UnitEnd(first);
        while (segments_[static_cast<size_t>(end - 1)].breakAfter != 2 && end < segmentCount_) {
            const int32_t candidate = UnitEnd(end);
            if (ends_[static_cast<size_t>(candidate)] - starts_[static_cast<size_t>(first)] > width) break;
            end = candidate;
        }
        const int32_t lineFirst = first;
        const int32_t lineEnd = end;
        onLine(lineFirst, lineEnd);
        first = end;
    }
}

}  // namespace lorimo
