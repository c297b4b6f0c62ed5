#pragma once
// Field-by-field comparison of two document models, for round-trip tests: set flags, values
// (not-a-number equals itself, zero signs count), constructors (unknown names included),
// enumeration texts and levels, and kept extra fields. The per-type walks are generated
// (ModelEqualityWalks.cpp); a difference is described by the path to it.

#include <string>

#include "engine/document/Model.h"

namespace lorimo::tinyldom2::testing {

class ModelEquality {
public:
    // True when equal; otherwise `difference()` names the first field that differs.
    template <class T>
    bool equal(const T& a, const T& b)
    {
        difference_.clear();
        return same(a, b, "");
    }

    const std::string& difference() const { return difference_; }

    // Generated: one per record, constructor class and unknown variant.
#include "engine/document/writer/testing/ModelEqualityDeclarations.inc"

    bool same(const Int& a, const Int& b, const std::string& path) { return check(a == b, path); }
    bool same(const Bool& a, const Bool& b, const std::string& path) { return check(a == b, path); }
    bool same(const Double& a, const Double& b, const std::string& path);
    bool same(const std::string& a, const std::string& b, const std::string& path) { return check(a == b, path); }
    bool same(const Color& a, const Color& b, const std::string& path) { return check(a == b, path); }
    bool same(const Point& a, const Point& b, const std::string& path);
    bool same(const Rectangle& a, const Rectangle& b, const std::string& path);
    bool same(const Transform& a, const Transform& b, const std::string& path);
    bool same(const Text& a, const Text& b, const std::string& path);
    bool same(const SimpleSelector& a, const SimpleSelector& b, const std::string& path)
    {
        return check(a == b, path);
    }
    bool same(const XValue* a, const XValue* b, const std::string& path);
    bool sameExtraFields(const FieldContainer& a, const FieldContainer& b, const std::string& path);

    template <class E>
        requires std::is_base_of_v<EnumValue<E>, E>
    bool same(const E& a, const E& b, const std::string& path)
    {
        return check(std::string(a.toString()) == b.toString() && a.extensionLevel() == b.extensionLevel(), path);
    }

    template <class S>
    bool same(const UniquePtr<S>& a, const UniquePtr<S>& b, const std::string& path)
    {
        if (!a || !b)
            return check(!a && !b, path);
        if (!check(a->kind() == b->kind(), path + " (constructor)"))
            return false;
        return sameVariant(*a, *b, path);
    }

    template <class T>
    bool same(const std::optional<T>& a, const std::optional<T>& b, const std::string& path)
    {
        if (!a || !b)
            return check(!a && !b, path + " (presence)");
        return same(*a, *b, path);
    }

    template <class T>
    bool same(const std::vector<T>& a, const std::vector<T>& b, const std::string& path)
    {
        if (!check(a.size() == b.size(), path + " (size)"))
            return false;
        for (size_t i = 0; i < a.size(); ++i)
            if (!same(a[i], b[i], path + "[" + std::to_string(i) + "]"))
                return false;
        return true;
    }

    template <class T>
    bool sameField(bool setA, bool setB, const T& a, const T& b, const std::string& path)
    {
        if (!check(setA == setB, path + " (set flag)"))
            return false;
        return !setA || same(a, b, path);
    }

private:
    bool check(bool ok, const std::string& path)
    {
        if (!ok && difference_.empty())
            difference_ = path.empty() ? "(root)" : path;
        return ok;
    }

    std::string difference_;
};

}  // namespace lorimo::tinyldom2::testing
