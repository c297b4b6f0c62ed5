#include "engine/vector/swf/ShapeToPath.h"

#include <algorithm>
#include <cfloat>
#include <climits>
#include <unordered_map>

#include "engine/vector/swf/SWFBudget.h"
#include "foundation/FormatString.h"

namespace lorimo::xvg {

namespace {

// Pen arithmetic wraps like the 32-bit twips of the format rather than overflowing.
int32_t Add(int32_t a, int32_t b) { return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b)); }

uint64_t PointKey(int32_t x, int32_t y) { return (uint64_t{static_cast<uint32_t>(x)} << 32) | static_cast<uint32_t>(y); }

struct Scratch {
    std::unordered_map<uint64_t, int32_t> vertexIds;
    std::vector<int32_t> vertexX, vertexY;
    std::vector<int32_t> listStart, listCursor, incident;
    // The entries of each vertex's list grouped by the vertex at their far end, each group in list
    // order, and per vertex the groups that may still hold a free entry.
    std::vector<int32_t> grouped, groupFar, groupCursor, groupEnd;
    std::vector<int32_t> activeStart, activeCount, active;
    std::vector<std::pair<int32_t, int32_t>> slice;  // (far vertex, list position) of one vertex
    std::vector<uint8_t> taken;
    std::vector<ShapeEdge> edges, contours;
    std::vector<size_t> contourStarts;
};

// The free edges at a vertex that lead to the same far vertex score the same turn, and among
// equal turns the one earliest in the vertex's list wins: so only the first free entry of each
// far vertex is a candidate. Grouping the list by far vertex makes a step cost the number of
// distinct neighbours with free edges, not the number of free edges, at busy vertices.
void GroupByFarVertex(Scratch& s) {
    const size_t vertices = s.vertexX.size();
    const size_t entries = s.incident.size();
    s.grouped.resize(entries);
    s.groupFar.clear();
    s.groupCursor.clear();
    s.groupEnd.clear();
    s.activeStart.assign(vertices, 0);
    s.activeCount.assign(vertices, 0);
    s.active.clear();
    std::vector<std::pair<int32_t, int32_t>>& slice = s.slice;
    for (size_t v = 0; v < vertices; ++v) {
        const int32_t begin = s.listStart[v], end = s.listStart[v + 1];
        slice.clear();
        for (int32_t k = begin; k < end; ++k) {
            const ShapeEdge& e = s.edges[static_cast<size_t>(s.incident[static_cast<size_t>(k)])];
            slice.emplace_back(static_cast<size_t>(e.fromVertex) == v ? e.toVertex : e.fromVertex, k);
        }
        std::sort(slice.begin(), slice.end());
        s.activeStart[v] = static_cast<int32_t>(s.active.size());
        for (size_t i = 0; i < slice.size(); ++i) {
            s.grouped[static_cast<size_t>(begin) + i] = slice[i].second;
            if (i == 0 || slice[i].first != slice[i - 1].first) {
                s.active.push_back(static_cast<int32_t>(s.groupFar.size()));
                s.groupFar.push_back(slice[i].first);
                s.groupCursor.push_back(begin + static_cast<int32_t>(i));
                s.groupEnd.push_back(begin + static_cast<int32_t>(i));
            }
            ++s.groupEnd.back();
        }
        s.activeCount[v] = static_cast<int32_t>(s.active.size()) - s.activeStart[v];
    }
}

// Candidates weighed between two reports to the budget.
constexpr int64_t kStepsPerReport = 1 << 16;

