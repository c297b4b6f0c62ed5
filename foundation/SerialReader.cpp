#include "foundation/SerialReader.h"

#include <cmath>
#include <limits>

namespace lorimo::serial {

namespace {
constexpr double kFloatMax = 3.4028234663852886e38;

// "nan", "inf" and "-inf" stand for the values JSON numbers cannot hold.
bool ParseSpecialDouble(const Json::Value& value, double& out) {
    const char* begin = nullptr;
    const char* end = nullptr;
    value.getString(&begin, &end);
    const std::string_view text(begin, static_cast<size_t>(end - begin));
    if (text == "nan")
        out = std::numeric_limits<double>::quiet_NaN();
    else if (text == "inf")
        out = std::numeric_limits<double>::infinity();
    else if (text == "-inf")
        out = -std::numeric_limits<double>::infinity();
    else
        return false;
    return true;
}

const Json::Value* FindMember(const Json::Value& object, std::string_view name) {
    return object.find(name.data(), name.data() + name.size());
}
}  // namespace

std::string FormatLocation(const std::vector<PathElement>& path) {
    std::string text;
    if (path.empty())
        return text;
    text += "{";
    text += path[0].name ? path[0].name : "";
    if (path.size() >= 2) {
        text += ":";
        text += path[1].name ? path[1].name : "";
    }
    text += "}";
    for (size_t i = 2; i < path.size(); ++i) {
        text += ".";
        text += path[i].name ? path[i].name : "";
        if (path[i].index >= 0) {
            text += "[";
            text += std::to_string(path[i].index);
            text += "]";
        }
    }
    return text;
}

ErrorCode ErrorState::FailAt(ErrorCode code, std::string message, const std::vector<PathElement>& path) {
    error_ = code;
    const size_t at = message.find("{loc}");
    if (at != std::string::npos)
        message.replace(at, 5, FormatLocation(path));
    message_ = std::move(message);
    return code;
}

Reader::Reader(const Json::Value& json) : document_(&json), current_(&json) {}

Reader::~Reader() = default;

ErrorCode Reader::FailQuoted(ErrorCode code, std::string message) {
    error_ = code;
    message_ = std::move(message);
    return code;
}

void Reader::EnterField(const char* name) {
    static const Json::Value kNull;
    const Json::Value* member = current_->isObject() ? FindMember(*current_, name) : nullptr;
    current_ = member ? member : &kNull;
}

ErrorCode Reader::ReadHeader(DocumentHeader& header) {
    const Json::Value& json = *document_;
    if (!json.isObject()) {
        SetError(ErrorCode::InvalidDocument);
        return error_;
    }
    const Json::Value* doctype = FindMember(json, "doctype");
    const Json::Value* version = FindMember(json, "version");
    const Json::Value* root = FindMember(json, "root");
    const Json::Value* objects = FindMember(json, "objects");
    if (!doctype || !version || !root || !objects) {
        SetError(ErrorCode::MissingHeaderField);
        return error_;
    }
    if (!doctype->isString() || !version->isInt() || !root->isString() || !objects->isArray()) {
        SetError(ErrorCode::InvalidHeader);
        return error_;
    }
    if (json.size() >= 5) {
        SetError(ErrorCode::UnexpectedHeaderField);
        return error_;
    }
    header.doctype = doctype->asString();
    header.version = version->asInt();
    return ErrorCode::NoError;
}

ErrorCode ReadDocumentHeader(const Json::Value& json, DocumentHeader& header) {
    Reader reader(json);
    return reader.ReadHeader(header);
}

ErrorCode Reader::ReadDocument(const Schema& schema, std::unique_ptr<ReferableBase>& root,
                               std::vector<std::unique_ptr<ReferableBase>>& objects) {
    current_ = document_;
    if (!document_->isObject()) {
        SetError(ErrorCode::InvalidDocument);
        return error_;
    }
    const Json::Value* version = FindMember(*document_, "version");
    if (!version || !version->isInt()) {
        SetError(ErrorCode::InvalidHeader);
        return error_;
    }
    version_ = version->asInt();
    error_ = ErrorCode::NoError;
    message_.clear();
    schema_ = &schema;

    if (ReadObjects() == ErrorCode::NoError && ResolveReferences() == ErrorCode::NoError)
        ReadRoot(root, objects);
    schema_ = nullptr;
    return error_;
}

ErrorCode Reader::ReadObjects() {
    LocationScope scope(*this);
    const Json::Value* root = FindMember(*document_, "root");
    if (!root || !root->isString()) {
        SetError(ErrorCode::InvalidHeader);
        return error_;
    }
    rootId_ = root->asString();
    const Json::Value* objects = FindMember(*document_, "objects");
    if (!objects || !objects->isArray() || objects->empty()) {
        SetError(ErrorCode::MissingRootObject);
        return error_;
    }
    path_.clear();
    for (const Json::Value& entry : *objects) {
        LocationScope entryScope(*this);
        current_ = &entry;
        if (ReadObject() != ErrorCode::NoError)
            break;
    }
    return error_;
}

ErrorCode Reader::ReadObject() {
    const Json::Value& entry = *current_;
    const Json::Value* fields = entry.isObject() ? FindMember(entry, "fields") : nullptr;
    const Json::Value* type = entry.isObject() ? FindMember(entry, "type") : nullptr;
    const Json::Value* id = entry.isObject() ? FindMember(entry, "id") : nullptr;
    if (!fields || !type || !id) {
        SetError(ErrorCode::MissingHeaderField);
        return error_;
    }
    if (!fields->isObject() || !type->isString() || !id->isString()) {
        SetError(ErrorCode::InvalidObjectHeader);
        return error_;
    }
    if (entry.size() >= 4) {
        SetError(ErrorCode::UnexpectedHeaderField);
        return error_;
    }
    PushField(id->asCString());
    PushField(type->asCString());

    std::string idText = id->asString();
    if (objects_.count(idText))
        return FailQuoted(ErrorCode::DuplicateObjectId, std::move(idText));
    const std::string typeName = type->asString();
    const FactoryBase* factory = schema_->FindFactory(typeName);
    if (!factory)
        return FailQuoted(ErrorCode::UnregisteredType, typeName);

    std::unique_ptr<ReferableBase> object = factory->Create();
    ReferableBase* raw = object.get();
    objects_.emplace(std::move(idText), std::move(object));
    current_ = fields;
    raw->Read(*this);
    return error_;
}

ErrorCode Reader::ResolveReferences() {
    for (const PendingReference& pending : pending_) {
        auto it = objects_.find(pending.id);
        if (it == objects_.end())
            return FailQuoted(ErrorCode::UnresolvableReference, pending.id);
        if (!pending.ref->Resolve(version_, it->second.get()))
            return FailQuoted(ErrorCode::InvalidReferenceType, "referencing " + pending.id);
    }
    return ErrorCode::NoError;
}

ErrorCode Reader::ReadRoot(std::unique_ptr<ReferableBase>& root, std::vector<std::unique_ptr<ReferableBase>>& objects) {
    auto it = objects_.find(rootId_);
    if (it == objects_.end()) {
        SetError(ErrorCode::MissingRootObject);
        return error_;
    }
    root = std::move(it->second);
    objects_.erase(it);
    objects.clear();
    objects.reserve(objects_.size());
    for (auto& [id, object] : objects_)
        objects.push_back(std::move(object));
    objects_.clear();
    return ErrorCode::NoError;
}

// ---- values ----

void Reader::ReadBool(bool& place) {
    if (!current_->isBool()) {
        Fail(ErrorCode::InvalidObjectField, "{loc}: expected bool");
        return;
    }
    place = current_->asBool();
}

void Reader::ReadInt(int32_t& place) {
    // A fraction or a value beyond 32 bits is not an int: documents name such values "expected int".
    if (!current_->isInt())
        Fail(ErrorCode::InvalidObjectField, "{loc}: expected int");
    else
        place = current_->asInt();
}

void Reader::ReadInt64(int64_t& place) {
    if (!current_->isNumeric())
        Fail(ErrorCode::InvalidObjectField, "{loc}: expected int64");
    else if (!current_->isInt64())
        Fail(ErrorCode::InvalidObjectField, "{loc}: range error");
    else
        place = current_->asInt64();
}

void Reader::ReadUInt(uint32_t& place) {
    if (!current_->isNumeric())
        Fail(ErrorCode::InvalidObjectField, "{loc}: expected uint");
    else if (!current_->isUInt())
        Fail(ErrorCode::InvalidObjectField, "{loc}: range error");
    else
        place = current_->asUInt();
}

void Reader::ReadUInt64(uint64_t& place) {
    if (!current_->isNumeric())
        Fail(ErrorCode::InvalidObjectField, "{loc}: expected uint64");
    else if (!current_->isUInt64())
        Fail(ErrorCode::InvalidObjectField, "{loc}: range error");
    else
        place = current_->asUInt64();
}

void Reader::ReadFloat(float& place) {
    double value = 0.0;
    if (current_->isString()) {
        if (!ParseSpecialDouble(*current_, value)) {
            Fail(ErrorCode::InvalidObjectField, "{loc}: expected float");
            return;
        }
        place = static_cast<float>(value);
        return;
    }
    if (!current_->isNumeric()) {
        Fail(ErrorCode::InvalidObjectField, "{loc}: expected float");
        return;
    }
    value = current_->asDouble();
    if (!std::isfinite(value) || value > kFloatMax || value < -kFloatMax) {
        Fail(ErrorCode::InvalidObjectField, "{loc}: range error");
        return;
    }
    place = static_cast<float>(value);
}

void Reader::ReadDouble(double& place) {
    double value = 0.0;
    if (current_->isString()) {
        if (!ParseSpecialDouble(*current_, value)) {
            Fail(ErrorCode::InvalidObjectField, "{loc}: expected float");
            return;
        }
        place = value;
        return;
    }
    if (!current_->isNumeric()) {
        Fail(ErrorCode::InvalidObjectField, "{loc}: expected float");
        return;
    }
    value = current_->asDouble();
    if (!std::isfinite(value)) {
        Fail(ErrorCode::InvalidObjectField, "{loc}: range error");
        return;
    }
    place = value;
}

void Reader::ReadString(std::string& place) {
    if (!current_->isString()) {
        Fail(ErrorCode::InvalidObjectField, "{loc}: expected string");
        return;
    }
    place = current_->asString();
}

bool Reader::ReadVariant() {
    if (!current_->isObject()) {
        Fail(ErrorCode::InvalidObjectField, "{loc}: expected object");
        return false;
    }
    const Json::Value* type = FindMember(*current_, "type");
    const Json::Value* value = FindMember(*current_, "value");
    if (!type || !value) {
        Fail(ErrorCode::MissingObjectField, "{loc}");
        return false;
    }
    if (!type->isString()) {
        Fail(ErrorCode::InvalidObjectField, "{loc}: invalid variant type");
        return false;
    }
    if (current_->size() > 2) {
        Fail(ErrorCode::UnexpectedObjectField, "{loc}");
        return false;
    }
    return true;
}

TypeTag Reader::ReadVariantType() {
    if (!ReadVariant())
        return nullptr;
    const TypeTag tag = schema_ ? schema_->FindType(FindMember(*current_, "type")->asString()) : nullptr;
    if (!tag)
        Fail(ErrorCode::UnregisteredType, "{loc}");
    return tag;
}

bool Reader::BeginRecord(uint64_t& members) {
    if (!current_->isObject()) {
        Fail(ErrorCode::InvalidObjectField, "{loc}: expected object");
        return false;
    }
    if (nesting_ > kMaxNesting) {
        Fail(ErrorCode::InvalidObjectField, "{loc}: nesting too deep");
        return false;
    }
    members = current_->size();
    fieldCount_ = 0;
    return true;
}

void Reader::EndRecord(uint64_t members) {
    if (!HasError() && fieldCount_ < members)
        Fail(ErrorCode::UnexpectedObjectField, "{loc}");
}

bool Reader::ReadEnumValue(TypeTag tag, int64_t& value) {
    if (!current_->isString()) {
        Fail(ErrorCode::InvalidObjectField, "{loc}: expected string");
        return false;
    }
    const Schema::EnumTable* table = schema_ ? schema_->FindEnum(tag) : nullptr;
    if (table) {
        auto it = table->values.find(current_->asString());
        if (it != table->values.end()) {
            value = it->second;
            return true;
        }
    }
    Fail(ErrorCode::InvalidEnumValue, "{loc}");
    return false;
}

void Reader::ReadReference(RefBase& ref, bool optional) {
    if (optional && current_->isNull()) {
        ref.Reset();
        return;
    }
    if (!current_->isString()) {
        Fail(ErrorCode::InvalidObjectField, "{loc}: expected ref string");
        return;
    }
    pending_.push_back({&ref, current_->asString()});
}

}  // namespace lorimo::serial
