#pragma once
// Writes the object graph reachable from a root object as a serial document (a JsonCpp value).
// Objects are numbered and written breadth-first in the order in which fields first mention them.

#include <json/value.h>

#include <deque>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "foundation/SerialReader.h"
#include "foundation/SerialSchema.h"
#include "foundation/SerialTypes.h"

namespace lorimo::serial {

class Writer : public ErrorState {
public:
    // Saves the current value and the path depth, and restores them on exit.
    class LocationScope {
    public:
        explicit LocationScope(Writer& writer) : writer_(writer), current_(writer.current_), depth_(writer.path_.size()) {}
        ~LocationScope() {
            writer_.current_ = current_;
            writer_.path_.resize(depth_);
        }
        LocationScope(const LocationScope&) = delete;
        LocationScope& operator=(const LocationScope&) = delete;

    private:
        Writer& writer_;
        Json::Value* current_;
        size_t depth_;
    };

    struct Fields {
        Writer& writer;
        template <class T>
        void Field(T& value, const char* name, int32_t since = 1, int32_t until = kMaxVersion) {
            writer.WriteField(value, name, since, until);
        }
    };

    explicit Writer(const Schema& schema);
    Writer(const Writer&) = delete;
    Writer& operator=(const Writer&) = delete;

    // Writes the document of `root`; on success replaces `json` with it, else leaves it as it was.
    ErrorCode WriteDocument(const DocumentHeader& header, ReferableBase* root, Json::Value& json);

    // The object's id, assigned ("ref_N") and queued for writing on first use.
    const std::string& GetReferenceId(ReferableBase* object);

    ErrorCode Fail(ErrorCode code, std::string message) { return FailAt(code, std::move(message), path_); }
    int32_t GetVersion() const { return version_; }
    bool IsInVersionRange(int32_t since, int32_t until) const { return VersionRange{since, until}.Contains(version_); }
    const Schema& GetSchema() const { return schema_; }

    void EnterField(const char* name) { current_ = &(*current_)[name]; }
    void PushField(const char* name) { path_.push_back({name, -1}); }
    void SetIndex(int32_t index) {
        if (!path_.empty())
            path_.back().index = index;
    }
    void AppendElement();
    Json::Value* GetCurrent() const { return current_; }

    void WriteFloat(float value);
    void WriteDouble(double value);

    template <class T>
    void WriteField(T& value, const char* name, int32_t since, int32_t until);
    template <class T>
    void WriteValue(T& value);
    template <class T>
    void WriteObject(T& object);

private:
    bool BeginObject(ReferableBase& object, TypeTag tag, const char* typeName);
    void WriteEnumValue(TypeTag tag, int64_t value);
    void WriteReference(const RefBase& ref, bool optional);
    bool BeginSumValue(TypeTag tag, const char* name, bool allowed);

    const Schema& schema_;
    int32_t counter_ = 0;
    int32_t version_ = 0;
    std::unordered_map<const ReferableBase*, std::string> ids_;
    std::deque<ReferableBase*> queue_;
    std::vector<PathElement> path_;
    Json::Value output_;
    Json::Value* current_;
};

template <class T>
void Writer::WriteField(T& value, const char* name, int32_t since, int32_t until) {
    if (!IsInVersionRange(since, until))
        return;
    LocationScope scope(*this);
    EnterField(name);
    PushField(name);
    WriteValue(value);
}

template <class T>
void Writer::WriteObject(T& object) {
    LocationScope scope(*this);
    if (!BeginObject(object, TagOf<T>(), T::kSerialName))
        return;
    Fields fields{*this};
    object.Serialize(fields);
}

template <class T>
void Writer::WriteValue(T& value) {
    if constexpr (std::is_same_v<T, float>) {
        WriteFloat(value);
    } else if constexpr (std::is_same_v<T, double>) {
        WriteDouble(value);
    } else if constexpr (std::is_same_v<T, int64_t>) {
        *current_ = Json::Value(static_cast<Json::Int64>(value));
    } else if constexpr (std::is_same_v<T, uint64_t>) {
        *current_ = Json::Value(static_cast<Json::UInt64>(value));
    } else if constexpr (std::is_same_v<T, bool> || std::is_same_v<T, int32_t> || std::is_same_v<T, uint32_t> ||
                         std::is_same_v<T, std::string>) {
        *current_ = Json::Value(value);
    } else if constexpr (IsVector<T>::value) {
        *current_ = Json::Value(Json::arrayValue);
        for (size_t i = 0; i < value.size(); ++i) {
            SetIndex(static_cast<int32_t>(i));
            LocationScope scope(*this);
            AppendElement();
            if constexpr (std::is_same_v<typename T::value_type, bool>) {
                *current_ = Json::Value(static_cast<bool>(value[i]));
            } else {
                WriteValue(value[i]);
            }
        }
    } else if constexpr (IsOptional<T>::value) {
        if (!value) {
            *current_ = Json::Value(Json::nullValue);
            return;
        }
        WriteValue(*value);
    } else if constexpr (RefType<T>) {
        WriteReference(value, T::kOptional);
    } else if constexpr (SumType<T>) {
        if (value.IsEmpty()) {
            Fail(ErrorCode::EmptyVariant, "{loc}");
            return;
        }
        [&]<size_t... I>(std::index_sequence<I...>) {
            auto writeAlternative = [&]<size_t K>() {
                if (value.value.index() != K + 1)
                    return;
                using Alt = typename T::template AltAt<K>;
                using R = typename Alt::Type;
                LocationScope scope(*this);
                if (!BeginSumValue(TagOf<R>(), R::kSerialName, IsInVersionRange(Alt::since, kMaxVersion)))
                    return;
                WriteValue(std::get<K + 1>(value.value));
            };
            (writeAlternative.template operator()<I>(), ...);
        }(std::make_index_sequence<T::kCount>());
    } else if constexpr (EnumType<T>) {
        WriteEnumValue(TagOf<T>(), static_cast<int64_t>(value));
    } else if constexpr (TextType<T>) {
        std::string text;
        if (!SerialToText(static_cast<const T&>(value), text)) {
            Fail(ErrorCode::UnexpectedValue, "{loc}: conversion failed");
            return;
        }
        *current_ = Json::Value(text);
    } else if constexpr (RecordType<T>) {
        *current_ = Json::Value(Json::objectValue);
        Fields fields{*this};
        value.Serialize(fields);
    } else {
        static_assert(sizeof(T) == 0, "type cannot be stored in a serial document");
    }
}

}  // namespace lorimo::serial
