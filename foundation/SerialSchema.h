#pragma once
// The registry of the types one document version may contain, and the walk that builds it from a
// document kind's root type.

#include <map>
#include <memory>
#include <set>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>

#include "foundation/SerialTypes.h"

namespace lorimo::serial {

class Schema {
public:
    struct EnumTable {
        std::map<int64_t, std::string> names;   // value to name
        std::map<std::string, int64_t> values;  // name to value
    };

    explicit Schema(int32_t version) : version_(version) {}
    Schema(const Schema&) = delete;
    Schema& operator=(const Schema&) = delete;

    int32_t GetVersion() const { return version_; }

    // The tag registered under the name, or null.
    TypeTag FindType(const std::string& name) const;
    bool IsRegistered(TypeTag tag) const { return registered_.count(tag) != 0; }
    const FactoryBase* FindFactory(const std::string& name) const;
    const EnumTable* FindEnum(TypeTag tag) const;

    // Registration steps used by the schema walk; each returns false on a conflict.
    bool AddType(TypeTag tag, const char* name);
    bool AddFactory(const char* name, std::unique_ptr<FactoryBase> factory);
    bool AddEnum(TypeTag tag, const EnumInfo& info);

private:
    std::map<std::string, TypeTag> names_;
    std::set<TypeTag> registered_;
    std::map<std::string, std::unique_ptr<FactoryBase>> factories_;
    std::map<TypeTag, EnumTable> enums_;
    int32_t version_;
};

// Walks the declared fields from a root type and registers every type reachable in one version.
class SchemaBuilder {
public:
    explicit SchemaBuilder(Schema& schema) : schema_(schema), version_(schema.GetVersion()) {}

    bool Ok() const { return ok_; }

    template <class T>
    void Register(int32_t since, int32_t until);

    template <class T>
    void Walk();

    struct Fields {
        SchemaBuilder& builder;
        template <class T>
        void Field(T&, const char*, int32_t since = 1, int32_t until = kMaxVersion) {
            if (VersionRange{since, until}.Contains(builder.version_))
                builder.template Walk<T>();
        }
    };

private:
    template <class T>
    void WalkFields() {
        T probe{};
        Fields fields{*this};
        probe.Serialize(fields);
    }

    Schema& schema_;
    int32_t version_;
    bool ok_ = true;
    std::unordered_set<TypeTag> visited_;
    std::unordered_set<TypeTag> walkedRecords_;
};

template <class T>
void SchemaBuilder::Register(int32_t since, int32_t until) {
    const TypeTag tag = TagOf<T>();
    if (!ok_ || visited_.count(tag) || !VersionRange{since, until}.Contains(version_))
        return;
    visited_.insert(tag);
    if (!schema_.IsRegistered(tag)) {
        const char* name = TypeNameOf<T>();
        bool ok = name != nullptr && !IsReservedId(name) && !schema_.FindType(name);
        if (ok) {
            if constexpr (ObjectType<T>)
                ok = schema_.AddFactory(name, std::make_unique<Factory<T>>());
            else if constexpr (EnumType<T>)
                ok = schema_.AddEnum(tag, DescribeSerialEnum(static_cast<T*>(nullptr)));
        }
        ok = ok && schema_.AddType(tag, name);
        ok_ = ok;
    }
    if (!ok_)
        return;
    if constexpr (ObjectType<T> || RecordType<T>)
        WalkFields<T>();
}

template <class T>
void SchemaBuilder::Walk() {
    if constexpr (IsVector<T>::value || IsOptional<T>::value) {
        Walk<typename T::value_type>();
    } else if constexpr (RefType<T>) {
        T::ForEachAlternative([this]<class A, int32_t N>() { Register<A>(N, kMaxVersion); });
    } else if constexpr (SumType<T>) {
        [this]<size_t... I>(std::index_sequence<I...>) {
            (Register<typename T::template AltAt<I>::Type>(T::template AltAt<I>::since, kMaxVersion), ...);
        }(std::make_index_sequence<T::kCount>());
    } else if constexpr (EnumType<T>) {
        Register<T>(0, kMaxVersion);
    } else if constexpr (TextType<T> && requires { T::kSerialName; }) {
        // A named value stored as text (a colour) holds its name in the schema, which no other type may take.
        Register<T>(0, kMaxVersion);
    } else if constexpr (RecordType<T>) {
        // Records are walked, not registered; the set stops the walk of a recursive record.
        if (walkedRecords_.insert(TagOf<T>()).second)
            WalkFields<T>();
    }
}

// Builds the schema of one version from a document kind's root object type.
template <class Root>
bool BuildSchema(Schema& schema) {
    SchemaBuilder builder(schema);
    builder.Register<Root>(0, kMaxVersion);
    return builder.Ok();
}

}  // namespace lorimo::serial
