// The tessellator over GLU's: contours are fed as GLU polygons, the boundary-only mode gives the
// boundary contours, and an edge-flag callback makes GLU emit independent triangles only (no fans or
// strips). GLU needs no GL context for this; only this file includes it.

#include <GL/glu.h>

#include <array>
#include <cstdint>
#include <deque>

#include "engine/render/geometry/Tessellator.h"
#include "foundation/Log.h"

namespace lorimo::render {

namespace {

// GLU keeps the data pointer of every vertex and hands it back; ours is the vertex index + 1 (GLU
// treats a null data pointer like any other, but a non-null value makes mistakes show).
void* IndexToData(uint32_t index) { return reinterpret_cast<void*>(uintptr_t(index) + 1); }
uint32_t DataToIndex(void* data) { return uint32_t(reinterpret_cast<uintptr_t>(data) - 1); }

}  // namespace

struct Tessellator::Impl {
    GLUtesselator* tess = nullptr;
    // GLU reads input coordinates until the polygon ends, so each vertex's three doubles live in
    // one deque element (stable addresses, contiguous within an element).
    std::deque<std::array<GLdouble, 3>> coords;
    std::vector<glm::dvec2> all;          // every vertex GLU may name, by index
    std::vector<std::vector<glm::dvec2>> contours;
    // Output gathering.
    std::vector<uint32_t> emitted;  // vertex indices in emission order
    std::vector<uint32_t> loopStarts;
    bool failed = false;
    bool boundary = false;

    Impl() { Create(); }
    ~Impl() {
        if (tess) gluDeleteTess(tess);
    }

    void Create() {
        tess = gluNewTess();
        if (!tess) return;
        gluTessCallback(tess, GLU_TESS_BEGIN_DATA, reinterpret_cast<_GLUfuncptr>(&Begin));
        gluTessCallback(tess, GLU_TESS_VERTEX_DATA, reinterpret_cast<_GLUfuncptr>(&Vertex));
        gluTessCallback(tess, GLU_TESS_END_DATA, reinterpret_cast<_GLUfuncptr>(&End));
        gluTessCallback(tess, GLU_TESS_COMBINE_DATA, reinterpret_cast<_GLUfuncptr>(&Combine));
        gluTessCallback(tess, GLU_TESS_ERROR_DATA, reinterpret_cast<_GLUfuncptr>(&Error));
        gluTessCallback(tess, GLU_TESS_EDGE_FLAG_DATA, reinterpret_cast<_GLUfuncptr>(&EdgeFlag));
    }

    static void Begin(GLenum, void* self) {
        Impl* impl = static_cast<Impl*>(self);
        if (impl->boundary) impl->loopStarts.push_back(uint32_t(impl->emitted.size()));
    }
    static void Vertex(void* data, void* self) { static_cast<Impl*>(self)->emitted.push_back(DataToIndex(data)); }
    static void End(void*) {}
    static void EdgeFlag(GLboolean, void*) {}
    static void Combine(GLdouble coords[3], void*[4], GLfloat[4], void** out, void* self) {
        Impl* impl = static_cast<Impl*>(self);
        impl->all.emplace_back(coords[0], coords[1]);
        *out = IndexToData(uint32_t(impl->all.size() - 1));
    }
    static void Error(GLenum, void* self) { static_cast<Impl*>(self)->failed = true; }
};

TessWindingRule WindingRuleFromFillRule(uint8_t fillRule) {
    switch (fillRule) {
        case 1: return TessWindingRule::NonZero;
        case 2: return TessWindingRule::Positive;
        case 3: return TessWindingRule::Negative;
        default: return TessWindingRule::Odd;
    }
}

Tessellator::Tessellator() : impl_(std::make_unique<Impl>()) {}
Tessellator::~Tessellator() = default;

bool Tessellator::IsValid() const { return impl_->tess != nullptr; }

void Tessellator::AddContour(const glm::dvec2* points, size_t count) {
    impl_->contours.emplace_back(points, points + count);
}

int32_t Tessellator::GetElementCount() const {
    const size_t per = lastType_ == TessElementType::Polygons ? 3 : 2;
    return int32_t(elements_.size() / per);
}

bool Tessellator::Tessellate(TessWindingRule rule, TessElementType type) {
    Impl& impl = *impl_;
    vertices_.clear();
    elements_.clear();
    lastType_ = type;
    std::vector<std::vector<glm::dvec2>> contours = std::move(impl.contours);
    impl.contours.clear();
    if (!impl.tess) return false;

    impl.coords.clear();
    impl.all.clear();
    impl.emitted.clear();
    impl.loopStarts.clear();
    impl.failed = false;
    impl.boundary = type == TessElementType::BoundaryContours;

    static constexpr GLdouble kRules[] = {GLU_TESS_WINDING_ODD, GLU_TESS_WINDING_NONZERO, GLU_TESS_WINDING_POSITIVE,
                                          GLU_TESS_WINDING_NEGATIVE};
    gluTessProperty(impl.tess, GLU_TESS_WINDING_RULE, kRules[int32_t(rule) & 3]);
    gluTessProperty(impl.tess, GLU_TESS_BOUNDARY_ONLY, impl.boundary ? GL_TRUE : GL_FALSE);

    gluTessBeginPolygon(impl.tess, &impl);
    for (const std::vector<glm::dvec2>& contour : contours) {
        if (contour.empty()) continue;
        gluTessBeginContour(impl.tess);
        for (const glm::dvec2& p : contour) {
            impl.coords.push_back({p.x, p.y, 0.0});
            impl.all.push_back(p);
            gluTessVertex(impl.tess, impl.coords.back().data(), IndexToData(uint32_t(impl.all.size() - 1)));
        }
        gluTessEndContour(impl.tess);
    }
    gluTessEndPolygon(impl.tess);

    if (impl.failed) {
        static LogOnce once(LOG_WARN, kLogChannel, "Tessellator: tessellation failure");
        gluDeleteTess(impl.tess);
        impl.tess = nullptr;
        impl.Create();
        return false;
    }

    // Only the vertices the output names, numbered in their first use.
    std::vector<int64_t> remap(impl.all.size(), -1);
    auto take = [&](uint32_t source) {
        if (source >= remap.size()) return uint32_t(0);
        if (remap[source] < 0) {
            remap[source] = int64_t(vertices_.size());
            vertices_.push_back(impl.all[source]);
        }
        return uint32_t(remap[source]);
    };
    if (impl.boundary) {
        // Each loop gets consecutive vertices of its own, even where loops touch.
        impl.loopStarts.push_back(uint32_t(impl.emitted.size()));
        for (size_t l = 0; l + 1 < impl.loopStarts.size(); ++l) {
            const uint32_t first = uint32_t(vertices_.size());
            for (uint32_t k = impl.loopStarts[l]; k < impl.loopStarts[l + 1]; ++k)
                if (impl.emitted[k] < impl.all.size()) vertices_.push_back(impl.all[impl.emitted[k]]);
            const uint32_t count = uint32_t(vertices_.size()) - first;
            if (count == 0) continue;
            elements_.push_back(first);
            elements_.push_back(count);
        }
    } else {
        const size_t n = impl.emitted.size() - impl.emitted.size() % 3;
        elements_.reserve(n);
        for (size_t k = 0; k < n; ++k) elements_.push_back(take(impl.emitted[k]));
    }
    return true;
}

}  // namespace lorimo::render
