#pragma once
// Reads a serial document (a JsonCpp value tree) into owned objects with resolved references.
// Every access to the tree checks the JSON kind first: JsonCpp throws on a wrong kind.

#include <json/value.h>

#include <memory>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "foundation/SerialSchema.h"
#include "foundation/SerialTypes.h"

namespace lorimo::serial {

// One step of the location path: a name that outlives the step, and an array index (-1: none).
struct PathElement {
    const char* name = nullptr;
    int32_t index = -1;
};

// "{id:type}.field.list[2]" from a path whose first two steps are an object's id and type.
std::string FormatLocation(const std::vector<PathElement>& path);

// The error state of a reader or a writer: the last failure's code and message.
class ErrorState {
public:
    bool HasError() const { return error_ != ErrorCode::NoError; }
    ErrorCode GetError() const { return error_; }
    const std::string& GetErrorMessage() const { return message_; }
    void SetError(ErrorCode code) {
        error_ = code;
        message_.clear();
    }

protected:
    // Records the code and the message, with its first "{loc}" replaced by the location of path.
    ErrorCode FailAt(ErrorCode code, std::string message, const std::vector<PathElement>& path);

    ErrorCode error_ = ErrorCode::NoError;
    std::string message_;
};

class Reader : public ErrorState {
public:
    struct PendingReference {
        RefBase* ref;
        std::string id;
    };

    // Saves the field count, the current value and the path depth, and restores them on exit.
    class LocationScope {
    public:
        explicit LocationScope(Reader& reader)
            : reader_(reader), fieldCount_(reader.fieldCount_), current_(reader.current_),
              depth_(reader.path_.size()) {
            ++reader_.nesting_;
        }
        ~LocationScope() {
            --reader_.nesting_;
            reader_.fieldCount_ = fieldCount_;
            reader_.current_ = current_;
            reader_.path_.resize(depth_);
        }
        LocationScope(const LocationScope&) = delete;
        LocationScope& operator=(const LocationScope&) = delete;

    private:
        Reader& reader_;
        uint64_t fieldCount_;
        const Json::Value* current_;
        size_t depth_;
    };

    struct Fields {
        Reader& reader;
        template <class T>
        void Field(T& place, const char* name, int32_t since = 1, int32_t until = kMaxVersion) {
            reader.ReadField(place, name, since, until);
        }
    };

    explicit Reader(const Json::Value& json);
    Reader(const Reader&) = delete;
    Reader& operator=(const Reader&) = delete;
    ~Reader();

    ErrorCode ReadHeader(DocumentHeader& header);
    // On success `root` holds the root object and `objects` every other object read.
    ErrorCode ReadDocument(const Schema& schema, std::unique_ptr<ReferableBase>& root,
                           std::vector<std::unique_ptr<ReferableBase>>& objects);

    // Records the code and the message, with its first "{loc}" replaced by the current location.
    ErrorCode Fail(ErrorCode code, std::string message) { return FailAt(code, std::move(message), path_); }
    // Records the code with a message quoted from the file, which is never rewritten.
    ErrorCode FailQuoted(ErrorCode code, std::string message);

    int32_t GetVersion() const { return version_; }
    bool IsInVersionRange(int32_t since, int32_t until) const { return VersionRange{since, until}.Contains(version_); }
    const Schema* GetSchema() const { return schema_; }

    void PushField(const char* name) { path_.push_back({name, -1}); }
    void SetIndex(int32_t index) {
        if (!path_.empty())
            path_.back().index = index;
    }
    void EnterField(const char* name);
    void SetCurrent(const Json::Value* value) { current_ = value; }
    const Json::Value* GetCurrent() const { return current_; }

    void ReadBool(bool& place);
    void ReadInt(int32_t& place);
    void ReadInt64(int64_t& place);
    void ReadUInt(uint32_t& place);
    void ReadUInt64(uint64_t& place);
    void ReadFloat(float& place);
    void ReadDouble(double& place);
    void ReadString(std::string& place);
    // True when current has the shape of a sum value; fails otherwise.
    bool ReadVariant();

    template <class T>
    void ReadField(T& place, const char* name, int32_t since, int32_t until);
    template <class T>
    void ReadValue(T& place);
    template <class T>
    void ReadObjectFields(T& object);

private:
    // Records nested this deep stop the read instead of the stack.
    static constexpr int kMaxNesting = 512;

    bool BeginRecord(uint64_t& members);
    void EndRecord(uint64_t members);
    bool ReadEnumValue(TypeTag tag, int64_t& value);
    void ReadReference(RefBase& ref, bool optional);
    TypeTag ReadVariantType();
    ErrorCode ReadObjects();
    ErrorCode ReadObject();
    ErrorCode ResolveReferences();
    ErrorCode ReadRoot(std::unique_ptr<ReferableBase>& root, std::vector<std::unique_ptr<ReferableBase>>& objects);