// False when the budget stopped the building.
bool BuildEntry(std::vector<ShapeEdge>& entry, bool closedOnly, Scratch& s, swf::SWFBudget* budget,
                const std::string& where) {
    s.edges.clear();
    for (const ShapeEdge& e : entry) {
        if (e.fromX != e.toX || e.fromY != e.toY) s.edges.push_back(e);
    }
    const size_t n = s.edges.size();

    s.vertexIds.clear();
    s.vertexX.clear();
    s.vertexY.clear();
    auto vertex = [&s](int32_t x, int32_t y) {
        const auto [it, inserted] = s.vertexIds.try_emplace(PointKey(x, y), static_cast<int32_t>(s.vertexX.size()));
        if (inserted) {
            s.vertexX.push_back(x);
            s.vertexY.push_back(y);
        }
        return it->second;
    };
    for (ShapeEdge& e : s.edges) {
        e.fromVertex = vertex(e.fromX, e.fromY);
        e.toVertex = vertex(e.toX, e.toY);
    }

    // Incident lists of all vertices as slices of one array, in edge order.
    const size_t vertices = s.vertexX.size();
    s.listStart.assign(vertices + 1, 0);
    for (const ShapeEdge& e : s.edges) {
        ++s.listStart[static_cast<size_t>(e.fromVertex) + 1];
        ++s.listStart[static_cast<size_t>(e.toVertex) + 1];
    }
    for (size_t v = 0; v < vertices; ++v) s.listStart[v + 1] += s.listStart[v];
    s.listCursor.assign(s.listStart.begin(), s.listStart.end() - 1);
    s.incident.assign(2 * n, 0);
    for (size_t i = 0; i < n; ++i) {
        s.incident[static_cast<size_t>(s.listCursor[static_cast<size_t>(s.edges[i].fromVertex)]++)] = static_cast<int32_t>(i);
        s.incident[static_cast<size_t>(s.listCursor[static_cast<size_t>(s.edges[i].toVertex)]++)] = static_cast<int32_t>(i);
    }
    GroupByFarVertex(s);
    s.taken.assign(n, 0);

    s.contours.clear();
    s.contourStarts.clear();
    int64_t steps = 0;
    for (size_t first = 0; first < n; ++first) {
        if (s.taken[first]) continue;
        s.contourStarts.push_back(s.contours.size());
        size_t current = first;
        bool reversed = false;
        for (;;) {
            s.taken[current] = 1;
            ShapeEdge traversed = s.edges[current];
            if (reversed) {
                std::swap(traversed.fromX, traversed.toX);
                std::swap(traversed.fromY, traversed.toY);
                std::swap(traversed.fromVertex, traversed.toVertex);
            }
            s.contours.push_back(traversed);
            const auto c = static_cast<size_t>(traversed.toVertex);
            const auto p = static_cast<size_t>(traversed.fromVertex);

            float best = FLT_MAX;
            int32_t winnerPosition = INT32_MAX;
            int64_t winner = -1;
            const auto groupsAt = static_cast<size_t>(s.activeStart[c]);
            int32_t& activeCount = s.activeCount[c];
            steps += activeCount;
            if (budget && steps >= kStepsPerReport) {
                if (!budget->TakeContourSteps(steps, where)) {
                    entry.clear();
                    return false;
                }
                steps = 0;
            }
            for (int32_t i = 0; i < activeCount;) {
                const auto g = static_cast<size_t>(s.active[groupsAt + static_cast<size_t>(i)]);
                // Entries taken from the other end (or as a contour's first edge) are skipped
                // once, when they reach the front of their group.
                int32_t& cursor = s.groupCursor[g];
                while (cursor < s.groupEnd[g] &&
                       s.taken[static_cast<size_t>(s.incident[static_cast<size_t>(s.grouped[static_cast<size_t>(cursor)])])]) {
                    ++cursor;
                }
                if (cursor == s.groupEnd[g]) {
                    s.active[groupsAt + static_cast<size_t>(i)] = s.active[groupsAt + static_cast<size_t>(activeCount - 1)];
                    --activeCount;
                    continue;
                }
                ++i;
                const int32_t position = s.grouped[static_cast<size_t>(cursor)];
                const auto q = static_cast<size_t>(s.groupFar[g]);
                // The cross product in wrapping 64-bit arithmetic, compared as a float; among
                // equal values the entry earliest in C's list wins.
                const uint64_t px = static_cast<uint64_t>(int64_t{s.vertexX[p]} - s.vertexX[c]);
                const uint64_t py = static_cast<uint64_t>(int64_t{s.vertexY[p]} - s.vertexY[c]);
                const uint64_t qx = static_cast<uint64_t>(int64_t{s.vertexX[q]} - s.vertexX[c]);
                const uint64_t qy = static_cast<uint64_t>(int64_t{s.vertexY[q]} - s.vertexY[c]);
                const auto turn = static_cast<float>(static_cast<int64_t>(px * qy - py * qx));
                if (turn < best || (turn == best && position < winnerPosition)) {
                    best = turn;
                    winnerPosition = position;
                    winner = s.incident[static_cast<size_t>(position)];
                }
            }
            if (winner < 0) break;
            current = static_cast<size_t>(winner);
            reversed = static_cast<size_t>(s.edges[current].toVertex) == c;
        }
    }

    entry.clear();
    s.contourStarts.push_back(s.contours.size());
    for (size_t k = 0; k + 1 < s.contourStarts.size(); ++k) {
        const size_t begin = s.contourStarts[k];
        const size_t count = s.contourStarts[k + 1] - begin;
        if (closedOnly) {
            if (count < 2) continue;
            if (count == 2 && s.contours[begin].kind == 1 && s.contours[begin + 1].kind == 1) continue;
        }
        entry.insert(entry.end(), s.contours.begin() + static_cast<std::ptrdiff_t>(begin),
                     s.contours.begin() + static_cast<std::ptrdiff_t>(begin + count));
    }
    return !budget || budget->TakeContourSteps(steps, where);
}

