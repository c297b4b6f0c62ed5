#include "engine/document/writer/testing/ModelEquality.h"

#include <cmath>
#include <cstring>

namespace lorimo::tinyldom2::testing {

namespace {

bool identicalDouble(double a, double b)
{
    if (std::isnan(a) || std::isnan(b))
        return std::isnan(a) && std::isnan(b);
    return a == b && std::signbit(a) == std::signbit(b);
}

// The kind of an X-value and, for the composite ones, their parts.
struct XShape {
    int kind = -1;
    const XValue* value = nullptr;
};

class XShapeOf {
public:
    int kind = -1;
    void operator()(const XMaybeValue&) { kind = 0; }
    void operator()(const XArrayValue&) { kind = 1; }
    void operator()(const XEnum&) { kind = 2; }
    void operator()(const XProduct&) { kind = 3; }
    void operator()(const XSum&) { kind = 4; }
    template <class T>
    void operator()(const XPrimitive<T>&)
    {
        kind = 100;
    }
};

int xKind(const XValue& v)
{
    XShapeOf shape;
    XValue::ConstVisitor<XShapeOf> visitor(shape);
    v.accept(visitor);
    return shape.kind;
}

template <class T>
const XPrimitive<T>* asPrimitive(const XValue* v)
{
    return dynamic_cast<const XPrimitive<T>*>(v);
}

}  // namespace

bool ModelEquality::same(const Double& a, const Double& b, const std::string& path)
{
    return check(identicalDouble(a, b), path);
}

bool ModelEquality::same(const Point& a, const Point& b, const std::string& path)
{
    return check(identicalDouble(a.x, b.x) && identicalDouble(a.y, b.y), path);
}

bool ModelEquality::same(const Rectangle& a, const Rectangle& b, const std::string& path)
{
    return check(identicalDouble(a.x, b.x) && identicalDouble(a.y, b.y) && identicalDouble(a.w, b.w) &&
                     identicalDouble(a.h, b.h),
                 path);
}

bool ModelEquality::same(const Transform& a, const Transform& b, const std::string& path)
{
    return check(identicalDouble(a.x, b.x) && identicalDouble(a.y, b.y) && identicalDouble(a.scale, b.scale) &&
                     identicalDouble(a.rotation, b.rotation),
                 path);
}

bool ModelEquality::same(const Text& a, const Text& b, const std::string& path)
{
    if (!check(identicalDouble(a.width, b.width), path + ".width") ||
        !check(a.paragraphs.size() == b.paragraphs.size(), path + ".paragraphs"))
        return false;
    for (size_t p = 0; p < a.paragraphs.size(); ++p) {
        const TextParagraph& pa = a.paragraphs[p];
        const TextParagraph& pb = b.paragraphs[p];
        std::string at = path + ".p[" + std::to_string(p) + "]";
        if (!check(pa.align == pb.align && pa.listType == pb.listType && pa.indent == pb.indent, at) ||
            !check(pa.spans.size() == pb.spans.size(), at + ".spans"))
            return false;
        for (size_t s = 0; s < pa.spans.size(); ++s) {
            const TextSpan& x = pa.spans[s];
            const TextSpan& y = pb.spans[s];
            std::string span = at + ".span[" + std::to_string(s) + "]";
            bool ok = x.text == y.text && x.hasColor == y.hasColor && x.hasFont == y.hasFont &&
                      x.hasSize == y.hasSize && x.hasWeight == y.hasWeight && x.hasStyle == y.hasStyle &&
                      x.hasUnderline == y.hasUnderline && (!x.hasColor || x.color == y.color) &&
                      (!x.hasFont || x.font == y.font) && (!x.hasSize || identicalDouble(x.size, y.size)) &&
                      (!x.hasWeight || x.weight == y.weight) && (!x.hasStyle || x.style == y.style) &&
                      (!x.hasUnderline || x.underline == y.underline);
            if (!check(ok, span))
                return false;
        }
    }
    return true;
}

bool ModelEquality::same(const XValue* a, const XValue* b, const std::string& path)
{
    if (!a || !b)
        return check(!a && !b, path);
    int kind = xKind(*a);
    if (!check(kind == xKind(*b), path + " (kind)"))
        return false;
    switch (kind) {
    case 0: {
        auto& x = static_cast<const XMaybeValue&>(*a);
        auto& y = static_cast<const XMaybeValue&>(*b);
        return same(x.value(), y.value(), path + ".just");
    }
    case 1: {
        auto& x = static_cast<const XArrayValue&>(*a);
        auto& y = static_cast<const XArrayValue&>(*b);
        if (!check(x.size() == y.size(), path + " (size)"))
            return false;
        for (size_t i = 0; i < x.size(); ++i)
            if (!same(x.items()[i].get(), y.items()[i].get(), path + "[" + std::to_string(i) + "]"))
                return false;
        return true;
    }
    case 2: {
        auto& x = static_cast<const XEnum&>(*a);
        auto& y = static_cast<const XEnum&>(*b);
        return check(x.type() == y.type() && x.value() == y.value(), path);
    }
    case 3:
    case 4: {
        const std::vector<XField>* fa;
        const std::vector<XField>* fb;
        if (kind == 3) {
            auto& x = static_cast<const XProduct&>(*a);
            auto& y = static_cast<const XProduct&>(*b);
            if (!check(x.type() == y.type(), path + " (type)"))
                return false;
            fa = &x.fields();
            fb = &y.fields();
        } else {
            auto& x = static_cast<const XSum&>(*a);
            auto& y = static_cast<const XSum&>(*b);
            if (!check(x.type() == y.type() && x.name() == y.name(), path + " (constructor)"))
                return false;
            fa = &x.fields();
            fb = &y.fields();
        }
        if (!check(fa->size() == fb->size(), path + " (fields)"))
            return false;
        for (size_t i = 0; i < fa->size(); ++i) {
            if (!check((*fa)[i].name == (*fb)[i].name, path + " (field name)") ||
                !same((*fa)[i].value.get(), (*fb)[i].value.get(), path + "." + (*fa)[i].name))
                return false;
        }
        return true;
    }
    default:
        break;
    }
    if (auto x = asPrimitive<Double>(a))
        return asPrimitive<Double>(b) && same(x->value(), asPrimitive<Double>(b)->value(), path);
    if (auto x = asPrimitive<Bool>(a))
        return check(asPrimitive<Bool>(b) && x->value() == asPrimitive<Bool>(b)->value(), path);
    if (auto x = asPrimitive<Int>(a))
        return check(asPrimitive<Int>(b) && x->value() == asPrimitive<Int>(b)->value(), path);
    if (auto x = asPrimitive<String>(a))
        return check(asPrimitive<String>(b) && x->value() == asPrimitive<String>(b)->value(), path);
    if (auto x = asPrimitive<Token>(a))
        return check(asPrimitive<Token>(b) && x->value() == asPrimitive<Token>(b)->value(), path);
    if (auto x = asPrimitive<Ref>(a))
        return check(asPrimitive<Ref>(b) && x->value() == asPrimitive<Ref>(b)->value(), path);
    if (auto x = asPrimitive<Color>(a))
        return check(asPrimitive<Color>(b) && x->value() == asPrimitive<Color>(b)->value(), path);
    if (auto x = asPrimitive<Point>(a))
        return asPrimitive<Point>(b) && same(x->value(), asPrimitive<Point>(b)->value(), path);
    if (auto x = asPrimitive<Rectangle>(a))
        return asPrimitive<Rectangle>(b) && same(x->value(), asPrimitive<Rectangle>(b)->value(), path);
    if (auto x = asPrimitive<Transform>(a))
        return asPrimitive<Transform>(b) && same(x->value(), asPrimitive<Transform>(b)->value(), path);
    if (auto x = asPrimitive<Text>(a))
        return asPrimitive<Text>(b) && same(x->value(), asPrimitive<Text>(b)->value(), path);
    if (auto x = asPrimitive<SimpleSelector>(a))
        return check(asPrimitive<SimpleSelector>(b) && x->value() == asPrimitive<SimpleSelector>(b)->value(), path);
    return check(false, path);
}

bool ModelEquality::sameExtraFields(const FieldContainer& a, const FieldContainer& b, const std::string& path)
{
    const auto& x = a.extraFields();
    const auto& y = b.extraFields();
    if (!check(x.size() == y.size(), path + " (extra fields)"))
        return false;
    for (size_t i = 0; i < x.size(); ++i)
        if (!check(x[i].name == y[i].name, path + " (extra field name)") ||
            !same(x[i].value.get(), y[i].value.get(), path + "." + x[i].name))
            return false;
    return true;
}

}  // namespace lorimo::tinyldom2::testing