    const Schema* schema_ = nullptr;
    const Json::Value* document_;
    uint64_t fieldCount_ = 0;
    const Json::Value* current_;
    int32_t version_ = 0;
    std::string rootId_;
    std::unordered_map<std::string, std::unique_ptr<ReferableBase>> objects_;
    std::vector<PendingReference> pending_;
    std::vector<PathElement> path_;
    int nesting_ = 0;
};

// Reads only the top level: doctype and version, to choose how to read the rest.
ErrorCode ReadDocumentHeader(const Json::Value& json, DocumentHeader& header);

template <class T>
void Reader::ReadField(T& place, const char* name, int32_t since, int32_t until) {
    if (HasError() || !IsInVersionRange(since, until))
        return;
    ++fieldCount_;
    LocationScope scope(*this);
    PushField(name);
    const Json::Value* member =
        current_->isObject() ? current_->find(name, name + std::char_traits<char>::length(name)) : nullptr;
    if (!member) {
        Fail(ErrorCode::MissingObjectField, "{loc}");
        return;
    }
    current_ = member;
    ReadValue(place);
}

template <class T>
void Reader::ReadObjectFields(T& object) {
    LocationScope scope(*this);
    const uint64_t members = current_->size();
    fieldCount_ = 0;
    Fields fields{*this};
    object.Serialize(fields);
    EndRecord(members);
}

template <class T>
void Reader::ReadValue(T& place) {
    if constexpr (std::is_same_v<T, bool>) {
        ReadBool(place);
    } else if constexpr (std::is_same_v<T, int32_t>) {
        ReadInt(place);
    } else if constexpr (std::is_same_v<T, int64_t>) {
        ReadInt64(place);
    } else if constexpr (std::is_same_v<T, uint32_t>) {
        ReadUInt(place);
    } else if constexpr (std::is_same_v<T, uint64_t>) {
        ReadUInt64(place);
    } else if constexpr (std::is_same_v<T, float>) {
        ReadFloat(place);
    } else if constexpr (std::is_same_v<T, double>) {
        ReadDouble(place);
    } else if constexpr (std::is_same_v<T, std::string>) {
        ReadString(place);
    } else if constexpr (IsVector<T>::value) {
        if (!current_->isArray()) {
            Fail(ErrorCode::InvalidObjectField, "{loc}: expected array");
            return;
        }
        const Json::Value& array = *current_;
        const Json::ArrayIndex count = array.size();
        place.clear();
        // Pending references point into the elements, so the storage must not move.
        place.reserve(count);
        for (Json::ArrayIndex i = 0; i < count; ++i) {
            if (HasError())
                break;
            SetIndex(static_cast<int32_t>(i));
            LocationScope scope(*this);
            current_ = &array[i];
            if constexpr (std::is_same_v<typename T::value_type, bool>) {
                bool element = false;
                ReadBool(element);
                place.push_back(element);
            } else {
                place.emplace_back();
                ReadValue(place.back());
            }
        }
    } else if constexpr (IsOptional<T>::value) {
        if (current_->isNull()) {
            place.reset();
            return;
        }
        place.emplace();
        LocationScope scope(*this);
        ReadValue(*place);
    } else if constexpr (RefType<T>) {
        ReadReference(place, T::kOptional);
    } else if constexpr (SumType<T>) {
        const TypeTag tag = ReadVariantType();
        if (!tag)
            return;
        bool matched = false;
        [&]<size_t... I>(std::index_sequence<I...>) {
            auto tryAlternative = [&]<size_t K>() {
                using Alt = typename T::template AltAt<K>;
                if (matched || TagOf<typename Alt::Type>() != tag || !IsInVersionRange(Alt::since, kMaxVersion))
                    return;
                matched = true;
                auto& record = place.value.template emplace<K + 1>();
                LocationScope scope(*this);
                static constexpr char kValue[] = "value";
                current_ = current_->find(kValue, kValue + sizeof kValue - 1);
                ReadValue(record);
            };
            (tryAlternative.template operator()<I>(), ...);
        }(std::make_index_sequence<T::kCount>());
        if (!matched)
            Fail(ErrorCode::InvalidVariantType, "{loc}");
    } else if constexpr (EnumType<T>) {
        int64_t value = 0;
        if (ReadEnumValue(TagOf<T>(), value))
            place = static_cast<T>(value);
    } else if constexpr (TextType<T>) {
        if (!current_->isString()) {
            Fail(ErrorCode::InvalidObjectField, "{loc}: expected string");
            return;
        }
        const char* begin = nullptr;
        const char* end = nullptr;
        current_->getString(&begin, &end);
        if (!SerialFromText(std::string_view(begin, static_cast<size_t>(end - begin)), place))
            Fail(ErrorCode::InvalidObjectField, "{loc}: conversion failed");
    } else if constexpr (RecordType<T>) {
        uint64_t members = 0;
        if (!BeginRecord(members))
            return;
        Fields fields{*this};
        place.Serialize(fields);
        EndRecord(members);
    } else {
        static_assert(sizeof(T) == 0, "type cannot be stored in a serial document");
    }
}

}  // namespace lorimo::serial