class Converter {
public:
    Converter(IShape& receiver, std::vector<FILLSTYLE> fills, std::vector<LINESTYLE2> lines, LayerCallback onLayer)
        : receiver_(receiver), fills_(std::move(fills)), lines_(std::move(lines)), onLayer_(std::move(onLayer)) {}

    void Run(swf::SHAPE& shape, swf::SWFStream& stream) {
        budget_ = stream.GetBudget();
        while (auto record = shape.ReadRecord(stream)) Handle(*record, stream);
        Flush(line_, fill0_, fill1_);
        CloseLayer(stream);
        // A stopped budget fails the load: the unfinished shape is not drawn.
        if (budget_ && budget_->IsStopped()) return;
        Emit();
    }

private:
    void Handle(const swf::SHAPE::RECORD& record, swf::SWFStream& stream) {
        switch (record.kind) {
            case swf::SHAPE::kStraightEdge: {
                const auto& r = static_cast<const swf::SHAPE::STRAIGHT_EDGE_RECORD&>(record);
                AddEdge(1, Add(penX_, r.dx), Add(penY_, r.dy), 0, 0);
                break;
            }
            case swf::SHAPE::kCurvedEdge: {
                const auto& r = static_cast<const swf::SHAPE::CURVED_EDGE_RECORD&>(record);
                const int32_t controlX = Add(penX_, r.controlDx);
                const int32_t controlY = Add(penY_, r.controlDy);
                AddEdge(2, Add(controlX, r.anchorDx), Add(controlY, r.anchorDy), controlX, controlY);
                break;
            }
            case swf::SHAPE::kStyle: {
                const auto& r = static_cast<const swf::SHAPE::STYLE_RECORD&>(record);
                if (r.changeLine || r.changeFill0 || r.changeFill1) Flush(line_, fill0_, fill1_);
                if (r.move) {
                    penX_ = r.moveX;
                    penY_ = r.moveY;
                }
                if (r.newStyles) {
                    fillBase_ = static_cast<int64_t>(fills_.size());
                    lineBase_ = static_cast<int64_t>(lines_.size());
                    fills_.insert(fills_.end(), r.fillStyles.begin(), r.fillStyles.end());
                    lines_.insert(lines_.end(), r.lineStyles.begin(), r.lineStyles.end());
                }
                if (r.changeFill0) fill0_ = Global(r.fillStyle0, fillBase_);
                if (r.changeFill1) fill1_ = Global(r.fillStyle1, fillBase_);
                if (r.changeLine) line_ = Global(r.lineStyle, lineBase_);
                if (r.changeLine && r.changeFill0 && r.changeFill1 && line_ == 0 && fill0_ == 0 && fill1_ == 0) {
                    CloseLayer(stream);
                }
                break;
            }
            default:
                break;
        }
    }

    // An edge from the pen with the styles in force; the pen moves to its end.
    void AddEdge(int32_t kind, int32_t toX, int32_t toY, int32_t controlX, int32_t controlY) {
        ShapeEdge e;
        e.kind = kind;
        e.lineStyle = line_;
        e.fillStyle = fill1_;
        e.fromX = penX_;
        e.fromY = penY_;
        e.toX = toX;
        e.toY = toY;
        e.controlX = controlX;
        e.controlY = controlY;
        run_.push_back(e);
        penX_ = toX;
        penY_ = toY;
    }

    static int32_t Global(uint32_t local, int64_t base) {
        if (local == 0) return 0;
        return static_cast<int32_t>(std::min<int64_t>(int64_t{local} + base, INT32_MAX));
    }

    void Flush(int32_t line, int32_t fill0, int32_t fill1) {
        if (fill0 != 0) {
            std::vector<ShapeEdge>& target = fillMap_[fill0];
            for (auto it = run_.rbegin(); it != run_.rend(); ++it) {
                ShapeEdge e = *it;
                std::swap(e.fromX, e.toX);
                std::swap(e.fromY, e.toY);
                e.fillStyle = fill0;
                target.push_back(e);
            }
        }
        if (fill1 != 0) {
            std::vector<ShapeEdge>& target = fillMap_[fill1];
            target.insert(target.end(), run_.begin(), run_.end());
        }
        if (line != 0) {
            std::vector<ShapeEdge>& target = lineMap_[line];
            target.insert(target.end(), run_.begin(), run_.end());
        }
        run_.clear();
    }

