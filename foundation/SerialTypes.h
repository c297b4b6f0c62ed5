#pragma once
// Serial documents: a graph of typed objects stored as one JSON document.
//
// This header holds the vocabulary shared by the reader, the writer and the schema: error codes,
// type tags, version ranges, the object base classes, references and sums, and the traits that
// tell the field kinds apart.
//
// A type takes part by declaring its fields once:
//
//     struct ImageAsset : serial::Referable<ImageAsset> {
//         static constexpr const char* kSerialName = "ImageAsset";
//         int32_t width = 0;
//         serial::Ref<ImageAsset(serial::Version<1>)> source;
//         template <class V> void Serialize(V& v) {
//             v.Field(width, "width");
//             v.Field(source, "source", 2);   // present from version 2 on
//         }
//     };
//
// Records (structures stored inside an object) declare `Serialize` the same way without deriving
// from `Referable`; a record used as an alternative of a `Sum` also needs `kSerialName`.
// Enumerations take part through an ADL function `serial::EnumInfo DescribeSerialEnum(E*)`, values
// convertible to text through `bool SerialToText(const T&, std::string&)` and
// `bool SerialFromText(std::string_view, T&)`.

#include <concepts>
#include <cstdint>
#include <iosfwd>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <variant>
#include <vector>

namespace lorimo::serial {

inline constexpr int32_t kMaxVersion = 0x7fffffff;

enum class ErrorCode : int32_t {
    NoError = 0,
    UnregisteredType = 1,
    InvalidEnumValue = 2,
    InvalidDocument = 3,
    InvalidHeader = 4,
    InvalidObjectHeader = 5,
    InvalidObjectField = 6,
    InvalidRootType = 7,
    InvalidSchema = 8,
    InvalidVariantType = 9,
    InvalidReferenceType = 10,
    UnexpectedDocType = 11,
    UnexpectedDocVersion = 12,
    UnexpectedHeaderField = 13,
    UnexpectedObjectField = 14,
    UnexpectedValue = 15,
    MissingRootObject = 16,
    MissingHeaderField = 17,
    MissingObjectField = 18,
    DuplicateObjectId = 19,
    UnresolvableReference = 20,
    NullReference = 21,
    EmptyVariant = 22,
};

// The code's name; "Unknown" for a value outside the table.
const char* ErrorCodeName(ErrorCode code);
std::ostream& operator<<(std::ostream& out, ErrorCode code);

// A type tag is the address of one static object per type; equal tags mean the same type.
using TypeTag = const void*;
namespace detail {
template <class T>
struct TagHolder {
    static inline char object = 0;  // not const: a mutable object is never merged with another
};
}  // namespace detail
template <class T>
TypeTag TagOf() {
    return &detail::TagHolder<T>::object;
}

// Fields exist in documents whose version v satisfies since <= v < until.
struct VersionRange {
    int32_t since = 1;
    int32_t until = kMaxVersion;
    bool Contains(int32_t version) const { return since <= version && version < until; }
};

// First version in which an alternative of a reference or sum is allowed: `Ref<T(Version<9>)>`.
template <int N>
struct Version {
    static constexpr int32_t value = N;
};

// True for names that begin and end with "_" (a lone "_" counts); such names are never type names.
bool IsReservedId(std::string_view name);

struct DocumentHeader {
    std::string doctype;
    int32_t version = 0;
};

class Reader;
class Writer;

// Base of every type whose instances stand in a document's "objects".
class ReferableBase {
public:
    virtual ~ReferableBase() = default;
    // Reads the fields of the entry the reader stands on.
    virtual void Read(Reader& reader) = 0;
    // Writes the whole entry ("id", "type", "fields") into the writer's current value.
    virtual void Write(Writer& writer) = 0;
    virtual TypeTag GetType() const = 0;
};

class FactoryBase {
public:
    virtual ~FactoryBase() = default;
    virtual std::unique_ptr<ReferableBase> Create() const = 0;
};

template <class T>
class Factory final : public FactoryBase {
public:
    std::unique_ptr<ReferableBase> Create() const override { return std::make_unique<T>(); }
};

// Alternative of a reference or sum, written either `T` (allowed from version 1) or `T(Version<N>)`.
template <class F>
struct AltTraits {
    using Type = F;
    static constexpr int32_t since = 1;
};
template <class T, int N>
struct AltTraits<T(Version<N>)> {
    using Type = T;
    static constexpr int32_t since = N;
};

// Non-owning pointer to another object of the document, filled in when references are resolved.
class RefBase {
public:
    RefBase() = default;
    RefBase(const RefBase&) = default;
    RefBase& operator=(const RefBase&) = default;
    virtual ~RefBase() = default;

    // Stores the target when its type is one of the alternatives allowed in `version`.
    virtual bool Resolve(int32_t version, ReferableBase* target) = 0;
    // Whether the target's type is an alternative allowed in `version` (false for null).
    virtual bool Accepts(int32_t version, const ReferableBase* target) const = 0;

