#pragma once
// Random document models for the writer's tests and benchmarks: every field of every type may be
// set (required fields always are), sums take any constructor or an unknown one, enumerations
// any entry or an unknown text, and records keep random generic values as extra fields. The walk
// over each type's fields is generated from the schema (ModelFillerWalks.cpp).

#include <cstdint>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "engine/document/Model.h"

namespace lorimo::tinyldom2::testing {

class ModelFiller {
public:
    struct Options {
        double fieldChance = 0.5;     // an optional field is set
        double unknownChance = 0.1;   // an unknown constructor or enumeration text
        double extraChance = 0.15;    // a record keeps extra fields
        int maxArrayItems = 3;
    };

    explicit ModelFiller(uint32_t seed) : ModelFiller(seed, Options()) {}
    ModelFiller(uint32_t seed, Options options) : rng_(seed), options_(options) {}

    // Generated: one per record, constructor class and unknown variant.
#include "engine/document/writer/testing/ModelFillerDeclarations.inc"

    // The visitor hook of S::VoidSumVisitor<ModelFiller>.
    template <class C>
    void operator()(C& variant)
    {
        fill(variant);
    }

    // A new variant of S: a random constructor (or an unknown one), filled.
    template <class S>
    UniquePtr<S> makeSum()
    {
        UniquePtr<S> value;
        int32_t kind = static_cast<int32_t>(uniform(0, S::constructorCount - 1));
        if (coin(options_.unknownChance))
            value = S::createForName("futureConstructor");
        else
            value = S::createForKind(kind);
        typename S::template VoidSumVisitor<ModelFiller> visitor(*this);
        value->accept(visitor);
        return value;
    }

    Options& options() { return options_; }

private:
    bool coin(double chance) { return std::uniform_real_distribution<double>(0, 1)(rng_) < chance; }
    int64_t uniform(int64_t low, int64_t high) { return std::uniform_int_distribution<int64_t>(low, high)(rng_); }
    bool pick(bool required) { return required || coin(options_.fieldChance); }

    void make(Int& out) { out = static_cast<Int>(uniform(-100000, 100000)); }
    void make(Bool& out) { out = coin(0.5); }
    void make(Double& out);
    void make(String& out) { out = text(); }
    void make(Token& out) { out = Token(text()); }
    void make(Ref& out) { out = Ref(text()); }
    void make(Color& out);
    void make(Point& out);
    void make(Rectangle& out);
    void make(Transform& out);
    void make(Text& out);
    void make(SimpleSelector& out);

    template <class E>
        requires std::is_base_of_v<EnumValue<E>, E>
    void make(E& out)
    {
        if (coin(options_.unknownChance)) {
            out.fromString("futureValue");
            return;
        }
        const auto& entries = E::entries();
        out.fromString(entries[static_cast<size_t>(uniform(0, static_cast<int64_t>(entries.size()) - 1))].name);
    }

    template <class S>
    void make(UniquePtr<S>& out)
    {
        out = makeSum<S>();
    }

    template <class T>
    void make(std::optional<T>& out)
    {
        if (coin(0.3)) {
            out.reset();
            return;
        }
        out.emplace();
        make(*out);
    }

    template <class T>
    void make(std::vector<T>& out)
    {
        out.clear();
        int64_t count = uniform(0, options_.maxArrayItems);
        for (int64_t i = 0; i < count; ++i) {
            out.emplace_back();
            make(out.back());
        }
    }

    template <class T>
        requires std::is_base_of_v<FieldContainer, T>
    void make(T& out)
    {
        fill(out);
    }

    double number();
    std::string text();
    void keepExtraFields(FieldContainer& record);
    std::unique_ptr<XValue> randomXValue(int depth);

    std::mt19937 rng_;
    Options options_;
};

}  // namespace lorimo::tinyldom2::testing