    void CloseLayer(swf::SWFStream& stream) {
        if (budget_) {
            const std::string where = FormatString("chaining the layer ending at byte %s", stream.GetPosition());
            BuildContours(fillMap_, true, budget_, where);
            BuildContours(lineMap_, false, budget_, where);
        } else {
            BuildContours(fillMap_, true);
            BuildContours(lineMap_, false);
        }
        fillLayers_.push_back(std::move(fillMap_));
        lineLayers_.push_back(std::move(lineMap_));
        fillMap_.clear();
        lineMap_.clear();
        line_ = fill0_ = fill1_ = 0;
    }

    template <typename Style, typename Begin, typename End>
    void Pass(const EdgeMap& map, const std::vector<Style>& styles, bool fillPass, std::vector<const Style*>& begun,
              Begin begin, End end) {
        int32_t previous = 0;
        bool open = false;
        bool skipping = false;
        int32_t lastX = 0, lastY = 0;
        for (const auto& [index, edges] : map) {
            for (const ShapeEdge& e : edges) {
                const int32_t style = fillPass ? e.fillStyle : e.lineStyle;
                if (style != previous) {
                    previous = style;
                    if (open) end();
                    open = false;
                    skipping = style < 1 || static_cast<size_t>(style) > styles.size();
                    if (!skipping) {
                        const Style& s = styles[static_cast<size_t>(style) - 1];
                        begin(s);
                        open = true;
                        begun.push_back(&s);
                    }
                    lastX = lastY = 0;
                }
                if (skipping) continue;
                if (e.fromX != lastX || e.fromY != lastY) {
                    const int32_t from[2] = {e.fromX, e.fromY};
                    receiver_.MoveTo(from);
                }
                const int32_t to[2] = {e.toX, e.toY};
                if (e.kind == 2) {
                    const int32_t control[2] = {e.controlX, e.controlY};
                    receiver_.CurveTo(control, to);
                } else {
                    receiver_.LineTo(to);
                }
                lastX = e.toX;
                lastY = e.toY;
            }
        }
        if (open) end();
    }

    void Emit() {
        for (size_t k = 0; k < fillLayers_.size(); ++k) {
            receiver_.BeginShape();
            std::vector<const FILLSTYLE*> fillsBegun;
            std::vector<const LINESTYLE2*> linesBegun;
            const EdgeMap& fills = fillLayers_[k];
            const bool anyFill = std::any_of(fills.begin(), fills.end(), [](const auto& e) { return !e.second.empty(); });
            if (anyFill) {
                receiver_.BeginFills();
                Pass(fills, fills_, true, fillsBegun,
                     [this](const FILLSTYLE& s) {
                         receiver_.PrepareFill();
                         receiver_.BeginFill(s);
                     },
                     [this] { receiver_.EndFill(); });
                receiver_.EndFills();
            }
            Pass(lineLayers_[k], lines_, false, linesBegun, [this](const LINESTYLE2& s) { receiver_.BeginLine(s); },
                 [this] { receiver_.EndLine(); });
            receiver_.EndShape();
            if (onLayer_) onLayer_(fillsBegun, linesBegun);
        }
    }

    IShape& receiver_;
    swf::SWFBudget* budget_ = nullptr;
    std::vector<FILLSTYLE> fills_;
    std::vector<LINESTYLE2> lines_;
    LayerCallback onLayer_;
    int64_t fillBase_ = 0, lineBase_ = 0;
    int32_t fill0_ = 0, fill1_ = 0, line_ = 0;
    int32_t penX_ = 0, penY_ = 0;
    std::vector<ShapeEdge> run_;
    EdgeMap fillMap_, lineMap_;
    std::vector<EdgeMap> fillLayers_, lineLayers_;
};

}  // namespace

void BuildContours(EdgeMap& edges, bool closedOnly, swf::SWFBudget* budget, const std::string& where) {
    Scratch scratch;
    bool going = true;
    for (auto& [index, entry] : edges) {
        if (going) going = BuildEntry(entry, closedOnly, scratch, budget, where);
        if (!going) entry.clear();
    }
}

void ExportShape(IShape& receiver, swf::SHAPEWITHSTYLE& shape, swf::SWFStream& stream, LayerCallback onLayer) {
    Converter converter(receiver, shape.fillStyles, shape.lineStyles, std::move(onLayer));
    converter.Run(shape, stream);
}

void ExportGlyphShape(IShape& receiver, const std::vector<uint8_t>& glyphBytes, swf::SWFBudget* budget) {
    InputMemoryStream memory(glyphBytes.data(), glyphBytes.size());
    swf::SWFStream stream(&memory, static_cast<int64_t>(glyphBytes.size()));
    stream.SetBudget(budget);
    swf::SHAPE shape(stream, 3, static_cast<int>(glyphBytes.size()));
    Converter converter(receiver, {FILLSTYLE()}, {}, nullptr);
    converter.Run(shape, stream);
}

}  // namespace lorimo::xvg