    ReferableBase* Get() const { return target_; }
    void Set(ReferableBase* target) { target_ = target; }
    void Reset() { target_ = nullptr; }
    explicit operator bool() const { return target_ != nullptr; }

protected:
    ReferableBase* target_ = nullptr;
};

template <class... Fs>
class Ref : public RefBase {
public:
    static_assert(sizeof...(Fs) > 0, "a reference lists at least one type");
    static constexpr bool kOptional = false;

    Ref() = default;
    explicit Ref(ReferableBase* target) { target_ = target; }

    bool Accepts(int32_t version, const ReferableBase* target) const override {
        if (!target)
            return false;
        const TypeTag tag = target->GetType();
        bool found = false;
        bool allowed = false;
        ((!found && TagOf<typename AltTraits<Fs>::Type>() == tag
              ? (found = true, allowed = version >= AltTraits<Fs>::since)
              : false),
         ...);
        return allowed;
    }
    bool Resolve(int32_t version, ReferableBase* target) override {
        if (!Accepts(version, target))
            return false;
        target_ = target;
        return true;
    }

    // The target as U when it is of type U, else null.
    template <class U>
    U* As() const {
        return target_ && target_->GetType() == TagOf<U>() ? static_cast<U*>(target_) : nullptr;
    }
    // The target as the first alternative (for single-type references).
    auto* GetTarget() const { return As<typename AltTraits<std::tuple_element_t<0, std::tuple<Fs...>>>::Type>(); }

    template <class Visit>
    static void ForEachAlternative(Visit&& visit) {
        (visit.template operator()<typename AltTraits<Fs>::Type, AltTraits<Fs>::since>(), ...);
    }
};

// A reference that may be empty; written as null when it is.
template <class... Fs>
class OptionalRef : public Ref<Fs...> {
public:
    static constexpr bool kOptional = true;
    using Ref<Fs...>::Ref;
};

// One of several record types, or none. Index 0 of `value` is the empty state.
template <class... Fs>
class Sum {
public:
    using IsSerialSum = void;
    using Storage = std::variant<std::monostate, typename AltTraits<Fs>::Type...>;
    static constexpr size_t kCount = sizeof...(Fs);
    template <size_t I>
    using AltAt = AltTraits<std::tuple_element_t<I, std::tuple<Fs...>>>;

    Storage value;

    Sum() = default;
    template <class R>
        requires(!std::same_as<std::remove_cvref_t<R>, Sum>)
    Sum(R&& r) : value(std::forward<R>(r)) {}

    bool IsEmpty() const { return value.index() == 0; }
    template <class R>
    R* Get() {
        return std::get_if<R>(&value);
    }
    template <class R>
    const R* Get() const {
        return std::get_if<R>(&value);
    }

    // Equal when both hold the same alternative with equal values (usable when the alternatives compare).
    friend bool operator==(const Sum&, const Sum&) = default;
};

// Enumerations: one entry per value, each with the versions it exists in.
struct EnumEntry {
    int64_t value = 0;
    const char* name = nullptr;
    int32_t since = 1;
    int32_t until = kMaxVersion;
};
struct EnumInfo {
    const char* name = nullptr;
    std::span<const EnumEntry> entries;
};

// Stand-in so that the traits below always have something to look up; the real descriptions
// are found by argument-dependent lookup next to each enumeration.
void DescribeSerialEnum() = delete;
void SerialToText() = delete;
void SerialFromText() = delete;

struct FieldProbe {
    template <class T>
    void Field(T&, const char*, int32_t = 1, int32_t = kMaxVersion) {}
};

template <class T>
struct IsVector : std::false_type {};
template <class E, class A>
struct IsVector<std::vector<E, A>> : std::true_type {};
template <class T>
struct IsOptional : std::false_type {};
template <class E>
struct IsOptional<std::optional<E>> : std::true_type {};

template <class T>
concept ObjectType = std::is_base_of_v<ReferableBase, T>;
template <class T>
concept RefType = std::is_base_of_v<RefBase, T>;
template <class T>
concept SumType = requires { typename T::IsSerialSum; };
template <class T>
concept EnumType = std::is_enum_v<T> && requires(T* p) {
    { DescribeSerialEnum(p) } -> std::same_as<EnumInfo>;
};
template <class T>
concept TextType = requires(const T& v, std::string& s, std::string_view sv, T& out) {
    { SerialToText(v, s) } -> std::same_as<bool>;
    { SerialFromText(sv, out) } -> std::same_as<bool>;
};
template <class T>
concept RecordType = !ObjectType<T> && requires(T& t, FieldProbe& p) { t.Serialize(p); };

template <class T>
const char* TypeNameOf() {
    if constexpr (EnumType<T>)
        return DescribeSerialEnum(static_cast<T*>(nullptr)).name;
    else
        return T::kSerialName;
}

}  // namespace lorimo::serial
